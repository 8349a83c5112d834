/*
 * Keeps the drawables in one doubly linked list per card and draws the cards in ascending order. A
 * drawable links itself in at the front of its card on construction and unlinks itself on
 * destruction, so a DSVision must exist before any drawable is created. The frame walk and the
 * destructor share mSave, which lets a draw delete the drawable that comes next.
 */
#include "Classes/DDSystem/dvVision.h"

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddSystem.h"

DSVision* DSVision::dvmThis = nullptr;

DVDraw::DVDraw(DV_CARD card) : mCard(card) {
    DD_ABORT_IF(card < 0 || card >= DV_CARD_MAX, "DV_CARD %d", card);
    DSVision* vision = DSVision::dvmThis;
    DD_ABORT_IF(vision == nullptr, "no DSVision");
    mNext = vision->mCards[card];
    if (mNext) mNext->mPrev = this;
    vision->mCards[card] = this;
}

DVDraw::~DVDraw() {
    if (mPrev) mPrev->mNext = mNext;
    if (mNext) mNext->mPrev = mPrev;
    DSVision* vision = DSVision::dvmThis;
    if (vision) {
        if (vision->mCards[mCard] == this) vision->mCards[mCard] = mNext;
        // The running walk would visit this drawable next, so its cursor moves on to the one after
        // it.
        if (vision->mSave == this) vision->mSave = mNext;
    }
}

DSVision::DSVision() {
    DD_ABORT_IF(dvmThis != nullptr, "duplicate");
    dvmThis = this;
}

DSVision::~DSVision() {
    DD_ABORT_IF(dvmThis != this, "disappear");
    dvmThis = nullptr;
}

DVDraw* DSVision::dvFirst(DV_CARD card) const {
    DD_ABORT_IF(card < 0 || card >= DV_CARD_MAX, "DV_CARD %d", card);
    return mCards[card];
}

void DSVision::dvVisionInitial() {
    for (DVDraw*& head : mCards) head = nullptr;
    ddPlayLinks().cardSetup();
}

void DSVision::dvVisionDispose() {
    for (DVDraw*& head : mCards) {
        while (head) delete head;  // the destructor moves the head on
    }
}

void DSVision::dvVisionProcess() {
    for (int card = 0; card < DV_CARD_MAX; ++card) {
        // A drawable pushed onto this card during the walk lands before the saved head and is
        // first drawn in the next frame.
        DVDraw* head = mCards[card];
        if (!head) continue;
        head->dvdIntro();
        int retired = 0;
        for (DVDraw* draw = head; draw; draw = mSave) {
            mSave = draw->mNext;
            if (draw->dvdDraw() == 0) {
                DD_ABORT_IF(retired >= kRetireMax, "card %d retires over %d", card, kRetireMax);
                mRetire[retired++] = draw;
            }
        }
        mSave = nullptr;
        // A card's pictures go out together, before the next card sets its own state.
        if (DDGLHelper* gl = DDGLHelper::current()) gl->flush();
        head->dvdOutro();
        // Deletion waits until after the outro because the head itself may have retired.
        for (int i = 0; i < retired; ++i) delete mRetire[i];
    }
}
