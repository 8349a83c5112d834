/*
 * The tap variants override only ntMove, which turns dt, the seconds relative to the note's time
 * and negative before it, into a position. Speed, freeze and radiate hand a changed or delayed dt
 * to the plain tap's movement, while sharp and spawn compute mLocal themselves and must then call
 * ntPlace. Whatever the path, each one reaches its target at dt = 0, so the look of a note does
 * not shift its timing.
 */
#include "Classes/GameBM/Note/bmNoteTap.h"

#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/ddRandom.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"

namespace {
constexpr float kPi = 3.1415927f;

// A signed 16-bit game random value over 32768: -1 ... 1.
float gameRandSigned() {
    // The low 16 bits are read as signed: 0x8000 gives -1 and 0x7FFF just under 1.
    return float(int16_t(uint16_t(gGameRandU()))) / 32768.0f;
}
}  // namespace

BMNoteTap::BMNoteTap(int index, NoteData& row) : BMNoteTap(index, row, new DVDNote(DV_CARD_NOTE_TAP, TEX_NOTE_TAP)) {}

BMNoteTap::BMNoteTap(int index, NoteData& row, DVDNote* draw) : BMNoteBase(index, row) {
    mDraw = draw;
    mDraw->mAngle = mAngle;
}

BMNoteTapSpeed::BMNoteTapSpeed(int index, NoteData& row) : BMNoteTap(index, row, new DVDNoteDash(DV_CARD_NOTE_FAST, TEX_NOTE_FAST)) {}

void BMNoteTapSpeed::ntMove(float dt) {
    // Scaling leaves 0 at 0, so the arrival time holds; with gHiSpeedCo05 at 1, a note one second
    // early is placed as if it were 1.5 seconds early.
    BMNoteTap::ntMove(dt * 1.5f * gHiSpeedCo05);
}

BMNoteTapFreeze::BMNoteTapFreeze(int index, NoteData& row) : BMNoteTap(index, row, new DVDNoteDash(DV_CARD_NOTE_FREEZE, TEX_NOTE_FREEZE)) {}

void BMNoteTapFreeze::ntMove(float dt) {
    // At dt = -0.5 the note is placed as for -0.7, at -1 exactly, at -1.5 as for -1.3. The factor
    // 0.2 keeps the rate between about 0.37 and 1.63, so the note slows down but never runs
    // backwards.
    BMNoteTap::ntMove(dt + 0.2f * std::sin(kPi * dt));
}

BMNoteTapRadiate::BMNoteTapRadiate(int index, NoteData& row)
    : BMNoteTap(index, row), mLate(1.8f / gHiSpeedCo) {}

// Decoys belong to the note and may still exist if it goes before its time.
BMNoteTapRadiate::~BMNoteTapRadiate() {
    deleteDecoys();
}

void BMNoteTapRadiate::deleteDecoys() {
    for (int i = 0; i < mDecoyCount; ++i) delete mDecoys[i];
    mDecoyCount = 0;
}

void BMNoteTapRadiate::makeDecoys() {
    const float r = float(dcRandStep() >> 16) / 65535.0f;
    // Between 6 and 24 decoys, as r runs from 0 to 1.
    const int count = std::min(int((r * 0.75f + 0.25f) * float(kDecoyMax)), kDecoyMax);
    const float vy = mVel.y;
    for (int k = 1; k <= count; ++k) {
        // The circle is split into count + 1 parts and k = 0 is left out, since that is the
        // direction of the note itself. Seven decoys fly 45 degrees apart, with the real note
        // filling the gap.
        const float a = float(k) * 2 * kPi / float(count + 1);
        DVDNote* decoy = new DVDNote(DV_CARD_NOTE_TAP, TEX_NOTE_TAP);
        decoy->mAngle = mAngle;
        mDecoys[mDecoyCount] = decoy;
        mDecoyVel[mDecoyCount++] = DCvec(-std::sin(a) * vy, std::cos(a) * vy, 0);
    }
}

