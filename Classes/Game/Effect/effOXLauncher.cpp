/*
 * Keeps a table of effect launchers, five slots per kind, and turns one launch into one eoxCreate
 * call for each launcher of that kind. Launchers enter the table in their constructor and leave it
 * in their destructor; gInitial insists on an empty table and gDispose empties it. The effects
 * created link themselves into their cards, so no pointer to them is kept here.
 */
#include "Classes/Game/Effect/effOXLauncher.h"

#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/Effect/effOX.h"

EOXLauncher* EOXLauncher::sThis[kSlots] = {};
// gLaunch passes its scale on without applying this factor.
float EOXLauncher::sCo = 1.0f;

EOXLauncher::EOXLauncher(OX_TYPE type) : mType(type), mSlot(-1) {
    DD_ABORT_IF(type < 0 || type >= OX_TYPE_MAX, "OX_TYPE %d", type);
    for (int i = 0; i < kSlotsPerType; ++i) {
        if (!sThis[type * kSlotsPerType + i]) {
            mSlot = i;
            break;
        }
    }
    DD_ABORT_IF(mSlot < 0, "overflow %d", type);
    // The table is laid out kind by kind: kind 2, slot 1 is entry 11.
    sThis[type * kSlotsPerType + mSlot] = this;
}

EOXLauncher::~EOXLauncher() {
    EOXLauncher*& slot = sThis[mType * kSlotsPerType + mSlot];
    DD_ABORT_IF(slot != this, "slot %d", mType * kSlotsPerType + mSlot);
    slot = nullptr;
}

void EOXLauncher::gInitial() {
    sCo = 1.0f;
    for (EOXLauncher*& slot : sThis) {
        DD_ABORT_IF(slot != nullptr, "launcher %p", (void*)slot);
        slot = nullptr;
    }
}

void EOXLauncher::gDispose() {
    sCo = 1.0f;
    for (EOXLauncher*& slot : sThis) delete slot;  // the destructor clears the slot
}

// The position is a copy shared by this call's launchers, so a change made in eoxCreate would
// reach the later ones but not the caller.
void EOXLauncher::gLaunch(OX_TYPE type, DCvec position, float scale) {
    DD_ABORT_IF(type < 0 || type >= OX_TYPE_MAX, "OX_TYPE %d", type);
    for (int i = 0; i < kSlotsPerType; ++i) {
        if (EOXLauncher* launcher = sThis[type * kSlotsPerType + i]) launcher->eoxCreate(position, scale);
    }
}

void EOXLaunchMiss::eoxCreate(DCvec& position, float) {
    new EFFOXMiss(position);
}
void EOXLaunchRedMiss::eoxCreate(DCvec& position, float) {
    new EFFOXMiss(position, DDColor(0xFFAAAAFFu));
}
void EOXLaunchSimple::eoxCreate(DCvec& position, float scale) {
    new EFFOXSimple(position, scale);
}
void EOXLaunchBubble::eoxCreate(DCvec& position, float scale) {
    new EFFOXBubble(position, scale, mGeneration);
}
void EOXLaunchNeonO::eoxCreate(DCvec& position, float scale) {
    new EFFOXNeonO(position, scale);
}
void EOXLaunchTone::eoxCreate(DCvec& position, float scale) {
    new EFFOXTone(position, scale * mFactor);
}
void EOXLaunchSpark::eoxCreate(DCvec& position, float scale) {
    new EFFOXSpark(position, scale);
}
