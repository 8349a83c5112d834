/*
 * Shows a chart note in the editor and can also record a new one from a finger. Recording starts
 * in detect, where rows and points gather while the finger is held: an early release yields a tap
 * or a flick, and holding on yields a trace that grows until release. mRows and mPoints run in
 * parallel, a row holding chart time and position and a point the same place in field units.
 * Smoothing works on the points and writes the result back to the rows. A note built from an
 * existing row borrows the chart's data instead of owning it.
 */
#include "Classes/GameBM/Note/bmNoteCatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/Edit/GameBmEdit.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"
#include "Classes/GameBM/Note/bmNoteTrace.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/GameBM/bmLane.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kPosPerUnit = 3.047619f;  // 768 / 252
// A turn of 15 degrees or more is smoothed; a bend of about 8 degrees or less is thinned away.
constexpr float kSmoothCos = 0.965926f;
constexpr float kThinCos = 0.99f;
constexpr int kSmoothBack = 64;
constexpr int kFinishPasses = 31;
constexpr float kTraceAfterSec = 0.3f;
constexpr float kFlickWithinSec = 0.2f;
// A base line command's icon is drawn at this share of its size.
constexpr float kCommandIconScale = 0.6f;
// The mark of a radiate, sharp or spawn note over its tap body.
constexpr float kMarkScale = 0.5f;

int positionFromX(float fieldX) {
    // For the centre of lane 0, x = 59.2, this gives 25.2 * 3.047619 = 76.8, cut to 76; points
    // beyond the edges end at 0 or NOTE_W.
    return std::clamp(int((fieldX - 34) * kPosPerUnit), 0, NOTE_W);
}
}  // namespace

// Indexed by the base line's place; 0 means no icon, as for 6, 7 and 9.
const int BMNoteCatcher::sBLPosToTex[10] = {64, 65, 66, 67, 68, 69, 0, 0, 70, 0};

int BMNoteCatcher::ncSnappedPosition(float x) {
    const float d = std::min(x - 34, 252.0f);
    // A finger beyond either edge counts for the outer lane. At x = 100, d is 66 and 65 / 50.4 is
    // cut to lane 1.
    const float snapped = d < 0 ? 59.2f : gBMLaneNtoFieldX(std::clamp(int((d - 1.0f) / 50.4f), 0, 4));
    return positionFromX(snapped);
}

int BMNoteCatcher::ncFlickDirection(float dx, float dy) {
    // The added eighth of a turn centres each quarter on an axis. The result is 0 for -y, 1 for
    // +x, 2 for +y and 3 for -x, where the & 3 turns -1 into 3.
    float a = std::atan2(dy, dx) + kPi / 4;
    if (a > kPi) a -= 2 * kPi;
    return (int((a + kPi) / (kPi / 2)) - 1) & 3;
}

DCvec BMNoteCatcher::ncLocalPoint(const NoteData& row, float speed) {
    // y is the row's absolute time as a distance, independent of the play time: 2000 ms at
    // 174.54546 units per second gives about 349.09. ncRowFromPoint divides by the speed to get
    // the time back, so both must use the same one.
    return DCvec(160 - gBMNotePtoFieldX(row.mP), float(row.mT) / 1000 * speed, 0);
}

float BMNoteCatcher::ncSpeed() const {
    return GameBm::sThis ? GameBm::sThis->mSpeed : gHiSpeedCo * GameBm::kSpeedBase;
}

BMNoteCatcher::BMNoteCatcher(int index, const NoteData& row, DIFinger& finger)
    : DSAction(DA_NOTE), mIndex(index), mFinger(&finger), mTouch(finger.touch), mPress(finger.start),
      mLast(finger.current), mState(kStateDetect) {
    // A recording starts in a trace array even if it ends as a tap, because the kind is not known
    // yet. It belongs to this object until a trace hands it to the chart.
    mRows = gVazadeNewTraceRef();
    mOwnsRows = true;
    mRows[0] = row;
    mCount = 1;
    mPoints[0] = ncLocalPoint(row, ncSpeed());
    ncPlace(row);
    ncMakePicture(row);
}

BMNoteCatcher::BMNoteCatcher(int index, NoteData& row) : DSAction(DA_NOTE), mIndex(index) {
    if (row.mType == NOTE_TYPE_TRACE_REF) {
        mRows = row.traceRef();
        DD_ABORT_IF(mRows == nullptr, "trace ref %d", index);
        mCount = 0;
        while (mCount < kPointMax) {
            mPoints[mCount] = ncLocalPoint(mRows[mCount], ncSpeed());
            // A non-zero mParam marks the last row of a path, which is still counted; kPointMax
            // ends the walk if no row has the mark.
            if (mRows[mCount++].mParam != 0) break;
        }
    } else {
        mRows = &row;
        mCount = 1;
        mPoints[0] = ncLocalPoint(row, ncSpeed());
    }
    ncPlace(row);
    ncMakePicture(row);
}

