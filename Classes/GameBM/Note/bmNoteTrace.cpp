/*
 * Collects the chart rows of a trace into one path, moves the note along it and pays for holding,
 * while DVDNoteTrace draws the ribbon of the same points. On each action the input is handled
 * first, against the place and segment left by the previous followPath; then the path advances and
 * the touch region moves with it. The note steers the ribbon by writing its mHeld, mColor, mHead
 * and mHeadScale, which the next draw reads. The single judgement is made when the path reaches
 * its last point and the region is taken away.
 */
#include "Classes/GameBM/Note/bmNoteTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/bmBaseLine.h"

namespace {
constexpr DDColor kWhite{0xFFFFFFFFu};
constexpr DDColor kHeldTint{0xD0FFFFFFu};
constexpr DDColor kGrey{0xA0A0A0FFu};
constexpr DDColor kLooseTint{0xFFC0C0FFu};
constexpr DDRC_TEX kHeadTexture = TEX_NOTE_TRACE_HEAD;
}  // namespace

// The row at index is taken unchecked, and the search relies on a terminating row after the
// chart's last one. The parameter is tested first, so a row that ends the trace stops the search
// before its successor is read.
int BMNoteTrace::bmTraceLastRow(const NoteData* rows, int index) {
    int i = index;
    while (rows[i].mParam == 0 && i - index + 1 < kPointMax && rows[i + 1].mType != NOTE_TYPE_TERMINATE) ++i;
    return i;
}

int BMNoteTrace::bmTraceJudgement(int base, int coverage, int expected, bool touched) {
    if (expected <= 0) return touched ? base : EVAL_MISS;
    // Four fifths of the ticks are enough for the full base: with 10 expected, 8 covered gives a
    // factor of 1 and 4 gives 0.5. Here the touched flag plays no part; zero coverage gives zero
    // by itself.
    const float factor = std::min(1.0f, 1.25f * float(coverage) / float(expected));
    return int(unsigned(float(base) * factor));
}

BMNoteTrace::BMNoteTrace(int index, NoteData& row) : BMNoteBase(index, row) {
    mRadius = 56.0f;
    NoteData* rows = &row;
    // The points: up to the first row with a parameter; a row going back in time ends the trace
    // early (from the third point on), marking the row before it as the last.
    const int last = bmTraceLastRow(rows, 0);
    mCount = 0;
    for (int i = 0; i <= last; ++i) {
        // With times 1000, 1500, 1400 the first two points are kept and the second row is marked
        // as the end. The mark goes into the chart's own row, so a later bmTraceLastRow stops
        // there too.
        if (i >= 2 && rows[i].mT < rows[i - 1].mT) {
            rows[i - 1].mParam = 1;
            break;
        }
        mTimes[mCount] = rows[i].mT;
        mPositions[mCount] = rows[i].mP;
        ++mCount;
    }
    // A trace cut short by the point limit or the end of the chart ends at its last point.
    if (rows[mCount - 1].mParam == 0) rows[mCount - 1].mParam = 1;
    const GameBm* game = GameBm::sThis;
    const float speed = game ? game->mSpeed : -mVel.y;
    mYScale = mVel.y > 0 ? -1.0f : 1.0f;
    // The y values are absolute, time multiplied by speed, so the ribbon's vertices need no
    // rebuilding as the song runs; the scroll is subtracted later, in followPath and in dvdDraw.
    // The x is the raw position, not snapped to a lane.
    for (int i = 0; i < mCount; ++i)
        mPoints[i] = DCvec(160 - (float(mPositions[i]) * 0.328125f + 34), float(mTimes[i]) / 1000 * speed, 0);
    mStart = float(mTimes[0]) / 1000;
    mEnd = float(mTimes[mCount - 1]) / 1000;
    // Ticks are counted in whole milliseconds so that float rounding cannot drop the last one.
    mExpected = int((int64_t(mTimes[mCount - 1]) - mTimes[0]) / 200);
    // The ribbon keeps a pointer to this note's mPoints instead of a copy. mDraw and mTrace are
    // the same object, so it must be deleted through one of them only.
    mTrace = new DVDNoteTrace(mPoints, mCount, mYScale);
    mDraw = mTrace;
}

