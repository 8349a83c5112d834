#include <gtest/gtest.h>

#include <cstdint>

#include "Classes/GameBM/Note/bmNoteTrace.h"
#include "Classes/GameBM/Score/Score.h"
#include "notes_test_util.h"

namespace {

TEST(OutsideChart, UnplayableRowsAreRemovedAndLoggedBeforeThePlay) {
    std::vector<Row> rows = {
        {1, 1000, 384, 0},  {7, 1100, 384, 0},  // not a note type
        {50, 1200, 384, 0},                     // out of range
        {29, 1300, 384, 0},                     // the editor's reference row
        {30, 1400, 1, 0},                       // command 1
        {30, 1500, 0, 6},                       // base line 6
        {30, 1600, 0, 7},                       // base line 7
        {30, 1700, 0, 10},                      // base line above 9
        {2, 1800, 384, 3},
    };
    // A trace of 130 points (rows 9 to 138), more than a trace note holds, then one of 128.
    for (int i = 0; i < 130; ++i) rows.push_back({4, 2000 + i * 10, 384, i == 129 ? 1 : 0});
    for (int i = 0; i < 128; ++i) rows.push_back({4, 4000 + i * 10, 230, i == 127 ? 1 : 0});
    Play play(rows);
    BMPlayHarness& h = play.harness;
    // The long trace is cut to the points a trace note holds (its last kept point ends it).
    EXPECT_EQ(gVazadeLength(gVazadeData()), 3 + 128 + 128);
    for (int row : {1, 2, 3, 4, 5, 6, 7})
        EXPECT_TRUE(play.log.contains("gVazadeValidate: removed row " + std::to_string(row))) << row;
    EXPECT_TRUE(play.log.contains("gVazadeValidate: trace of 130 points at rows 9 to 138 cut to 128 points: "
                                  "removed rows 137 to 138"))
        << play.log.text();
    h.setAutoplay(true);
    h.stepUntil(12.0f);
    EXPECT_EQ(h.score()->mJudged, 4);
    EXPECT_EQ(h.score()->mCount[EVAL_PERFECT], 4);
    EXPECT_EQ(h.endStatus(), 1);
}

// Charts the game made itself (the editor's recording) are not checked: a trace note still takes at
// most the points it holds, and the rest plays as another trace.
TEST(OutsideChart, UncheckedTraceLongerThanANoteHoldsIsPlayedInPieces) {
    std::vector<Row> rows;
    for (int i = 0; i < 130; ++i) rows.push_back({4, 1000 + i * 20, 384, i == 129 ? 1 : 0});
    BMPlayHarness::Options o;
    o.validate = false;
    engine::LogCapture log;
    BMPlayHarness h(chartText(rows), o);
    h.stepUntil(0.9f);  // both pieces are due
    std::vector<int> counts;
    for (BMNoteBase* n : h.liveNotes()) counts.push_back(static_cast<BMNoteTrace*>(n)->mCount);
    EXPECT_EQ(counts, (std::vector<int>{128, 2}));
    EXPECT_EQ(gVazadeData()[127].mParam, 1);
}

TEST(OutsideChart, TraceRunningIntoTheEndOfTheChartEndsAtItsLastRow) {
    Play play({{4, 1000, 384, 0}, {4, 1200, 384, 0}});
    play.harness.step();
    ASSERT_EQ(play.harness.liveNotes().size(), 1u);
    EXPECT_EQ(static_cast<BMNoteTrace*>(play.harness.liveNotes()[0])->mCount, 2);
    play.harness.stepUntil(5.0f);
    EXPECT_EQ(play.harness.endStatus(), 1);
}

// Taps 10 ms apart, more than the 32 touch regions hold at once (once a fatal assertion in the
// middle of the play): the check keeps as many as the regions hold and the play runs to its end,
// with every kept note judged.
TEST(OutsideChart, NotesDenserThanTheTouchRegionsHoldAreThinnedAndThePlayRuns) {
    for (bool autoplay : {true, false}) {
        SCOPED_TRACE(autoplay ? "autoplay" : "nobody plays");
        std::vector<Row> rows;
        for (int i = 0; i < 400; ++i) rows.push_back({i % 3 == 0 ? 2 : 1, 1000 + i * 10, 76 + (i % 5) * 153, 0});
        Play play(rows);
        BMPlayHarness& h = play.harness;
        const int kept = gVazadeNoteCount(gVazadeData());
        EXPECT_LT(kept, 400);
        EXPECT_GE(kept, kVazadeLiveNoteMax);
        EXPECT_TRUE(play.log.contains("more than 24 notes would hold touch regions at")) << play.log.text();
        h.setAutoplay(autoplay);
        h.stepUntil(12.0f);
        if (autoplay) {
            EXPECT_EQ(h.score()->mJudged, kept);
            EXPECT_EQ(h.score()->mCount[EVAL_PERFECT], kept);
            EXPECT_EQ(h.endStatus(), 1);
        } else {
            // Every region held until its note is missed, until the gauge runs out.
            EXPECT_TRUE(h.gameOver());
            EXPECT_EQ(h.score()->mCount[EVAL_PERFECT], 0);
        }
    }
}

// Times, positions and parameters no play can compute, played unchecked (a chart the game made
// itself) and checked (from outside). Unchecked, each once reached a signed overflow in the
// scheduler or a note; checked, the rows that carry them are removed.
TEST(OutsideChart, ExtremeTimesAndPositionsPlayWithoutOverflow) {
    constexpr int kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        const char* name;
        std::vector<Row> rows;
        int keptRows;  // rows the check leaves before the terminating row
    } cases[] = {
        {"note delta time", {{1, 1000, 384, 0}, {1, kMin, 384, 0}}, 1},
        {"note delta position", {{1, 1000, kMax, 0}, {1, 1000, -10, 0}}, 0},
        {"curve second point", {{1, 1000, kMin, 0}, {15, 1500, kMax, 0}}, 0},
        {"trace expected ticks", {{4, kMin, 384, 0}, {4, 1000, 384, 1}}, 1},
        {"trace span", {{4, -2000000000, 384, 0}, {4, 2000000000, 384, 1}, {1, 3000, 384, 0}}, 1},
        {"flick direction", {{2, 1000, 384, int64_t(kMax) + 1}, {2, 1200, 384, -1}, {2, 1400, 384, 3}}, 1},
        {"time beyond the limit", {{1, kVazadeTimeLimitMs, 384, 0}, {1, kVazadeTimeLimitMs + 1, 384, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            BMPlayHarness::Options o;
            o.validate = false;
            engine::LogCapture log;
            BMPlayHarness h(chartText(c.rows), o);
            for (int i = 0; i < 300; ++i) h.step();
            for (BMNoteBase* n : h.liveNotes()) {
                if (auto* trace = dynamic_cast<BMNoteTrace*>(n)) {
                    EXPECT_GE(trace->mExpected, 0);
                }
            }
        }
        Play play(c.rows);
        EXPECT_EQ(gVazadeLength(gVazadeData()) - 1, c.keptRows);
        // The chart's length is that of what is left.
        const int kept = c.keptRows;
        EXPECT_FLOAT_EQ(gVazadeTotalTimeSec, kept > 0 ? float(gVazadeData()[kept - 1].mT * 0.001) : 0.0f);
        EXPECT_EQ(play.log.contains("gVazadeValidate: removed"), c.keptRows < int(c.rows.size()));
        for (int i = 0; i < 300; ++i) play.harness.step();
    }
}

}  // namespace
