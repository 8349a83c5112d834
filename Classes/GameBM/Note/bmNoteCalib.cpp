#include "Classes/GameBM/Note/bmNoteCalib.h"

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/GameBM/CalibUI.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"

BMNoteCalib::BMNoteCalib(int index, NoteData& row) : BMNoteTap(index, row, new DVDNote(28, TEX_NOTE_CALIBRATION)) {}

bool BMNoteCalib::ntStateMove(float dt) {
    // A press is judged as any tap's.
    if (mRegion && (mFingerMask & gInputPress())) return BMNoteBase::ntStateMove(dt);
    ntMove(dt);
    ntRegionCalib(dt);
    ntJustDraw(dt);
    return true;
}

void BMNoteCalib::ntRegionCalib(float dt) {
    if (DDStroke::dsmThis && DDStroke::dsmThis->mPause) return;
    if (mState != kStateMove || dt < -mLead) return;
    if (dt <= 2 * mUnit) {
        ntRegionCreate();
        if (mRegion) mRegion->dtrSetCentre(mField.x, mField.y);
        return;
    }
    ntRegionDelete();
    mState = kStateOver;
}

void BMNoteCalib::ntReportHit(float dt) {
    if (CalibUI::sThis) CalibUI::sThis->measure(dt);
}
