/*
 * Checks how gVazadeFixRef rewrites the global chart table in place: trace references give way to
 * the points they hold, and rows too close to an already kept row disappear. Each test loads the
 * table, makes one call and reads the same table back, so loading has to come first. The returned
 * number includes the terminating row, which is why the expectations add one to the rows kept.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "chart_test_util.h"
#include "engine/core/Log.h"

namespace {

// Puts rows and a terminating row into the chart table.
void loadTable(const std::vector<NoteData>& rows) {
    // The table needs room for one row more than the vector holds, since the loop checks no size
    // and the terminator goes right behind the last row.
    NoteData* table = gVazadeData();
    for (size_t i = 0; i < rows.size(); ++i) table[i] = rows[i];
    table[rows.size()] = NoteData{};
}

std::vector<NoteData> tableRows() {
    // gVazadeLength counts the terminating row, so one is taken off to leave it out of the copy.
    const NoteData* table = gVazadeData();
    return std::vector<NoteData>(table, table + gVazadeLength(table) - 1);
}

// A trace array as the editor keeps it: points with the last one marked.
NoteData* traceArray(const std::vector<NoteData>& points) {
    // Nothing is written behind the given points, so a nonzero mParam in the last one is what
    // tells where the trace ends.
    NoteData* array = gVazadeNewTraceRef();
    for (size_t i = 0; i < points.size(); ++i) array[i] = points[i];
    return array;
}

NoteData refRow(NoteData* array) {
    // Time and position come from the first point, so the array must be filled before this is
    // called.
    NoteData row{NOTE_TYPE_TRACE_REF, array[0].mT, array[0].mP, 0};
    row.setTraceRef(array);
    return row;
}

struct NearCase {
    const char* name;
    std::vector<NoteData> rows;
    std::vector<NoteData> kept;
};

// GoogleTest finds this through the namespace of NearCase and prints the case name in failures
// instead of raw bytes.
void PrintTo(const NearCase& c, std::ostream* os) {
    *os << c.name;
}

class FixRefNearDuplicates : public ::testing::TestWithParam<NearCase> {};

TEST_P(FixRefNearDuplicates, DropsRowsTooCloseToAKeptRow) {
    const NearCase& c = GetParam();
    loadTable(c.rows);
    EXPECT_EQ(gVazadeFixRef(), static_cast<int>(c.kept.size()) + 1);
    EXPECT_EQ(tableRows(), c.kept);
    // Without a terminator right behind the kept rows, leftovers of the longer input would still
    // count as chart rows.
    EXPECT_EQ(gVazadeData()[c.kept.size()], NoteData{});
}

const NoteData kA{NOTE_TYPE_TAP, 1000, 384, 0};

// A row drops only when it is both under 100 ms and under 76 units from a kept one. Against kA,
// 1099 ms at 309 is 99 ms and 75 units away and goes, while 460 is 76 units away and stays.
INSTANTIATE_TEST_SUITE_P(
    Rule, FixRefNearDuplicates,
    ::testing::Values(
        NearCase{"CloseInTimeAndPlace", {kA, {1, 1050, 400, 0}}, {kA}},
        NearCase{"SeventySixUnitsApartAreKept", {kA, {1, 1050, 460, 0}}, {kA, {1, 1050, 460, 0}}},
        NearCase{"SeventyFiveUnitsApartAreDropped", {kA, {1, 1099, 309, 0}}, {kA}},
        NearCase{"HundredMillisecondsApartAreKept", {kA, {1, 1100, 384, 0}}, {kA, {1, 1100, 384, 0}}},
        NearCase{"TypesDoNotMatter", {kA, {NOTE_TYPE_FLICK, 1020, 384, 2}}, {kA}},
        // A dropped row is not compared against: the third row is 60 ms from the dropped one only.
        NearCase{
            "ComparedWithKeptRowsOnly", {kA, {1, 1060, 384, 0}, {1, 1120, 384, 0}}, {kA, {1, 1120, 384, 0}}},
        NearCase{
            "EarlierNearRowAlsoCounts", {kA, {1, 1200, 700, 0}, {1, 1090, 384, 0}}, {kA, {1, 1200, 700, 0}}},
        // The backward scan stops at a row more than 4.5 s earlier, so a near row beyond it is missed.
        NearCase{"ScanStopsBeyondFourAndAHalfSeconds",
                 {{1, 6000, 384, 0}, {1, 1000, 0, 0}, {1, 6050, 384, 0}},
                 {{1, 6000, 384, 0}, {1, 1000, 0, 0}, {1, 6050, 384, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tap at 2010 goes because it is 10 ms and 5 units from the first trace point, yet the trace's
// own points, 30 ms and 10 units apart, stay. The point at 9999 lies behind the end row and is not
// copied. Seven is six rows and the terminator.
TEST(FixRef, ExpandsTraceReferencesWithoutDroppingTheirPoints) {
    NoteData* first = traceArray({{4, 2000, 230, 0}, {4, 2030, 240, 0}, {4, 2060, 250, 1}, {4, 9999, 9, 0}});
    NoteData* single = traceArray({{4, 4000, 384, 5}});
    loadTable({kA, refRow(first), {1, 2010, 235, 0}, refRow(single), {NOTE_TYPE_COMMAND, 5000, 0, 3}});
    EXPECT_EQ(gVazadeFixRef(), 7);
    EXPECT_EQ(tableRows(), (std::vector<NoteData>{kA,
                                                  {4, 2000, 230, 0},
                                                  {4, 2030, 240, 0},
                                                  {4, 2060, 250, 1},
                                                  {4, 4000, 384, 5},
                                                  {NOTE_TYPE_COMMAND, 5000, 0, 3}}));
}

TEST(FixRef, TraceWithoutEndRowStopsAtItsArraySize) {
    std::vector<NoteData> points;
    for (int i = 0; i < kVazadeTracePointMax; ++i) points.push_back({4, 1000 + i * 10, 384, 0});
    // No point is marked as the end, so the last one that fits must come out with mParam 1. The
    // two extra rows are the tap and the terminator.
    loadTable({refRow(traceArray(points)), {1, 9000, 384, 0}});
    engine::LogCapture log;
    EXPECT_EQ(gVazadeFixRef(), kVazadeTracePointMax + 2);
    const NoteData* table = gVazadeData();
    EXPECT_EQ(table[kVazadeTracePointMax - 1].mParam, 1);
    EXPECT_EQ(table[kVazadeTracePointMax], (NoteData{1, 9000, 384, 0}));
    EXPECT_TRUE(log.contains("no end row"));
}

// Rows 100 ms apart are never near-duplicates, so every row up to the bound is written.
std::vector<NoteData> spacedTaps(int n) {
    return taps(n, 0, 100);
}

TEST(FixRef, StopsAtTheOutputBound) {
    loadTable(spacedTaps(kVazadeFixRefMaxRows + 50));
    testing::internal::CaptureStdout();
    EXPECT_EQ(gVazadeFixRef(), kVazadeFixRefMaxRows + 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "指譜でかすぎ バッファオーバー\n");
    EXPECT_EQ(gVazadeData()[kVazadeFixRefMaxRows], NoteData{});
}

// The bound is checked inside a trace too, and the cut trace keeps an end row.
TEST(FixRef, StopsAtTheOutputBoundInsideATrace) {
    // Ten places are left below the bound, so of the thirty points only those from t0 to t0 + 90
    // fit. The tenth went in with mParam 0 and must come out with 1.
    std::vector<NoteData> rows = spacedTaps(kVazadeFixRefMaxRows - 10);
    std::vector<NoteData> points;
    const int t0 = rows.back().mT + 100;
    for (int i = 0; i < 30; ++i) points.push_back({4, t0 + i * 10, 384, i == 29 ? 1 : 0});
    rows.push_back(refRow(traceArray(points)));
    rows.push_back({1, t0 + 1000, 384, 0});
    loadTable(rows);
    testing::internal::CaptureStdout();
    EXPECT_EQ(gVazadeFixRef(), kVazadeFixRefMaxRows + 1);
    testing::internal::GetCapturedStdout();
    const NoteData* table = gVazadeData();
    EXPECT_EQ(table[kVazadeFixRefMaxRows - 1], (NoteData{4, t0 + 90, 384, 1}));
    EXPECT_EQ(table[kVazadeFixRefMaxRows], NoteData{});
}

TEST(FixRefDeathTest, TraceReferenceWithoutArrayIsABrokenInvariant) {
    // The block runs in a child process, so neither the abort nor the changed table reaches the
    // other tests. The second row never gets setTraceRef.
    EXPECT_DEATH(
        {
            loadTable({kA, {NOTE_TYPE_TRACE_REF, 2000, 384, 0}});
            gVazadeFixRef();
        },
        "abort_message = trace ref 1");
}

}  // namespace