BMNoteCatcher::~BMNoteCatcher() {
    ncDeletePicture();
    if (mOwnsRows) delete[] mRows;
}

void BMNoteCatcher::ncPlace(const NoteData& row) {
    // The base point comes from the row's own position, not snapped, as the editor shows it.
    mBase = DCvec(160 - gBMNotePtoFieldX(row.mP), 0, 0);
    mVel = DCvec(0, -ncSpeed(), 0);
    mLocal = mBase + mVel * (BMNoteBase::ntPlayTime() - float(row.mT) / 1000);
    mField = BMNoteBase::ntToField(mLocal);
}

void BMNoteCatcher::ncMarkedTap(DV_CARD card, DDRC_TEX mark) {
    mDraw = new DVDNote(DV_CARD_NOTE_TAP, TEX_NOTE_TAP);
    mMark = new DVDNote(card, mark);
    mMark->mScale = kMarkScale;
    // The mark is placed here because ncMakePicture sets the position of mDraw alone.
    mMark->mPos = mField;
}

void BMNoteCatcher::ncDeletePicture() {
    delete mDraw;
    mDraw = nullptr;
    delete mMark;
    mMark = nullptr;
    // mTrace points to the same object as mDraw, which is already deleted, so it is only cleared.
    mTrace = nullptr;
}

void BMNoteCatcher::ncMakePicture(const NoteData& row) {
    ncDeletePicture();
    switch (row.mType) {
        case NOTE_TYPE_TAP:
            mDraw = new DVDNote(DV_CARD_NOTE_TAP, TEX_NOTE_TAP);
            break;
        case NOTE_TYPE_FLICK:
            mDraw = new DVDNoteFlick(int(row.mParam & 3));
            break;
        case NOTE_TYPE_TRACE:
        case NOTE_TYPE_TRACE_REF:
            mTrace = new DVDNoteTrace(mPoints, mCount, -1.0f);
            // The head stays outside the field: the editor shows the path only.
            mTrace->mHead = DCvec(gScrW, 0, 0);
            mDraw = mTrace;
            return;
        case NOTE_TYPE_CURVE:
            mDraw = new DVDNote(DV_CARD_NOTE_CURVE, DDRC_TEX_CURVE);
            break;
        case NOTE_TYPE_TAP_SPEED:
            mDraw = new DVDNoteDash(DV_CARD_NOTE_FAST, TEX_NOTE_FAST);
            break;
        case NOTE_TYPE_TAP_FREEZE:
            mDraw = new DVDNoteDash(DV_CARD_NOTE_FREEZE, TEX_NOTE_FREEZE);
            break;
        // Radiate, sharp and spawn notes play as taps: the editor marks the body with their effect.
        case NOTE_TYPE_TAP_RADIATE:
            ncMarkedTap(DV_CARD_NOTE_RADIATE, DDRC_TEX_BURST);
            break;
        case NOTE_TYPE_TAP_SHARP:
            ncMarkedTap(DV_CARD_NOTE_SHARP, DDRC_TEX_REFLECT);
            break;
        case NOTE_TYPE_TAP_SPAWN:
            ncMarkedTap(DV_CARD_NOTE_SPAWN, DDRC_TEX_FADE_IN);
            break;
        case NOTE_TYPE_COMMAND: {
            DD_ABORT_IF(row.mP != kVazadeCommandBaseLine, "command type %d", row.mP);
            const BLPOS pos = std::clamp(row.paramLow(), 0, BLPOS_MAX - 1);
            // The icon of the place the base line moves to; a place the pad does not offer shows
            // as a short bar of the base line.
            if (const int icon = sBLPosToTex[pos]) {
                mDraw = new DVDNote(DV_CARD_CATCHER_BAR + pos, icon);
                mDraw->mScale = kCommandIconScale;
            } else {
                mDraw = new DVDNote(DV_CARD_CATCHER_BAR + pos, TEX_BASE_LINE);
                mDraw->mScale = 0.25f;
            }
            break;
        }
        default:
            DD_ABORT_IF(true, "note type %d", row.mType);
    }
    mDraw->mPos = mField;
}

