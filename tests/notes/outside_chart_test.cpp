#include <gtest/gtest.h>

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

}  // namespace
