#include <gtest/gtest.h>

#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "chart_test_util.h"
#include "engine/core/Log.h"

namespace {

struct BadRow {
    NoteData row;
    const char* reason;
};

// One row of each kind the play stages cannot play, between playable rows.
const std::vector<BadRow> kBadRows = {
    {{3, 1100, 384, 0}, "type 3 is not a note type"},
    {{-1, 1200, 384, 0}, "type -1 is not a note type"},
    {{21, 1300, 384, 0}, "type 21 is not a note type"},
    {{NOTE_TYPE_TRACE_REF, 1400, 384, 0}, "type 29 is the editor's trace reference"},
    {{42, 1500, 384, 0}, "note type 42 is out of range"},
    {{1000, 1600, 384, 0}, "note type 1000 is out of range"},
    {{NOTE_TYPE_COMMAND, 1700, 1, 3}, "command 1 does not exist"},
    {{NOTE_TYPE_COMMAND, 1800, 0, 6}, "base line position 6 cannot be used in play"},
    {{NOTE_TYPE_COMMAND, 1900, 0, 7}, "base line position 7 cannot be used in play"},
    {{NOTE_TYPE_COMMAND, 2000, 0, 10}, "base line position 10 cannot be used in play"},
    {{NOTE_TYPE_COMMAND, 2100, 0, -1}, "base line position -1 cannot be used in play"},
};

std::vector<NoteData> goodRows() {
    std::vector<NoteData> rows;
    int t = 5000;
    for (int type : {1, 2, 4, 15, 16, 17, 18, 19, 20})
        rows.push_back({type, t += 100, 384, type == 4 ? 1 : 0});
    for (int pos : {0, 1, 2, 3, 4, 5, 8, 9}) rows.push_back({NOTE_TYPE_COMMAND, t += 100, 0, pos});
    // The play uses the low word of the parameter only.
    rows.push_back({NOTE_TYPE_COMMAND, t += 100, 0, (int64_t(1) << 32) | 3});
    return rows;
}

std::vector<NoteData> mixedChart() {
    std::vector<NoteData> rows;
    for (const BadRow& bad : kBadRows) {
        rows.push_back({NOTE_TYPE_TAP, bad.row.mT - 50, 384, 0});
        rows.push_back(bad.row);
    }
    for (const NoteData& good : goodRows()) rows.push_back(good);
    rows.push_back({NOTE_TYPE_TERMINATE, 0, 0, 4});
    return rows;
}

TEST(VazadeValidate, FindsEveryUnplayableRow) {
    const std::vector<NoteData> rows = mixedChart();
    const std::vector<VazadeProblem> problems = gVazadeFindUnplayable(rows.data());
    ASSERT_EQ(problems.size(), kBadRows.size());
    for (size_t i = 0; i < kBadRows.size(); ++i) {
        EXPECT_EQ(problems[i].row, static_cast<int>(2 * i + 1));
        EXPECT_EQ(problems[i].message, kBadRows[i].reason);
    }
}

TEST(VazadeValidate, RemovesUnplayableRowsAndLogsEach) {
    std::vector<NoteData> rows = mixedChart();
    engine::LogCapture log;
    EXPECT_EQ(gVazadeValidate(rows.data()), static_cast<int>(kBadRows.size()));
    std::vector<NoteData> expected;
    for (const BadRow& bad : kBadRows) expected.push_back({NOTE_TYPE_TAP, bad.row.mT - 50, 384, 0});
    for (const NoteData& good : goodRows()) expected.push_back(good);
    expected.push_back({NOTE_TYPE_TERMINATE, 0, 0, 4});
    ASSERT_EQ(gVazadeLength(rows.data()), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    for (const BadRow& bad : kBadRows) EXPECT_TRUE(log.contains(bad.reason)) << bad.reason;
    EXPECT_TRUE(log.contains("gVazadeValidate: removed row 9 (42 1500 384 0)"));
    // What is left is safe for the counting helpers, which assert on impossible types.
    EXPECT_EQ(gVazadeNoteCount(rows.data()), static_cast<int>(kBadRows.size()) + 9);
}

TEST(VazadeValidate, LeavesAPlayableChartAlone) {
    std::vector<NoteData> rows(gHelloVazade, gHelloVazade + 263);
    engine::LogCapture log;
    EXPECT_EQ(gVazadeValidate(rows.data()), 0);
    for (int i = 0; i < 263; ++i) EXPECT_EQ(rows[i], gHelloVazade[i]);
    EXPECT_EQ(log.text(), "");
}

}  // namespace