void BMNoteCatcher::ncChangeIndex(int index, NoteData& row) {
    mIndex = index;
    // A single row is read straight from the chart, so the pointer must follow when the row moves.
    // A trace's rows live in a separate array and a fresh recording has its own, so those pointers
    // stay valid.
    if (mState == kStateShown && row.mType != NOTE_TYPE_TRACE_REF) mRows = &row;
}

int BMNoteCatcher::daAction() {
    const float dt = BMNoteBase::ntPlayTime() - float(mRows[0].mT) / 1000;
    switch (mState) {
        case kStateDetect:
            ncStateDetect(dt);
            break;
        case kStateTap:
        case kStateFlick:
            ncStateTap(dt);
            break;
        case kStateTrace:
            ncStateTrace();
            break;
        case kStateShown:
            ncStateRevive(dt);
            break;
        default:
            DD_ABORT_IF(true, "mState %d", mState);
    }
    return 1;
}

void BMNoteCatcher::ncStateTap(float dt) {
    mLocal = mBase + mVel * dt;
    mField = BMNoteBase::ntToField(mLocal);
    if (mDraw) mDraw->mPos = mField;
    if (mMark) mMark->mPos = mField;
}

void BMNoteCatcher::ncStateRevive(float dt) {
    // A trace's picture scrolls by itself.
    if (mTrace) return;
    ncStateTap(dt);
}

void BMNoteCatcher::ncPrintRow(const char* type, const NoteData& row) const {
    // A row at 1500 ms prints as SEC2MS( 1.500), with its position as a fraction of NOTE_W.
    std::printf("{\t%s,\tSEC2MS(%6.3f),\t(s32)(NOTE_W * %4.3f),\t%lld\t},\n", type, double(row.mT) / 1000,
                double(row.mP) / NOTE_W, static_cast<long long>(row.mParam));
}

void BMNoteCatcher::ncStateDetect(float dt) {
    ncStateTap(dt);
    GameBmEdit* edit = GameBmEdit::current();
    // The finger object may come to carry another touch, so the one stored at the press must still
    // match.
    const bool held = mTouch && mFinger && mFinger->touch == mTouch;
    if (held) {
        mLast = mFinger->current;
        // Recording begins before the kind is decided, so a trace has no gap at its start.
        ncTraceRecord();
        if (dt > kTraceAfterSec && mCount >= 2) {
            mState = kStateTrace;
            mRows[0].mType = NOTE_TYPE_TRACE;
            mRows[0].mP = positionFromX(160 - mPoints[0].x);
            // The reference row below carries the array from here on, so the destructor must no
            // longer free it.
            mOwnsRows = false;
            NoteData ref{NOTE_TYPE_TRACE_REF, mRows[0].mT, mRows[0].mP, 0};
            ref.setTraceRef(mRows);
            if (edit) edit->changeNote(mIndex, ref, false);
            ncMakePicture(mRows[0]);
        }
        return;
    }
    mTouch = nullptr;
    mFinger = nullptr;
    const float dx = mLast.x - mPress.x, dy = mLast.y - mPress.y;
    const float reach = gScrW / 14;
    // A flick needs both an early release and enough travel. A release at 0.25 s is too late for a
    // flick and too early for a trace, so it stays a tap.
    if (dt <= kFlickWithinSec && dx * dx + dy * dy >= reach * reach) {
        mState = kStateFlick;
        mRows[0].mType = NOTE_TYPE_FLICK;
        mRows[0].mParam = ncFlickDirection(dx, dy);
        if (edit) edit->changeNote(mIndex, mRows[0], false);
        ncPrintRow("NOTE_TYPE_FLICK", mRows[0]);
        ncMakePicture(mRows[0]);
        return;
    }
    mState = kStateTap;
    ncPrintRow("NOTE_TYPE_TAP", mRows[0]);
}

