/*
 * Plays small charts frame by frame and checks which rows become notes, how a play ends, what a
 * test play saves and how the viewer follows a seek. A test builds a Play from rows of type, time
 * in milliseconds, position and parameter, with a stage number and a fixed bar flag where they
 * matter. It then steps the harness to a play time and reads the live notes, the score and the
 * game. Chart rows are read through gVazadeData(), where the game also writes its changes, so some
 * tests check the rows after the play.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteFlick.h"
#include "Classes/GameBM/Note/bmNoteTrace.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/data/EditData.h"
#include "notes_test_util.h"

namespace {

// Notes appear three seconds ahead of their time: 10 - 3 = 7. The stop at 6.98 s is about one
// frame short of that.
TEST(Creation, NoteAtTenSecondsIsCreatedWhenPlayTimeReachesSeven) {
    Play play({{1, 10000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(6.98f);
    EXPECT_TRUE(h.liveNotes().empty());
    h.stepUntil(7.0f);
    EXPECT_FLOAT_EQ(h.playTime(), 7.0f);
    EXPECT_EQ(h.liveNotes().size(), 1u);
    EXPECT_EQ(h.score()->mCreated, 1);
}

TEST(Creation, RowsDueInOneFrameAreAllCreatedInChartOrder) {
    Play play({{1, 1000, 76, 0}, {2, 1000, 230, 2}, {15, 1005, 384, 0}, {16, 1010, 537, 0}, {1, 5000, 691, 0}});
    BMPlayHarness& h = play.harness;
    h.step();  // play time -1 + 1/60: every row up to 2 s is due
    const std::vector<BMNoteBase*> live = h.liveNotes();
    ASSERT_EQ(live.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(live[i]->mIndex, i);
    // The fifth row, due at 5 s, lies beyond the horizon of about 2.02 s, so mNext waits on it.
    EXPECT_EQ(h.game()->mNext, 4);
}

// Five rows of type 4 make one note, so the tap after them keeps its row index 5 while the score
// counts two notes, not six.
TEST(Creation, TraceConsumesItsRowsAndSchedulingGoesOnAfterThem) {
    Play play({{4, 1000, 384, 0}, {4, 1200, 400, 0}, {4, 1400, 420, 0}, {4, 1600, 440, 0}, {4, 1800, 460, 1},
               {1, 1900, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.step();
    const std::vector<BMNoteBase*> live = h.liveNotes();
    ASSERT_EQ(live.size(), 2u);
    const BMNoteTrace* trace = dynamic_cast<const BMNoteTrace*>(live[0]);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->mCount, 5);
    EXPECT_EQ(live[1]->mIndex, 5);
    EXPECT_EQ(h.score()->mTotal, 2);
    EXPECT_EQ(h.score()->mCreated, 2);
}

// The fourth row, at 1300 ms, is earlier than the third at 1400 ms. The cut writes the end mark,
// parameter 1, into the third row, and the two rows left over form a trace of their own.
TEST(Creation, TraceGoingBackInTimeIsCutAfterItsThirdRow) {
    Play play({{4, 1000, 384, 0}, {4, 1200, 400, 0}, {4, 1400, 420, 0}, {4, 1300, 440, 0}, {4, 1800, 460, 1}});
    BMPlayHarness& h = play.harness;
    h.step();
    const std::vector<BMNoteBase*> live = h.liveNotes();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(dynamic_cast<const BMNoteTrace*>(live[0])->mCount, 3);
    EXPECT_EQ(gVazadeData()[2].mParam, 1);
    EXPECT_EQ(dynamic_cast<const BMNoteTrace*>(live[1])->mCount, 2);
}

// At 60 frames a second three seconds are 180 frames, so the status must still be 0 after 179. The
// 18 further frames give the music 0.3 s to fade.
TEST(EndOfChart, EmptyChartEndsAfterThreeSecondsCleared) {
    Play play({});
    BMPlayHarness& h = play.harness;
    for (int i = 0; i < 179; ++i) h.step();
    EXPECT_EQ(h.endStatus(), 0);
    h.step();
    EXPECT_EQ(h.endStatus(), 1);
    EXPECT_TRUE(h.game()->mFinished);
    for (int i = 0; i < 18; ++i) h.step();
    EXPECT_EQ(DDMusicPlayer::sMU->mState, DDMusicPlayer::kStopped) << "faded out, then stopped";
}

TEST(EndOfChart, CalibrationRepeatsWithCountersFromZero) {
    Play play({{1, 1000, 384, 0}}, 7);
    BMPlayHarness& h = play.harness;
    while (h.score()->mJudged == 0) h.step();  // missed 0.2 s late
    int frames = 0;
    // The miss comes at about 1.2 s, so play time can fall to 1 s or below only through the
    // restart. The cap of 400 frames ends the loop if no restart happens.
    while (h.playTime() > 1.0f && frames < 400) {
        h.step();
        ++frames;
    }
    EXPECT_EQ(frames, 180);
    EXPECT_EQ(h.score()->mJudged, 0);
    EXPECT_EQ(h.score()->mCreated, 0);
    EXPECT_LT(h.playTime(), 0.1f);
    EXPECT_FALSE(h.game()->mFinished);
    h.stepUntil(0.5f);
    EXPECT_EQ(h.score()->mCreated, 1) << "the chart plays again";
}

// The row of type 30 asks for bar position 3 and is due in the first frame. With the fixed bar,
// stage 5 stays at position 0, while stage 2, the tutorial, still obeys the row.
TEST(BaseLine, FixedBarIgnoresCommandsExceptInTheTutorial) {
    struct Case {
        DS_STAGE stage;
        bool fixedBar;
        BLPOS expected;
    };
    for (const Case c : {Case{5, false, 3}, Case{5, true, 0}, Case{2, true, 3}}) {
        Play play({{30, 500, 0, 3}, {1, 9000, 384, 0}}, c.stage, c.fixedBar);
        play.harness.step();
        EXPECT_EQ(BMBaseLine::sThis->blCurrent(), c.expected) << c.stage << " " << c.fixedBar;
    }
}

TEST(GameOver, TwentySecondMissInThePlayStageEndsThePlay) {
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({1, 1000 + i * 100, 384, 0});
    Play play(rows, 5);
    BMPlayHarness& h = play.harness;
    // Note i is due at 1 + 0.1 i seconds and missed 0.2 s later. The 21st note (i = 20) is
    // therefore gone at 3.2 s and the 22nd at 3.3 s, so stopping at 3.21 s falls between them.
    h.stepUntil(1.0f + 20 * 0.1f + 0.21f);  // the 21st miss
    EXPECT_EQ(h.score()->mCount[EVAL_MISS], 21);
    EXPECT_FALSE(h.gameOver());
    h.stepUntil(1.0f + 21 * 0.1f + 0.21f);
    EXPECT_EQ(h.score()->mCount[EVAL_MISS], 22);
    EXPECT_TRUE(h.gameOver());
    EXPECT_LE(h.score()->mGauge, 0.0f);
    EXPECT_TRUE(h.game()->mFinished);
}

// The same 30 misses that would end a play in stage 5 leave the gauge at its floor of 0.001 in
// stage 3. The last miss falls at about 4.1 s, well before the check.
TEST(GameOver, TestPlayGaugeStopsAboveZero) {
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({1, 1000 + i * 100, 384, 0});
    Play play(rows, 3);
    play.harness.stepUntil(5.0f);
    EXPECT_EQ(play.harness.score()->mCount[EVAL_MISS], 30);
    EXPECT_FLOAT_EQ(play.harness.score()->mGauge, 0.001f);
    EXPECT_FALSE(play.harness.gameOver());
}

TEST(Curve, CloseCurvesShareTheSideOffsetAndFarOnesDrawANewOne) {
    Play play({{15, 1000, 0, 0}, {15, 1200, 768, 0}, {15, 2000, 0, 0}});
    BMPlayHarness& h = play.harness;
    h.step();
    const std::vector<BMNoteBase*> live = h.liveNotes();
    ASSERT_EQ(live.size(), 3u);
    const float* table = BMNoteCurve::offsetTable();
    // Sideways distance from the curve's start mP0 to mP1, the point where it meets the line at
    // its time.
    auto offsetOf = [](const BMNoteBase* n) {
        const BMNoteCurve* c = static_cast<const BMNoteCurve*>(n);
        return c->mP0.x - c->mP1.x;
    };
    // First curve: no step from a previous row, the offset stays 0.
    EXPECT_FLOAT_EQ(offsetOf(live[0]), 0.0f);
    // Second: 768 positions away but only 200 ms later: still shares the first one's offset.
    EXPECT_FLOAT_EQ(static_cast<const BMNoteCurve*>(live[1])->mP0.x,
                    std::clamp(live[1]->mBase.x + 0.0f, -160.0f, 160.0f));
    // Third: 768 positions and 800 ms: a table offset.
    const float chosen = BMNoteCurve::mRandomOffsetX;
    // mRandomOffsetX is shared by the curves and holds the latest draw. Which entry was drawn is
    // not fixed, so each of the four is accepted.
    EXPECT_TRUE(chosen == table[0] || chosen == table[1] || chosen == table[2] || chosen == table[3]);
    const BMNoteCurve* third = static_cast<const BMNoteCurve*>(live[2]);
    EXPECT_FLOAT_EQ(third->mP0.x, std::clamp(third->mP1.x + chosen, -160.0f, 160.0f));
    EXPECT_FLOAT_EQ(third->mP2.x, third->mP0.x);
    // The end point mirrors the start across the line: same x, opposite y.
    EXPECT_FLOAT_EQ(third->mP2.y, -third->mP0.y);
    // On the line at its time.
    h.stepUntil(2.0f);
    EXPECT_NEAR(third->mLocal.x, third->mP1.x, 0.5f);
    EXPECT_NEAR(third->mLocal.y, 0.0f, 0.5f);
}

// From 1 to 4 adjustments the weight is 1 / (n + 2), so later test plays move the notes less. A
// count of 0 is treated like 1, and 5 stays at the 1/6 reached at 4.
TEST(Adjust, WeightFollowsTheAdjustmentCount) {
    const float expected[] = {1 / 3.0f, 1 / 3.0f, 1 / 4.0f, 1 / 5.0f, 1 / 6.0f, 1 / 6.0f};
    for (int n = 0; n < 6; ++n) EXPECT_FLOAT_EQ(GameBm::bmAdjustWeight(n), expected[n]) << n;
}

// Gives each test an empty writable folder of its own for the saved chart. The process id in the
// name keeps test runs going on at the same time apart.
class AdjustSave : public testing::Test {
  protected:
    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() / ("qm_notes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mDir);
        setenv("QUILMORA_WRITABLE_DIR", mDir.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }
    std::filesystem::path mDir;
};

TEST_F(AdjustSave, CleanTestPlayWritesBlendedTimesAndCountsTheAdjustment) {
    std::string saved;
    {
        Play play({{1, 2000, 384, 0}, {1, 3000, 384, 0}}, 3);
        BMPlayHarness& h = play.harness;
        h.step();  // the base line places itself in its first frame
        DCvec at = BMPlayHarness::lineField(384);
        at.x += 2;
        h.tap(0, 2.05f, at);
        h.tap(0, 3.016f, at);
        h.stepUntil(7.0f);
        ASSERT_EQ(h.endStatus(), 1);
        EXPECT_EQ(h.score()->mCount[EVAL_MISS], 0);
        const NoteData* rows = gVazadeData();
        // Row 2 closes the chart after the two taps, and its parameter counts the adjustments made
        // so far.
        EXPECT_EQ(rows[2].mParam, 1);
        // A third of the way towards the hit times.
        EXPECT_EQ(rows[0].mT, 2016);
        // The hits were 50 ms and 16 ms late: 2000 + 50 / 3 = 2016.67 and 3000 + 16 / 3 = 3005.33,
        // both stored without the fraction.
        EXPECT_EQ(rows[1].mT, 3005);
        saved = EditData::getVazade();
        EXPECT_EQ(saved, gVazadeEncode(rows));
    }
    Play again(std::vector<Row>{}, 3);
    gVazadeDecode(saved);
    EXPECT_EQ(GameBm::bmAdjustWeight(gVazadeData()[gVazadeLength(gVazadeData()) - 1].paramLow()), 1 / 3.0f);
}

// Nothing is tapped, so both notes are missed. The play still ends with status 1, which shows that
// the misses, not an unfinished play, keep the chart from being saved.
TEST_F(AdjustSave, TestPlayWithAMissLeavesTheChart) {
    EditData::setVazade("untouched");
    Play play({{1, 2000, 384, 0}, {1, 3000, 384, 0}}, 3);
    BMPlayHarness& h = play.harness;
    h.stepUntil(7.0f);
    ASSERT_EQ(h.endStatus(), 1);
    EXPECT_EQ(gVazadeData()[2].mParam, 0);
    EXPECT_EQ(EditData::getVazade(), "untouched");
}

TEST(Viewer, SeekingBackDeletesFarNotesAndRecreatesNearOnes) {
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({1, i * 1000, 384, 0});
    Play play(rows, 4);
    BMPlayHarness& h = play.harness;
    DDMusicPlayer::sMU->muSeek(20.0f);
    h.step();
    // Row i is due at i seconds, so the indices read as times. They are sorted to make the
    // comparison independent of the order of the live notes.
    auto indices = [&] {
        std::vector<int> out;
        for (BMNoteBase* n : h.liveNotes()) out.push_back(n->mIndex);
        std::sort(out.begin(), out.end());
        return out;
    };
    // The viewer keeps notes up to three seconds either side of the play time, both ends included:
    // 20 - 3 = 17 to 20 + 3 = 23.
    EXPECT_EQ(indices(), (std::vector<int>{17, 18, 19, 20, 21, 22, 23}));
    EXPECT_EQ(h.score()->mJudged, 0);
    for (BMNoteBase* n : h.liveNotes()) EXPECT_EQ(n->mRegion, nullptr);
    DDMusicPlayer::sMU->muSeek(10.0f);
    h.step();
    EXPECT_EQ(indices(), (std::vector<int>{7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(h.score()->mJudged, 0) << "the viewer never scores";
}

}  // namespace
