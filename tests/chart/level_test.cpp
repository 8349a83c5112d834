/*
 * Checks the density of a chart in counted notes per second, the level from 6 to 80 derived from
 * it, and the starting state and lifetime of a VazadeData record. Small builders make the rows,
 * and a table of cases pairs each chart with its ratio and level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "chart_test_util.h"

namespace {

// n taps evenly spread so that the last one is at lastMs.
std::vector<NoteData> tapsEndingAt(int n, int lastMs) {
    // Counting from 1 puts the last tap exactly at lastMs and the first at lastMs / n. The product
    // is taken in 64 bits so that large charts cannot overflow an int.
    std::vector<NoteData> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({NOTE_TYPE_TAP, static_cast<int>(int64_t(lastMs) * i / n), 384, 0});
    rows.push_back({});
    return rows;
}

// The flag marks the last trace point as the end row; it does not add the terminating row, which
// the function withEnd does. With the flag set, from must not exceed to, or back() would be called
// on an empty vector.
std::vector<NoteData> traceRows(int from, int to, int step, bool withEnd) {
    std::vector<NoteData> rows;
    for (int t = from; t <= to; t += step) rows.push_back({NOTE_TYPE_TRACE, t, 384, 0});
    if (withEnd) rows.back().mParam = 1;
    return rows;
}

struct LevelCase {
    const char* name;
    std::vector<NoteData> rows;
    float ratio;
    int level;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class Difficulty : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Difficulty, RatioAndLevel) {
    const LevelCase& c = GetParam();
    // Infinity needs its own check, since the difference of two infinities is NaN and EXPECT_NEAR
    // would fail.
    if (std::isinf(c.ratio)) {
        EXPECT_TRUE(std::isinf(gVazadeLevelRatio(c.rows.data())));
    } else {
        EXPECT_NEAR(gVazadeLevelRatio(c.rows.data()), c.ratio, 1e-4);
    }
    EXPECT_EQ(gVazadeLevel(c.rows.data()), c.level);
}

std::vector<NoteData> withEnd(std::vector<NoteData> rows) {
    rows.push_back({});
    return rows;
}

std::vector<NoteData> concat(std::vector<NoteData> a, const std::vector<NoteData>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The ratio divides by the time of the last row. The trace from 1000 to 3000 ms counts 5, giving 5
// / 3; the one without an end row spans 1400 ms and counts 3, and with the tap that is 4 in 4
// seconds. One tap at time 0 divides by zero and gets the top level.
std::vector<LevelCase> levelCases() {
    return {
        {"ThreeHundredTapsInTwoMinutes", tapsEndingAt(300, 120000), 2.5f, 23},
        {"SeventyTwoTapsInTwoMinutes", tapsEndingAt(72, 120000), 0.6f, 6},
        {"SixtyTapsInTwoMinutes", tapsEndingAt(60, 120000), 0.5f, 6},
        {"OneTraceCountsPerStartedHalfSecond", withEnd(traceRows(1000, 3000, 200, true)), 5.0f / 3.0f, 15},
        // Without an end row the trace ends at its last trace row; the tap after it counts one.
        {"TraceWithoutEndRow", withEnd(concat(traceRows(1000, 2400, 200, false), {{1, 4000, 384, 0}})), 1.0f,
         9},
        {"CommandsCountToo", withEnd({{1, 500, 384, 0}, {NOTE_TYPE_COMMAND, 1000, 0, 3}}), 2.0f, 18},
        {"EmptyChart", {{}}, 0.0f, 6},
        {"EverythingAtTimeZero", withEnd({{1, 0, 384, 0}}), INFINITY, 80},
        {"VeryDenseIsCapped", tapsEndingAt(2000, 10000), 200.0f, 80},
    };
}

INSTANTIATE_TEST_SUITE_P(Charts, Difficulty, ::testing::ValuesIn(levelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Difficulty, DensityJustBelowThreshold) {
    // 8.6 notes per second is the first density of level 80.
    EXPECT_EQ(gVazadeLevel(tapsEndingAt(86, 10000).data()), 80);
    // 85 taps in 10 seconds are 8.5 a second, one level short of the cap.
    EXPECT_EQ(gVazadeLevel(tapsEndingAt(85, 10000).data()), 79);
}

TEST(VazadeDataRecord, StartsEmptyAndIsAutoreleased) {
    VazadeData* record = VazadeData::create();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(record));
    // The one reference belongs to the pool.
    EXPECT_EQ(record->getReferenceCount(), 1u);
    EXPECT_EQ(record->video_id, "");
    EXPECT_EQ(record->vazade_data, "");
    EXPECT_EQ(record->vazade_level, 0);
    EXPECT_EQ(record->my_evaluation_point, 0);
    record->youtube_title = "song";
    std::string title = record->getSongTitle();
    title += "!";
    EXPECT_EQ(record->youtube_title, "song");
    // A holder that retains the record keeps it alive after the pool lets go.
    engine::RefPtr<VazadeData> held(record);
    // The drain must come after held has taken its reference; otherwise the pool would release the
    // last one and destroy the record.
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

}  // namespace