// Adds nothing until kBatchMs have passed since the last row, then splits the stretch to the
// current time and lane centre into kBatch equal steps, so a change of lane becomes a slope.
// Calling it with a full path aborts, which is why ncStateTrace checks kTraceGrowMax first.
void BMNoteCatcher::ncTraceRecord() {
    DD_ABORT_IF(mCount >= kPointMax, "ncTraceRecord overflow %d", mCount);
    const int ms = int(BMNoteBase::ntPlayTime() * 1000);
    const NoteData last = mRows[mCount - 1];
    if (ms - last.mT < kBatchMs) return;
    const int target = mFinger ? ncSnappedPosition(mFinger->current.x) : last.mP;
    const float stepT = float(ms - last.mT) / kBatch, stepP = float(target - last.mP) / kBatch;
    // The running values stay floats, so cutting each row to whole numbers does not add up over
    // the batch.
    float t = float(last.mT), p = float(last.mP);
    for (int k = 0; k < kBatch && mCount < kPointMax; ++k) {
        t += stepT;
        p += stepP;
        // The end mark moves on to the newest row, which leaves a complete path in the array after
        // each step.
        mRows[mCount - 1].mParam = 0;
        mRows[mCount] = NoteData{NOTE_TYPE_TRACE, int(t), int(p), 1};
        mPoints[mCount] = ncLocalPoint(mRows[mCount], ncSpeed());
        ++mCount;
        // Only the last 64 inner points are smoothed, newest first, which bounds the work per row.
        // With 100 points this covers 98 down to 35; the newest point has no successor yet and
        // waits.
        const int low = std::max(1, mCount - 2 - (kSmoothBack - 1));
        for (int i = mCount - 2; i >= low; --i) ncTraceCorrectAngle(i);
    }
    if (mTrace) mTrace->dntUpdateTracePoint(mPoints, mCount);
}

void BMNoteCatcher::ncStateTrace() {
    const bool held = mTouch && mFinger && mFinger->touch == mTouch;
    if (held) {
        if (mCount < kTraceGrowMax) {
            ncTraceRecord();
        } else if (!mFullShown) {
            // The path stops here though the finger moves on: refused as a touch is refused.
            mFullShown = true;
            GameBmEdit::refuseTouch(mFinger->current.x, mFinger->current.y);
        }
        return;
    }
    mTouch = nullptr;
    mFinger = nullptr;
    mState = kStateShown;
    ncTraceCorrectReduction();
}

float BMNoteCatcher::ncTraceCalculateCos(int i) const {
    DD_ABORT_IF(i < 1 || i >= mCount - 1, "ncTraceCalculateCos");
    const DCvec &u = mPoints[i - 1], &v = mPoints[i], &w = mPoints[i + 1];
    const float ax = v.x - u.x, ay = v.y - u.y, bx = w.x - v.x, by = w.y - v.y;
    const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    // Two points on top of each other make no turn.
    if (la <= 0 || lb <= 0) return 1.0f;
    // The cosine of the turn at point i: 1 means straight on, 0 a right angle.
    return (ax * bx + ay * by) / (la * lb);
}

void BMNoteCatcher::ncRowFromPoint(int i) {
    mRows[i].mP = positionFromX(160 - mPoints[i].x);
    mRows[i].mT = int(mPoints[i].y / ncSpeed() * 1000);
}

void BMNoteCatcher::ncTraceCorrectAngle(int i) {
    if (i < 1 || i + 1 >= mCount) return;
    if (ncTraceCalculateCos(i) > kSmoothCos) return;
    DCvec& v = mPoints[i];
    const DCvec &u = mPoints[i - 1], &w = mPoints[i + 1];
    // The corner moves to the mean of the three points: x values 100, 50, 100 put the middle one
    // at 83.3. If the y values rise, their mean lies between the outer two, so the time order is
    // kept.
    v.x = (u.x + v.x + w.x) / 3;
    v.y = (u.y + v.y + w.y) / 3;
    ncRowFromPoint(i);
}

void BMNoteCatcher::ncTraceCorrectReduction() {
    // Moving one corner changes the turns at its neighbours, so the sweep is repeated.
    for (int pass = 0; pass < kFinishPasses; ++pass) {
        for (int i = 1; i <= mCount - 2; ++i) ncTraceCorrectAngle(i);
    }
    for (int i = 1; i < mCount - 1; ++i) {
        if (ncTraceCalculateCos(i) < kThinCos) continue;
        // The next point slides into index i and the loop goes on to i + 1, so a straight run is
        // thinned to every second point: 0 to 6 become 0, 2, 4, 6.
        for (int k = i; k + 1 < mCount; ++k) mPoints[k] = mPoints[k + 1];
        --mCount;
    }
    // Row 0 keeps its time: the chart's reference row carries it.
    for (int i = 0; i < mCount; ++i) {
        // The thinning shifted only the points, so the rows must be rebuilt from them to match
        // again.
        if (i > 0) ncRowFromPoint(i);
        mRows[i].mType = NOTE_TYPE_TRACE;
        mRows[i].mParam = 0;
    }
    // Old rows remain behind the shortened path, and this mark stops a later walk through the
    // array from running into them.
    mRows[mCount - 1].mParam = 1;
    if (mTrace) mTrace->dntUpdateTracePoint(mPoints, mCount);
    for (int i = 0; i < mCount; ++i) ncPrintRow("NOTE_TYPE_TRACE", mRows[i]);
}
