#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// A trace of n points from t, 10 ms apart; the last has the end parameter unless open.
void appendTrace(std::vector<NoteData>& rows, int n, int t, bool open = false) {
    for (int i = 0; i < n; ++i)
        rows.push_back({NOTE_TYPE_TRACE, t + i * 10, 384, !open && i == n - 1 ? 1 : 0});
}

struct TraceCase {
    const char* name;
    std::vector<NoteData> trace;  // placed between two taps
    int removed;                  // rows the check removes
    const char* log;              // what it writes, "" for nothing
    int endRow = -1;              // index in the trace of the row that ends it after the check
};

std::vector<TraceCase> traceCases() {
    std::vector<TraceCase> cases;
    std::vector<NoteData> rows;
    appendTrace(rows, 128, 2000);
    cases.push_back({"128 points are kept", rows, 0, ""});
    rows.clear();
    appendTrace(rows, 129, 2000);
    cases.push_back({"129 points are cut to 128", rows, 1,
                     "gVazadeValidate: trace of 129 points at rows 1 to 129 cut to 128 points: removed rows 129 "
                     "to 129",
                     127});
    // Going back in time from the third point on starts another trace: two of 70 and 60 points.
    rows.clear();
    appendTrace(rows, 70, 2000, true);
    appendTrace(rows, 60, 2100);
    cases.push_back({"a row back in time splits the run", rows, 0, ""});
    // A row unplayable on its own goes first; the 128 points left make a trace the play can hold.
    rows.clear();
    appendTrace(rows, 128, 2000);
    rows.insert(rows.begin() + 60, NoteData{3, 2595, 384, 0});
    cases.push_back({"a bad row inside is removed first", rows, 1,
                     "gVazadeValidate: removed row 61 (3 2595 384 0): type 3 is not a note type"});
    // The play reads any row up to the first parameter as a point, a tap without one too.
    rows.clear();
    appendTrace(rows, 100, 2000, true);
    rows.push_back({NOTE_TYPE_TAP, 3000, 384, 0});
    appendTrace(rows, 40, 3010);
    cases.push_back({"rows of other types inside count", rows, 13,
                     "gVazadeValidate: trace of 141 points at rows 1 to 141 cut to 128 points: removed rows 129 "
                     "to 141",
                     127});
    return cases;
}

TEST(VazadeValidate, CutsTracesLongerThanANoteHolds) {
    for (const TraceCase& c : traceCases()) {
        SCOPED_TRACE(c.name);
        std::vector<NoteData> rows = {{NOTE_TYPE_TAP, 1000, 384, 0}};
        rows.insert(rows.end(), c.trace.begin(), c.trace.end());
        rows.push_back({NOTE_TYPE_TAP, 9000, 384, 0});
        rows.push_back({NOTE_TYPE_TERMINATE, 0, 0, 0});
        const std::vector<NoteData> before = rows;
        engine::LogCapture log;
        EXPECT_EQ(gVazadeValidate(rows.data()), c.removed);
        EXPECT_EQ(gVazadeLength(rows.data()), static_cast<int>(before.size()) - c.removed);
        EXPECT_EQ(rows[0], before[0]);
        EXPECT_EQ(rows[gVazadeLength(rows.data()) - 2], before[before.size() - 2]);
        if (*c.log)
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
        // What is left has no trace too long for the play; a cut trace keeps its first points
        // and ends at the last one kept.
        EXPECT_TRUE(gVazadeFindOverlongTraces(rows.data()).empty());
        if (c.endRow >= 0) {
            for (int i = 0; i < c.endRow; ++i) EXPECT_EQ(rows[1 + i], c.trace[size_t(i)]) << i;
            NoteData end = c.trace[size_t(c.endRow)];
            end.mParam = 1;
            EXPECT_EQ(rows[1 + c.endRow], end);
            EXPECT_EQ(rows[2 + c.endRow], before[before.size() - 2]) << "the cut points are gone";
        }
    }
}