void BMNoteTrace::followPath(float t) {
    const int ms = int(t * 1000);
    DCvec p;
    if (ms <= mTimes[0]) {
        mSegment = 0;
        p = mPoints[0];
    } else if (ms >= mTimes[mCount - 1]) {
        // daAction takes a segment of mCount - 1 as the sign that the path is finished.
        mSegment = mCount - 1;
        p = mPoints[mCount - 1];
    } else {
        int k = 1;
        while (k < mCount - 1 && mTimes[k] <= ms) ++k;
        mSegment = k - 1;
        const float span = float(int64_t(mTimes[k]) - mTimes[k - 1]) / 1000;
        // With points at 1000 and 1400 ms, t = 1.1 gives a quarter of the way. A span of zero
        // would divide by zero, so the earlier point is used.
        const float a = span > 0 ? (t - float(mTimes[k - 1]) / 1000) / span : 0.0f;
        const DCvec d = mPoints[k] - mPoints[k - 1];
        p = mPoints[k - 1] + d * a;
        // This is the displacement over the whole segment, not a speed per second.
        mVel = d;
    }
    const float speed = GameBm::sThis ? GameBm::sThis->mSpeed : 0.0f;
    // A point's y is its time multiplied by speed, so while the path runs this comes out at about
    // 0, on the line; before the start and after the end the note approaches or leaves.
    p.y -= t * speed;
    // A flipped trace comes from below: its position mirrors like its ribbon.
    p.y *= mYScale;
    mLocal = p;
    mBase = p;
    mField = ntToField(mLocal);
    mTrace->mPos = mField;
    // Multiplying by mYScale a second time undoes the mirroring, because dvdDraw applies it again
    // when it draws the head.
    mTrace->mHead = DCvec(p.x, p.y * mYScale, p.z);
}

int BMNoteTrace::daAction() {
    const float t = ntPlayTime();
    const float dt = t - mStart;
    if (mRegion && mTrace) {
        // Only the first press is taken. EVAL_GREAT or better raises the base to EVAL_PERFECT; a
        // poorer one leaves it at EVAL_GREAT, so timing matters less than holding.
        if (mWaiting && (mFingerMask & gInputPress())) {
            mWaiting = false;
            const float pressDt = dt + gInputPressOffset(mFingerMask);
            const int eval = ntEvaluate(pressDt);
            if (eval >= EVAL_GREAT) mBaseEval = EVAL_PERFECT;
            if (Score::sThis) Score::sThis->scAddHitTiming(mIndex, pressDt, EVAL(eval));
            EOXLauncher::gLaunch(OX_HIT, mField, EOXLauncher::sCo);
        }
        // Holding is tested apart from the press, so ticks are paid and covered even while
        // mWaiting is still true.
        if (dt > 0 && gInputRegion(*mRegion)) {
            mTrace->mHeld = mSegment;
            mTrace->mColor = ((int(t * 1000) >> 6) & 1) ? kHeldTint : kWhite;
            if (mHeldFrames % 6 == 0) {
                EOXLauncher::gLaunch(OX_HOLD, mField, EOXLauncher::sCo * 0.5f);
                mTrace->mHeadScale = 2.5f;
            }
            // One tick at most is paid per call. If holding starts at dt = 0.7 with mHoldTick 0,
            // the calls for 0.2 and 0.4 pay a point without coverage, and the one for 0.6 counts
            // again.
            if (dt >= mHoldTick + kTick) {
                if (Score::sThis) Score::sThis->scAddScorePoint(1);
                // Only a tick paid while it is due counts for the judgement; ticks caught up
                // after a gap pay their point but were not held.
                if (dt < mHoldTick + 2 * kTick) ++mCoverage;
                mHoldTick += kTick;
            }
            ++mHeldFrames;
        } else if (dt > 0) {
            mTrace->mColor = ((int(t * 1000) >> 7) & 1) ? kLooseTint : kGrey;
        }
    }
    followPath(t);
    // The region exists from mLead seconds before the first point until the last point is reached.
    if (dt >= -mLead && mSegment < mCount - 1) {
        ntRegionCreate();
        if (mRegion) mRegion->dtrSetCentre(mField.x, mField.y);
    } else if (mRegion) {
        ntRegionDelete();
        const int j = bmTraceJudgement(mBaseEval, mCoverage, mExpected, !mWaiting);
        ntSetScore(EVAL(j));
        // A judgement other than zero ends the note at once; a missed trace stays, greyed, until
        // it has left the field.
        if (j != 0) return 0;
        EOXLauncher::gLaunch(OX_MISS, mField, EOXLauncher::sCo);
        if (mTrace) mTrace->mColor = kGrey;
    }
    // The exit test counts only after mEnd, so that a long trace is not removed with points still
    // to come.
    if (t - mEnd >= 0 && ntIsExit(dt, mRadius)) {
        std::printf("delete BMNoteTrace() mT=%d \n", mNote.mT);
        return 0;
    }
    return 1;
}

