#include <gtest/gtest.h>

#include "Classes/GameBM/Note/bmNoteTrace.h"
#include "Classes/GameBM/Score/Score.h"
#include "notes_test_util.h"

namespace {

// A straight trace down the centre lane from 2 s, lasting durationMs, in rows 200 ms apart.
std::vector<Row> straightTrace(int durationMs) {
    std::vector<Row> rows;
    for (int t = 0; t < durationMs; t += 200) rows.push_back({4, 2000 + t, 384, 0});
    rows.push_back({4, 2000 + durationMs, 384, 1});
    return rows;
}

BMNoteTrace* theTrace(BMPlayHarness& h) {
    for (BMNoteBase* n : h.liveNotes())
        if (auto* t = dynamic_cast<BMNoteTrace*>(n)) return t;
    return nullptr;
}

// Holds the trace from its start for holdSec, following its head each frame.
void holdFor(BMPlayHarness& h, float holdSec) {
    h.stepUntil(1.99f);
    BMNoteTrace* trace = theTrace(h);
    ASSERT_NE(trace, nullptr);
    DCvec p = trace->mField;
    p.x += 2;
    h.touchDown(0, 2.0f, p);
    while (h.playTime() < 2.0f + holdSec && theTrace(h)) {
        DCvec q = theTrace(h)->mField;
        q.x += 2;
        h.touchMove(0, h.playTime(), q);
        h.step();
    }
    h.touchUp(0, h.playTime(), DCvec(-500, -500, 0));
}

TEST(Trace, HoldingFromTheStartPaysAPointEveryTwoTenths) {
    Play play(straightTrace(2000));
    BMPlayHarness& h = play.harness;
    holdFor(h, 0.9f);
    EXPECT_EQ(h.score()->mPoints, 4);
    EXPECT_EQ(theTrace(h)->mCoverage, 4);
}

struct EndCase {
    int durationMs;
    float holdSec;  // from the start; negative: never touched
    EVAL expected;
};

class TraceEnd : public testing::TestWithParam<EndCase> {};

TEST_P(TraceEnd, HoldingIsWhatEarnsTheJudgement) {
    const EndCase c = GetParam();
    Play play(straightTrace(c.durationMs));
    BMPlayHarness& h = play.harness;
    if (c.holdSec >= 0) holdFor(h, c.holdSec);
    h.stepUntil(2.0f + float(c.durationMs) / 1000 + 0.1f);
    ASSERT_EQ(h.score()->mJudged, 1);
    EXPECT_EQ(h.score()->mCount[c.expected], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Coverage, TraceEnd,
    testing::Values(EndCase{6000, 7.0f, EVAL_PERFECT},  // a long trace held to the end
                    EndCase{6000, -1, EVAL_MISS},       // never held
                    EndCase{6000, 4.0f, EVAL_GREAT},    // 20 of 30 ticks: 3 x 0.83
                    EndCase{6000, 2.5f, EVAL_GOOD},     // 12 of 30: 3 x 0.5
                    EndCase{6000, 1.0f, EVAL_MISS},     // 5 of 30
                    EndCase{1000, 0.85f, EVAL_PERFECT},  // 4 of 5 is within the 1.25 allowance
                    EndCase{100, 0.2f, EVAL_PERFECT},   // shorter than a tick: touched is enough
                    EndCase{100, -1, EVAL_MISS}));

TEST(Trace, TicksCaughtUpAfterAGapPayButDoNotCover) {
    Play play(straightTrace(4000));
    BMPlayHarness& h = play.harness;
    h.stepUntil(1.99f);
    DCvec p = theTrace(h)->mField;
    p.x += 2;
    h.touchDown(0, 2.0f, p);
    h.step();
    h.touchUp(0, h.playTime(), DCvec(-500, -500, 0));
    h.stepUntil(4.0f);
    // Back on the trace for its second half: 10 late ticks catch up one per frame.
    while (h.playTime() < 6.1f && theTrace(h)) {
        DCvec q = theTrace(h)->mField;
        q.x += 2;
        h.touchDown(1, h.playTime(), q);
        h.step();
    }
    // 19 ticks (the last one falls a float rounding short at the very end) and the good's 5.
    EXPECT_EQ(h.score()->mPoints, 19 + 5);
    EXPECT_EQ(h.score()->mCount[EVAL_GOOD], 1) << "10 of 20 ticks held on time";
}

TEST(Trace, SingleRowTraceIsNeverJudgedUntilRemoved) {
    Play play({{4, 2000, 384, 1}, {1, 9000, 384, 0}});
    play.harness.stepUntil(2.5f);
    BMNoteTrace* trace = theTrace(play.harness);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->mCount, 1);
    EXPECT_EQ(trace->mRegion, nullptr);
    EXPECT_EQ(play.harness.score()->mJudged, 0);
    play.harness.stepUntil(4.0f);  // scrolled off the field
    EXPECT_EQ(theTrace(play.harness), nullptr);
    EXPECT_EQ(play.harness.score()->mCount[EVAL_MISS], 1);
}

TEST(Trace, JudgementRule) {
    EXPECT_EQ(BMNoteTrace::bmTraceJudgement(3, 8, 10, true), 3);
    EXPECT_EQ(BMNoteTrace::bmTraceJudgement(3, 7, 10, true), 2);
    EXPECT_EQ(BMNoteTrace::bmTraceJudgement(2, 4, 10, true), 1);
    EXPECT_EQ(BMNoteTrace::bmTraceJudgement(3, 0, 0, false), 0);
    EXPECT_EQ(BMNoteTrace::bmTraceJudgement(2, 0, 0, true), 2);
}

TEST(Trace, RibbonDropsThePassedPart) {
    DCvec pts[3] = {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}};
    // Vertex counts only; no drawing here.
    Play play({});
    DVDNoteTrace ribbon(pts, 3, 1.0f);
    EXPECT_EQ(ribbon.dntVertexCount(), 10);
    ribbon.mHeld = 0;
    EXPECT_EQ(ribbon.dntFirstVertex(), 2);
    EXPECT_EQ(ribbon.dntVertexCount(), 8);
    ribbon.mHeld = 2;
    EXPECT_EQ(ribbon.dntVertexCount(), 4);
    ribbon.mHeld = 3;
    EXPECT_EQ(ribbon.dntVertexCount(), 2);
}

}  // namespace