TEST(VazadeValidate, OverlongTraceAmongBadRowsIsLoggedWithItsChartRows) {
    std::vector<NoteData> rows = mixedChart();
    rows.pop_back();
    appendTrace(rows, 130, 20000);
    rows.push_back({NOTE_TYPE_TAP, 22000, 384, 0});
    rows.push_back({NOTE_TYPE_TERMINATE, 0, 0, 0});
    const int first = static_cast<int>(rows.size()) - 132;
    const std::vector<VazadeProblem> traces = gVazadeFindOverlongTraces(rows.data());
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].row, first);
    EXPECT_EQ(traces[0].message, "trace of 130 points is longer than 128 points");
    engine::LogCapture log;
    EXPECT_EQ(gVazadeValidate(rows.data()), static_cast<int>(kBadRows.size()) + 2);
    EXPECT_TRUE(log.contains("gVazadeValidate: trace of 130 points at rows " + std::to_string(first) + " to " +
                             std::to_string(first + 129) + " cut to 128 points: removed rows " +
                             std::to_string(first + 128) + " to " + std::to_string(first + 129)))
        << log.text();
    const int length = gVazadeLength(rows.data());
    EXPECT_EQ(rows[length - 2], (NoteData{NOTE_TYPE_TAP, 22000, 384, 0}));
    EXPECT_EQ(rows[length - 3], (NoteData{NOTE_TYPE_TRACE, 20000 + 127 * 10, 384, 1}));
    EXPECT_EQ(rows[length - 3 - 128], goodRows().back());
}

// Times from 0 to the limit, positions from 0 to NOTE_W and flick directions 0 to 3 are played;
// past either end the row goes. Commands carry their number where notes carry a position.
TEST(VazadeValidate, BoundsTimesPositionsAndFlickDirections) {
    struct Case {
        NoteData row;
        const char* reason;  // "" when kept
    } cases[] = {
        {{NOTE_TYPE_TAP, 0, 384, 0}, ""},
        {{NOTE_TYPE_TAP, kVazadeTimeLimitMs, 384, 0}, ""},
        {{NOTE_TYPE_TAP, -1, 384, 0}, "time -1 ms is outside 0 to 43200000 ms"},
        {{NOTE_TYPE_TAP, kVazadeTimeLimitMs + 1, 384, 0}, "time 43200001 ms is outside 0 to 43200000 ms"},
        {{NOTE_TYPE_TRACE, INT32_MIN, 384, 1}, "time -2147483648 ms is outside 0 to 43200000 ms"},
        {{NOTE_TYPE_COMMAND, -5, 0, 3}, "time -5 ms is outside 0 to 43200000 ms"},
        {{NOTE_TYPE_CURVE, 1000, 0, 0}, ""},
        {{NOTE_TYPE_CURVE, 1000, NOTE_W, 0}, ""},
        {{NOTE_TYPE_CURVE, 1000, -1, 0}, "position -1 is outside 0 to 768"},
        {{NOTE_TYPE_TAP_SPEED, 1000, NOTE_W + 1, 0}, "position 769 is outside 0 to 768"},
        {{NOTE_TYPE_TRACE, 1000, INT32_MAX, 1}, "position 2147483647 is outside 0 to 768"},
        {{NOTE_TYPE_FLICK, 1000, 384, 0}, ""},
        {{NOTE_TYPE_FLICK, 1000, 384, 3}, ""},
        {{NOTE_TYPE_FLICK, 1000, 384, 4}, "flick direction 4 is not 0 to 3"},
        {{NOTE_TYPE_FLICK, 1000, 384, -1}, "flick direction -1 is not 0 to 3"},
        // The play reads no parameter of a tap.
        {{NOTE_TYPE_TAP_SHARP, 1000, 384, 77}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.row));
        std::vector<NoteData> rows = {{NOTE_TYPE_TAP, 500, 384, 0}, c.row, {NOTE_TYPE_TERMINATE, 0, 0, 0}};
        EXPECT_TRUE(gVazadeFindUnplayable(rows.data()).empty());
        const std::vector<VazadeProblem> problems = gVazadeFindOutOfBounds(rows.data());
        engine::LogCapture log;
        const int removed = gVazadeValidate(rows.data());
        if (*c.reason) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].row, 1);
            EXPECT_EQ(problems[0].message, c.reason);
            EXPECT_EQ(removed, 1);
            EXPECT_TRUE(log.contains(c.reason)) << log.text();
        } else {
            EXPECT_TRUE(problems.empty());
            EXPECT_EQ(removed, 0);
            EXPECT_EQ(rows[1], c.row);
        }
    }
}

