#pragma once
// Trace notes: a path through several chart rows that the player follows with a finger. Holding
// pays a point every 0.2 s; the end of the path gives one judgement, earned by holding.
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"

// The ribbon of a trace along its local points, with end caps, the passed part cut away and
// the head where the finger should be.
class DVDNoteTrace : public DVDNote {
  public:
    static constexpr int kPointMax = kVazadeTracePointMax;

    DVDNoteTrace(DCvec* points, int count, float yScale);
    void dvdIntro() override;
    int dvdDraw() override;
    void dvdOutro() override;

    // Rebuilds the strip from the points.
    void dntMakeVTX();
    void dntUpdateTracePoint(DCvec* points, int count);
    // Pinches the strip at one point pair to a width of 20 units.
    void dntSqueeze(int index);

    // Vertices of the strip from the held segment on (all when none is held).
    int dntFirstVertex() const;
    int dntVertexCount() const;

    DCvec* mPoints;
    int mCount;
    int mHeld = -1;
    float mYScale;
    float mVtx[(2 * kPointMax + 4) * 3];
    float mUV[(2 * kPointMax + 4) * 2];
    DCvec mHead;
    float mHeadScale = 1.0f;

    static bool dntHasHead(const DCvec& head);
};

class BMNoteTrace : public BMNoteBase {
  public:
    static constexpr int kPointMax = kVazadeTracePointMax;
    static constexpr float kTick = 0.2f;

    // Takes the rows from index to the trace's last row (see bmTraceLastRow).
    BMNoteTrace(int index, NoteData& row);
    int daAction() override;
    bool ntStateMove(float) override { return true; }

    // The end judgement: the base judgement scaled by min(1, 1.25 x coverage / expected),
    // truncated to a whole judgement. A trace shorter than one tick earns its base judgement
    // once touched.
    static int bmTraceJudgement(int base, int coverage, int expected, bool touched);
    // The index of the last row of the trace starting at index: the first row from there whose
    // parameter is non-zero, the 128th point, or the row before a terminating row.
    static int bmTraceLastRow(const NoteData* rows, int index);

    int mTimes[kPointMax];
    int mPositions[kPointMax];
    DCvec mPoints[kPointMax];
    int mCount = 0;
    int mSegment = -1;
    float mStart = 0, mEnd = 0;
    float mHoldTick = 0;
    int mExpected = 0;
    int mCoverage = 0;
    int mHeldFrames = 0;
    bool mWaiting = true;
    int mBaseEval = EVAL_GREAT;
    DVDNoteTrace* mTrace = nullptr;
    float mYScale = 1.0f;

  private:
    void followPath(float t);
};