void BMNoteTapRadiate::ntMove(float dt) {
    if (dt < -mLate) return;
    BMNoteTap::ntMove(dt);
    if (!mShown) {
        mShown = true;
        // The actual first dt is kept, not -mLate, so the decoys start exactly at mOrigin even
        // when the frame comes a little late.
        mShownAt = dt;
        mOrigin = mLocal;
        makeDecoys();
    }
    if (mDecoyCount == 0) return;
    if (dt >= 0) {
        deleteDecoys();
        return;
    }
    // Fades from 255 on appearance to 0 at the line: with mLate 1.8, dt = -0.9 gives 127.
    const int alpha = int((1 - (mLate + dt) / mLate) * 255);
    for (int i = 0; i < mDecoyCount; ++i) {
        mDecoys[i]->mPos = ntToField(mOrigin + mDecoyVel[i] * (dt - mShownAt));
        mDecoys[i]->dnSetAlpha(alpha);
    }
}

BMNoteTapSharp::BMNoteTapSharp(int index, NoteData& row) : BMNoteTap(index, row), mTurn(1.5f / gHiSpeedCo) {
    const float s = (GameBm::sThis && GameBm::sThis->mFlip) ? -1.0f : 1.0f;
    const float r1 = gameRandSigned();
    const float r2 = gameRandSigned();
    mA = DCvec(r1 * 160, 432 * s, 0);
    mB = DCvec(r2 * 160, 336 * s, 0);
    // The note's own field x without lane snapping, as a local x.
    mC = DCvec(160 - (float(row.mP) * 0.328125f + 34), 0, 0);
}

void BMNoteTapSharp::ntMove(float dt) {
    if (dt < -mTurn) {
        // Runs from 0 at three seconds before the note to 1 at the turn, where the second leg
        // starts from the same mB; with mTurn 1.5, dt = -2.25 is halfway.
        const float a = (dt + 3) / (3 - mTurn);
        mLocal = mA + (mB - mA) * a;
    } else {
        const float a = (dt + mTurn) / mTurn;
        mLocal = mB + (mC - mB) * a;
    }
    ntPlace();
    if (mDraw) {
        // Every fourth call sets the scale to 0.9 or 1.1 in turn, and the drawing eases it back to
        // 1 in between, which makes the note throb.
        if (mFrame % 8 == 0) mDraw->mScale = 0.9f;
        if (mFrame % 8 == 4) mDraw->mScale = 1.1f;
    }
    ++mFrame;
}

BMNoteTapSpawn::BMNoteTapSpawn(int index, NoteData& row) : BMNoteTap(index, row, new DVDNoteDash(DV_CARD_NOTE_FREEZE, TEX_NOTE_FREEZE)) {
    const bool flip = GameBm::sThis && GameBm::sThis->mFlip;
    mSpawnVel = DCvec(gScrW / 12 * gameRandSigned(), flip ? 261.81818f : -261.81818f, 0);
}

void BMNoteTapSpawn::ntMove(float dt) {
    const float v = -dt / 3 - 1;
    // The offset factor is -1.5 at dt = -3, about -1.31 at -1.5 and 0 at the line: the note starts
    // almost at rest and gains speed. After the line it turns positive and the note moves on past.
    const float u = -1.5f * (v * v * v + 1);
    mLocal = mBase + mSpawnVel * u;
    ntPlace();
    ++mFrames;
    // Left alone in other states, so that this fade-in does not overwrite their alpha and scale.
    // Full alpha comes at the 64th call, while the scale shrinks from about 2 to 0.92.
    if (mDraw && mState == kStateMove) {
        const int alpha = std::min(4 * mFrames, 255);
        mDraw->dnSetAlpha(alpha);
        mDraw->mScale = float(255 - alpha) * 0.0043137255f + 0.92f;
    }
}