// Ribbon.

bool DVDNoteTrace::dntHasHead(const DCvec& head) {
    // FLT_MAX is assigned and never computed, so the exact comparison holds: no head is drawn
    // until followPath has set one.
    return head.x != FLT_MAX;
}

DVDNoteTrace::DVDNoteTrace(DCvec* points, int count, float yScale)
    : DVDNote(DV_CARD_NOTE_TRACE, TEX_NOTE_TRACE), mPoints(points), mCount(count), mYScale(yScale), mHead(FLT_MAX, FLT_MAX, 0) {
    dntMakeVTX();
}

// The array is kept by pointer and must hold at least one point; the count is capped to what mVtx
// and mUV have room for.
void DVDNoteTrace::dntUpdateTracePoint(DCvec* points, int count) {
    mPoints = points;
    mCount = std::min(count, kPointMax);
    dntMakeVTX();
}

void DVDNoteTrace::dntMakeVTX() {
    DVTexture* texture = ddTex(mTex);
    const float half = texture ? texture->designSize().width * 0.5f : 16.0f;
    const float ms = texture ? texture->maxS() : 1.0f, mt = texture ? texture->maxT() : 1.0f;
    auto put = [&](int v, const DCvec& p, float u, float vv) {
        mVtx[v * 3] = p.x;
        mVtx[v * 3 + 1] = p.y;
        mVtx[v * 3 + 2] = p.z;
        mUV[v * 2] = u * ms;
        mUV[v * 2 + 1] = vv * mt;
    };
    // Uses the neighbours on both sides, so the ribbon bends evenly at a corner; the end points
    // use their one neighbour. Points that coincide have no direction and fall back to straight
    // along y.
    auto direction = [&](int i) {
        const DCvec a = mPoints[std::max(i - 1, 0)], b = mPoints[std::min(i + 1, mCount - 1)];
        DCvec d = b - a;
        const float l = d.length();
        return l > 0 ? d * (1 / l) : DCvec(0, 1, 0);
    };
    for (int i = 0; i < mCount; ++i) {
        const DCvec d = direction(i);
        const DCvec n(-d.y * half, d.x * half, 0);
        // Vertices 0 and 1 are the start cap, 2 + 2i and 3 + 2i the pair of point i, and the last
        // two the end cap. Three points make 10 vertices. All inner pairs take u = 0.5, so only
        // the caps show the picture's ends.
        put(2 + 2 * i, mPoints[i] + n, 0.5f, 0);
        put(3 + 2 * i, mPoints[i] - n, 0.5f, 1);
    }
    // End caps pushed out along the path by half the picture's width.
    const DCvec d0 = direction(0), d1 = direction(mCount - 1);
    const DCvec n0(-d0.y * half, d0.x * half, 0), n1(-d1.y * half, d1.x * half, 0);
    const DCvec first = mPoints[0] - d0 * half, last = mPoints[mCount - 1] + d1 * half;
    put(0, first + n0, 0, 0);
    put(1, first - n0, 0, 1);
    put(2 + 2 * mCount, last + n1, 1, 0);
    put(3 + 2 * mCount, last - n1, 1, 1);
}

