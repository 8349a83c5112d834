/*
 * Keeps one doubly linked actor list per category: constructing an actor appends it, destroying it
 * unlinks it. Both the pass and the dispose park the successor in damSave before they run code
 * that can delete actors, and the destructor moves damSave on if that successor dies. This one
 * cursor serves every category, so a pass must not be started from inside another.
 */
#include "Classes/DDSystem/dsAction.h"

#include "Classes/DDSystem/ddSystem.h"
#include "engine/core/Log.h"

DSAction* DSAction::damBase[DA_ACTOR_MAX] = {};
DSAction* DSAction::damLast[DA_ACTOR_MAX] = {};
DSAction* DSAction::damSave = nullptr;

void DSAction::daCheckCategory(DA_ACTOR category, const char* function) {
    ddAborter(category < 0 || category >= DA_ACTOR_MAX, function, __FILE__, __LINE__, "DA_ACTOR %d", category);
}

DSAction::DSAction(DA_ACTOR category) : mCategory(category) {
    daCheckCategory(category, __PRETTY_FUNCTION__);
    mPrev = damLast[category];
    if (mPrev) {
        mPrev->mNext = this;
    } else {
        damBase[category] = this;
    }
    damLast[category] = this;
}

DSAction::~DSAction() {
    // With A, B, C linked and A running, damSave is B; if A deletes B, damSave becomes C and the
    // pass goes on there instead of in freed memory.
    if (damSave == this) damSave = mNext;
    if (mPrev) mPrev->mNext = mNext;
    if (mNext) mNext->mPrev = mPrev;
    // An actor forgotten by daActionInitial is no longer the head or tail of any list.
    if (damBase[mCategory] == this) damBase[mCategory] = mNext;
    if (damLast[mCategory] == this) damLast[mCategory] = mPrev;
}

void DSAction::daActionInitial() {
    damSave = nullptr;
    for (int i = 0; i < DA_ACTOR_MAX; ++i) {
        damBase[i] = nullptr;
        damLast[i] = nullptr;
    }
}

DSAction* DSAction::daFirst(DA_ACTOR category) {
    daCheckCategory(category, __PRETTY_FUNCTION__);
    return damBase[category];
}

void DSAction::daActionProcess(DA_ACTOR category) {
    daCheckCategory(category, __PRETTY_FUNCTION__);
    DSAction* actor = damBase[category];
    while (actor) {
        // Read before the call, so an actor appended while the tail runs waits for the next pass.
        damSave = actor->mNext;
        if (actor->daAction() != 1) delete actor;
        actor = damSave;
    }
}

void DSAction::daActionDispose() {
    engine::log("DSAction::daActionDispose");
    damSave = nullptr;
    for (int category = 0; category < DA_ACTOR_MAX; ++category) {
        engine::log("\tDA_ACTOR = %d", category);
        DSAction* actor = damBase[category];
        while (actor) {
            damSave = actor->mNext;
            delete actor;
            actor = damSave;
        }
    }
}
