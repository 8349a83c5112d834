/*
 * Holds the flick note, which is judged by a swipe instead of a press, and the curve note, which
 * changes only the path. Both do their set-up in the constructor: the flick turns its parameter
 * into a swipe vector, the curve lays out three points and their tangents, which ntMove then only
 * has to interpolate.
 */
#include "Classes/GameBM/Note/bmNoteFlick.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/ddRandom.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"

BMNoteFlick::BMNoteFlick(int index, NoteData& row) : BMNoteBase(index, row) {
    mUnit = 0.1f * 1.5f;
    mRadius = 64.0f * 1.4f;
    mDirection = int(row.mParam);
    // Quarter turns clockwise from up: parameter 0 gives the vector (0, -0.2), parameter 1 gives
    // about (0.2, 0), with y pointing down.
    const float angle = float(row.mParam) * 1.5707964f;
    mDirX = std::sin(angle) * 0.2f;
    mDirY = -std::cos(angle) * 0.2f;
    mDraw = new DVDNoteFlick(int(std::clamp<int64_t>(row.mParam, 0, 3)));
    mDraw->mAngle = mAngle;
}

bool BMNoteFlick::ntStateMove(float dt) {
    // The press is remembered, so the swipe may be completed in a later frame than the touch.
    if (mRegion && !mPressed) mPressed = (mFingerMask & gInputPress()) != 0;
    // Judged only by a swipe the right way, at the instant of the move that completed it; until
    // then it moves on like any note.
    if (mRegion && mPressed && gInputScratch(mFingerMask, mDirX, mDirY))
        return ntJudgePress(dt + gInputScratchOffset(mFingerMask, mDirX, mDirY));
    ntFollow(dt);
    return true;
}

float BMNoteCurve::mRandomOffsetX = 0;

const float* BMNoteCurve::offsetTable() {
    static float table[4];
    static bool built = false;
    if (!built) {
        const float w = 2 * gScrW_2;
        table[0] = -w / 2;
        table[1] = -w / 4;
        table[2] = w / 4;
        table[3] = w / 2;
        built = true;
    }
    return table;
}

BMNoteCurve::BMNoteCurve(int index, NoteData& row) : BMNoteBase(index, row) {
    const GameBm* game = GameBm::sThis;
    const int dp = game ? game->mDeltaP : 0, dtMs = game ? game->mDeltaT : 0;
    // A new side is drawn only after a jump of at least 192 in mDeltaP (192 squared is 36864) and
    // a gap of 300 ms; otherwise the static offset of the earlier curve note stays. The product is
    // taken in 64 bits so that it cannot overflow.
    if (int64_t(dp) * dp >= 36864 && dtMs >= 300) mRandomOffsetX = offsetTable()[gGameRandU() & 3];
    const float halfW = gScrW_2;
    mP1 = mBase;
    mP0 = DCvec(std::clamp(mP1.x + mRandomOffsetX, -halfW, halfW), mP1.y - 3 * mVel.y, mP1.z - 3 * mVel.z);
    mP2 = DCvec(mP0.x, -(mP1.y - 3 * mVel.y), mP1.z - 3 * mVel.z);
    // Tangents are velocities times three because each half of the curve lasts three seconds. Both
    // halves share mT1, so the note passes the middle point without a kink.
    mT0 = mVel * 3;
    mT1 = mVel * 3.5f;
    mT2 = mT0;
    mDraw = new DVDNote(DV_CARD_NOTE_TAP, TEX_NOTE_TAP);
    mDraw->mAngle = mAngle;
}

void BMNoteCurve::ntMove(float dt) {
    auto hermite = [](const DCvec& p0, const DCvec& p1, const DCvec& m0, const DCvec& m1, float a) {
        const float a2 = a * a, a3 = a2 * a;
        return p0 * (2 * a3 - 3 * a2 + 1) + p1 * (-2 * a3 + 3 * a2) + m0 * (a3 - 2 * a2 + a) + m1 * (a3 - a2);
    };
    // At dt = -3 the note is at mP0, at 0 on mP1 and at 3 on mP2; the fraction is not clamped, so
    // times beyond these continue the cubic.
    if (dt < 0)
        mLocal = hermite(mP0, mP1, mT0, mT1, 1 + dt / 3);
    else
        mLocal = hermite(mP1, mP2, mT1, mT2, dt / 3);
    ntPlace();
}