// Moves both vertices to 10 units from their midpoint, keeping the ribbon's direction. The next
// dntMakeVTX undoes it.
void DVDNoteTrace::dntSqueeze(int index) {
    if (index < 0 || index >= mCount) return;
    float* a = &mVtx[(2 + 2 * index) * 3];
    float* b = &mVtx[(3 + 2 * index) * 3];
    const float mx = (a[0] + b[0]) * 0.5f, my = (a[1] + b[1]) * 0.5f;
    float dx = a[0] - mx, dy = a[1] - my;
    const float l = std::sqrt(dx * dx + dy * dy);
    if (l <= 0) return;
    dx *= 10 / l;
    dy *= 10 / l;
    a[0] = mx + dx;
    a[1] = my + dy;
    b[0] = mx - dx;
    b[1] = my - dy;
}

int DVDNoteTrace::dntFirstVertex() const {
    // Skips the start cap and the pairs before the held point: with 5 points and mHeld 2, drawing
    // starts at vertex 6 and 8 of the 14 vertices remain.
    return mHeld < 0 ? 0 : 2 * mHeld + 2;
}

int DVDNoteTrace::dntVertexCount() const {
    return mHeld < 0 ? 2 * mCount + 4 : std::max(2 * mCount - 2 * mHeld + 2, 0);
}

void DVDNoteTrace::dvdIntro() {
    DDGLHelper* gl = DDGLHelper::getInstance();
    // Pushed even without a base line, because dvdOutro pops in either case. Ribbon and head both
    // lie inside this transform.
    gl->pushMatrix();
    if (BMBaseLine::sThis) gl->multMatrixf(BMBaseLine::sThis->blFieldTransform().m);
}

void DVDNoteTrace::dvdOutro() {
    DDGLHelper::getInstance()->popMatrix();
}

int DVDNoteTrace::dvdDraw() {
    DDGLHelper* gl = DDGLHelper::getInstance();
    const float speed = GameBm::sThis ? GameBm::sThis->mSpeed : 0.0f;
    gl->pushMatrix();
    // The scroll reaches the points before the mirroring, as in followPath: at speed 300 and one
    // second, y = 600 becomes 300, or -300 when flipped. The head already has its place relative
    // to the line, so this matrix is popped before it is drawn.
    gl->scalef(1, mYScale, 1);
    gl->translatef(0, -speed * BMNoteBase::ntPlayTime(), 0);
    DVTexture* texture = ddTex(mTex);
    const int n = dntVertexCount();
    if (texture && n >= 3) {
        gl->drawTriangleStrip(texture->name(), mVtx + dntFirstVertex() * 3, mUV + dntFirstVertex() * 2, n, mColor);
        gl->unbindTexture();
    }
    gl->popMatrix();
    if (dntHasHead(mHead)) {
        if (DVTexture* head = ddTex(kHeadTexture)) {
            const float w = head->designSize().width * mHeadScale, h = head->designSize().height * mHeadScale;
            const float x = mHead.x, y = mHead.y * mYScale;
            const float pos[12] = {x - w / 2, y - h / 2, 0, x - w / 2, y + h / 2, 0,
                                   x + w / 2, y - h / 2, 0, x + w / 2, y + h / 2, 0};
            const float uv[8] = {0, 0, 0, head->maxT(), head->maxS(), 0, head->maxS(), head->maxT()};
            gl->drawQuad(head->name(), pos, uv, kWhite);
            gl->unbindTexture();
        }
        mHeadScale += (1.0f - mHeadScale) * 0.25f;
    }
    return 1;
}