// The touch regions hold 24 notes at once, each live from 767 ms before its time to 317 ms after;
// a trace holds one region from before its first point to after its last.
TEST(VazadeValidate, KeepsNoMoreNotesAtOnceThanTheTouchRegionsHold) {
    // A trace of 100 points over 9.9 s from 1000 ms, open unless closed.
    auto longTrace = [] {
        std::vector<NoteData> rows;
        for (int i = 0; i < 100; ++i) rows.push_back({NOTE_TYPE_TRACE, 1000 + i * 100, 384, i == 99 ? 1 : 0});
        return rows;
    };
    struct Case {
        const char* name;
        std::vector<NoteData> rows;
        std::vector<int> removed;  // chart rows the check removes
    };
    std::vector<Case> cases;
    cases.push_back({"24 at one time stay", taps(24, 1000, 0), {}});
    cases.push_back({"the 25th at that time goes", taps(25, 1000, 0), {24}});
    {
        std::vector<NoteData> rows = taps(24, 1000, 0);
        rows.push_back({NOTE_TYPE_TAP, 1000 + 767 + 317 + 1, 384, 0});
        cases.push_back({"one after the others' regions are gone stays", rows, {}});
        rows.back().mT -= 1;
        cases.push_back({"one while the last of them is live goes", rows, {24}});
    }
    {
        std::vector<NoteData> rows = taps(30, 1000, 10);
        for (int i = 0; i < 3; ++i) rows.push_back({NOTE_TYPE_COMMAND, 1100, 0, i});
        cases.push_back({"commands hold no region", rows, {24, 25, 26, 27, 28, 29}});
    }
    {
        std::vector<NoteData> rows = longTrace();
        std::vector<NoteData> more = taps(24, 5000, 0);
        rows.insert(rows.end(), more.begin(), more.end());
        cases.push_back({"a trace holds one region all along", rows, {123}});
    }
    {
        // A note that cannot go in goes whole, the trace's rows with it.
        std::vector<NoteData> rows = taps(24, 1000, 0);
        std::vector<NoteData> trace = longTrace();
        rows.insert(rows.end(), trace.begin(), trace.end());
        std::vector<int> all;
        for (int i = 24; i < 124; ++i) all.push_back(i);
        cases.push_back({"a crowded trace goes whole", rows, all});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.rows.push_back({NOTE_TYPE_TERMINATE, 0, 0, 0});
        std::vector<NoteData> expected;
        for (size_t i = 0; i < c.rows.size(); ++i)
            if (std::find(c.removed.begin(), c.removed.end(), int(i)) == c.removed.end()) expected.push_back(c.rows[i]);
        const std::vector<VazadeProblem> crowded = gVazadeFindCrowded(c.rows.data());
        engine::LogCapture log;
        EXPECT_EQ(gVazadeValidate(c.rows.data()), static_cast<int>(c.removed.size()));
        ASSERT_EQ(gVazadeLength(c.rows.data()), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(c.rows[i], expected[i]) << "row " << i;
        EXPECT_TRUE(gVazadeFindCrowded(c.rows.data()).empty());
        if (c.removed.empty()) {
            EXPECT_TRUE(crowded.empty());
            EXPECT_EQ(log.text(), "");
        } else {
            ASSERT_FALSE(crowded.empty());
            EXPECT_EQ(crowded[0].row, c.removed[0]);
            EXPECT_TRUE(log.contains("gVazadeValidate: removed row")) << log.text();
            EXPECT_TRUE(log.contains("more than 24 notes would hold touch regions at")) << log.text();
        }
    }
}

// A note removed right after an open trace would otherwise let the trace read on into the next
// note: the trace is closed where it ended, whatever the type of its last row.
TEST(VazadeValidate, ATraceBeforeARemovedNoteStaysAsItWas) {
    for (int secondPoint : {NOTE_TYPE_TRACE, NOTE_TYPE_TAP}) {
        SCOPED_TRACE(secondPoint);
        std::vector<NoteData> rows = taps(23, 1000, 0);
        // An open trace whose third point goes back in time: the play ends it after two points
        // (any row up to the first parameter is a point of it).
        rows.push_back({NOTE_TYPE_TRACE, 1000, 384, 0});
        rows.push_back({secondPoint, 1100, 384, 0});
        rows.push_back({NOTE_TYPE_TAP, 1050, 384, 0});  // the 25th note at once: it goes
        rows.push_back({NOTE_TYPE_TAP, 9000, 384, 0});
        rows.push_back({NOTE_TYPE_TERMINATE, 0, 0, 0});
        EXPECT_EQ(gVazadeValidate(rows.data()), 1);
        EXPECT_EQ(rows[24], (NoteData{secondPoint, 1100, 384, 1}));
        EXPECT_EQ(rows[25], (NoteData{NOTE_TYPE_TAP, 9000, 384, 0}));
        EXPECT_TRUE(gVazadeFindCrowded(rows.data()).empty());
    }
}

}  // namespace
