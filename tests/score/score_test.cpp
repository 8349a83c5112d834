/*
 * Checks the score keeper by feeding it judgements and reading its public fields back. Tests that
 * need a play build a Keeper, which loads a generated chart into BMPlayHarness. A direct
 * scAddScore call updates points, combo, fever level and gauge at once, while the full-gauge
 * counter and the positions of the drawn multiplier move on harness steps. The full-play table
 * lets autoplay judge the notes instead, then closes the play with scSetResult before it reads
 * points, bonus and rank.
 */
#include <gtest/gtest.h>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/Score/ScoreDraw.h"
#include "support/PlayHarness.h"
#include "engine/core/Log.h"

namespace {

std::string taps(int n) {
    std::string text;
    // The second field is the time in milliseconds. For n = 10 the notes run from 2000 to 3800 and
    // the closing line falls at 4000, one interval after the last note.
    for (int i = 0; i < n; ++i) text += "1 " + std::to_string(2000 + i * 200) + " 384 0\n";
    return text + "0 " + std::to_string(2000 + n * 200) + " 0 0\n";
}

// A play stage with the score keeper of an n-note chart and no notes running: the tests judge by
// hand.
struct Keeper {
    explicit Keeper(int notes, DS_STAGE stage = 5, bool fixedBar = false)
        : harness(taps(notes), options(stage, fixedBar)) {}
    static BMPlayHarness::Options options(DS_STAGE stage, bool fixedBar) {
        BMPlayHarness::Options o;
        o.stage = stage;
        o.fixedBar = fixedBar;
        return o;
    }
    Score& score() { return *harness.score(); }
    // Declared before the harness, so it is built first and destroyed last, and spans the whole
    // life of the play.
    engine::LogCapture log;
    BMPlayHarness harness;
};

TEST(Fever, LevelsAndPointsFollowTheCombo) {
    // Pairs the values on both sides of each threshold: level 1 starts at a combo of 3, level 2 at
    // 6, level 3 at 12, level 4 at 25 and level 5 at 50. The 500 shows that no further level
    // follows.
    const int combos[] = {0, 1, 2, 3, 5, 6, 11, 12, 24, 25, 49, 50, 500};
    const int levels[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (size_t i = 0; i < std::size(combos); ++i) EXPECT_EQ(Score::scFeverLevel(combos[i]), levels[i]) << combos[i];

    Keeper k(10);
    Score& s = k.score();
    s.scAddScore(EVAL_PERFECT);
    s.scAddScore(EVAL_PERFECT);
    EXPECT_EQ(s.mPoints, 30);
    s.scAddScore(EVAL_PERFECT);  // the third hit is the first at level 1
    // The hit raises the combo before it is valued, so the third perfect already earns 15 * 1.2 =
    // 18.
    EXPECT_EQ(s.mPoints, 48);
    EXPECT_EQ(s.mFever, 1);
    // A good earns 5 * 1.2 = 6 here and carries the combo on to 4, the maximum checked below.
    s.scAddScore(EVAL_GOOD);
    EXPECT_EQ(s.mPoints, 54);
    s.scAddScore(EVAL_MISS);
    EXPECT_EQ(s.mCombo, 0);
    EXPECT_EQ(s.mFever, 0);
    EXPECT_EQ(s.mMaxCombo, 4);
    // The miss took combo and level back to 0 but left the points alone, so this perfect is worth
    // a plain 15 again.
    s.scAddScore(EVAL_PERFECT);
    EXPECT_EQ(s.mPoints, 69);
    EXPECT_EQ(s.mJudged, 6);
    EXPECT_EQ(s.mCount[EVAL_PERFECT], 4);
}

TEST(Gauge, FillsOnlyWithAComboOfFive) {
    Keeper k(40);
    Score& s = k.score();
    for (int i = 0; i < 17; ++i) s.scAddScore(EVAL_PERFECT);
    EXPECT_LT(s.mGauge, 1.0f);
    s.scAddScore(EVAL_PERFECT);  // the 18th
    EXPECT_EQ(s.mGauge, 1.0f);
    // The first step that sees a full gauge sets mFullFrames to 0 and the second to 1. Once the
    // gauge drops below full, the next step puts it back to -1.
    k.harness.step();
    k.harness.step();
    EXPECT_EQ(s.mFullFrames, 1);

    s.mGauge = 0.995f;
    k.harness.step();
    EXPECT_EQ(s.mFullFrames, -1);
    // The miss also breaks the combo of 18. Without that, the very next hit could fill the gauge
    // and the four hits below would prove nothing.
    s.scAddScore(EVAL_MISS);
    EXPECT_FLOAT_EQ(s.mGauge, 0.995f - Score::kGaugeMiss);
    s.mGauge = 0.995f;
    // Four hits bring the combo to 4 and the gauge only to 0.999; the fifth completes the combo of
    // five and fills it.
    for (int i = 0; i < 4; ++i) s.scAddScore(EVAL_PERFECT);
    EXPECT_FLOAT_EQ(s.mGauge, 0.999f);
    s.scAddScore(EVAL_PERFECT);
    EXPECT_EQ(s.mGauge, 1.0f);
    k.harness.step();
    EXPECT_EQ(s.mFullFrames, 0);
}

TEST(Gauge, FloorDependsOnTheStage) {
    for (DS_STAGE stage : {2, 3, 5, 7}) {
        Keeper k(1, stage);
        Score& s = k.score();
        // Thirty misses cost 30 * 0.0347 = 1.041, more than the 0.75 the gauge starts with, so it
        // ends on its floor.
        for (int i = 0; i < 30; ++i) s.scAddScore(EVAL_MISS);
        EXPECT_FLOAT_EQ(s.mGauge, stage == 5 ? 0.0f : 0.001f) << stage;
    }
    Keeper k(1, 5);
    for (int i = 0; i < 21; ++i) k.score().scAddScore(EVAL_MISS);
    EXPECT_GT(k.score().mGauge, 0.0f) << "0.75 / 0.0347 = 21.6";
    k.score().scAddScore(EVAL_MISS);
    EXPECT_LE(k.score().mGauge, 0.0f);
}

// The points are the hits plus 4 a note and, without the fixed bar, a fifth on top, rounded down.
// Ten notes give 2 * 15 + 3 * 18 + 5 * 21 = 189, plus 40 makes 229 with the fixed bar; 229 * 1.2 =
// 274.8 gives 274 without it.
struct BestCase {
    int notes;
    bool fixedBar;
    int points;
};

class BestResult : public testing::TestWithParam<BestCase> {};

TEST_P(BestResult, AllPerfectPlay) {
    const BestCase c = GetParam();
    Keeper k(c.notes, 5, c.fixedBar);
    k.harness.setAutoplay(true);
    // Half a second past the chart's closing line, so the last note has been judged too.
    k.harness.stepUntil(2.0f + float(c.notes) * 0.2f + 0.5f);
    Score& s = k.score();
    ASSERT_EQ(s.mCount[EVAL_PERFECT], c.notes);
    // Leaves both drawers null, so a reference to one must not be used after this call.
    s.scSetResult();
    EXPECT_EQ(s.mPoints, c.points);
    EXPECT_EQ(s.mBonus, 4 * c.notes);
    EXPECT_EQ(s.mDrawPlay, nullptr);
    EXPECT_EQ(s.mDrawCombo, nullptr);
    EXPECT_EQ(s.scGetScores(1).getRank(), RANK_L);
}

INSTANTIATE_TEST_SUITE_P(Table, BestResult,
                         testing::Values(BestCase{1, false, 22}, BestCase{10, false, 274}, BestCase{50, false, 1712},
                                         BestCase{100, false, 3752}, BestCase{1, true, 19}, BestCase{10, true, 229},
                                         BestCase{50, true, 1427}, BestCase{100, true, 3127}));

TEST(Result, AnyMissCancelsTheFullComboBonus) {
    Keeper k(3);
    Score& s = k.score();
    // Set by hand, because this test never steps the harness and judges its three notes directly.
    s.mCreated = 3;
    s.scAddScore(EVAL_PERFECT);
    s.scAddScore(EVAL_MISS);
    s.scAddScore(EVAL_PERFECT);
    s.scSetResult();
    EXPECT_EQ(s.mBonus, 0);
    EXPECT_EQ(s.mPoints, 36);  // 30 + 6
    const Scores r = s.scGetScores(2);
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.cleared);
    EXPECT_EQ(r.miss, 1);
    EXPECT_EQ(r.maxCombo, 1);
}

TEST(Rank, RatioMissesAndTheTopRank) {
    struct Case {
        int total, miss, good, great, perfect;
        RANK rank;
        const char* text;
    };
    // Without misses the share of great and perfect decides: 0.4 gives E, 0.5 D, 0.7 C, 0.8 B,
    // 0.87 A and 0.935 S. Misses cost rank: 0.9 with one miss is only B. L takes no miss, no good
    // and half the notes perfect, so 4 perfects of 10 stay at S. A total of 0 must give E.
    const Case cases[] = {
        {0, 0, 0, 0, 0, RANK_E, "E"},       {10, 0, 6, 4, 0, RANK_E, "E"},  {10, 0, 5, 5, 0, RANK_D, "D"},
        {10, 0, 3, 7, 0, RANK_C, "C"},      {10, 0, 2, 8, 0, RANK_B, "B"},  {100, 0, 13, 87, 0, RANK_A, "A"},
        {1000, 0, 65, 935, 0, RANK_S, "S"}, {10, 0, 0, 5, 5, RANK_L, "L"},  {10, 0, 0, 6, 4, RANK_S, "S"},
        {10, 1, 0, 4, 5, RANK_B, "B"},      {10, 1, 0, 5, 5, RANK_S, "S"},  {10, 5, 0, 5, 0, RANK_E, "E"},
    };
    for (const Case& c : cases) {
        Scores s;
        s.total = c.total;
        s.miss = c.miss;
        s.good = c.good;
        s.great = c.great;
        s.perfect = c.perfect;
        EXPECT_EQ(s.getRank(), c.rank) << c.total << " " << c.great << " " << c.perfect << " " << c.miss;
        EXPECT_EQ(s.getRankString(), c.text);
    }
    EXPECT_EQ(Scores::getRankString(RANK_NONE), "N");
}

TEST(Display, JudgementShowsLargeThenFadesAndFeverChangeFlashesTheMultiplier) {
    Keeper k(10);
    Score& s = k.score();
    ScoreDrawPlay& d = *s.mDrawPlay;
    s.scAddScore(EVAL_GREAT);
    EXPECT_EQ(d.mEvalTimer, 60);
    EXPECT_FLOAT_EQ(d.mEvalScale, 1.5f);
    EXPECT_EQ(d.mFeverFlash, 0);
    s.scAddScore(EVAL_GREAT);
    s.scAddScore(EVAL_GREAT);  // level 1
    EXPECT_EQ(d.mFeverFlash, 120);
    // Uses up the 60 frames of the judgement, while the flash still has half of its 120 left and
    // holds the multiplier at (160, 112).
    for (int i = 0; i < 60; ++i) k.harness.step();
    EXPECT_EQ(d.mEvalTimer, 0);
    EXPECT_NEAR(d.mEvalScale, 1.0f, 0.001f);
    EXPECT_NEAR(d.mMultX, 160.0f, 0.01f);
    EXPECT_NEAR(d.mMultY, 112.0f, 0.01f);
    // Now 160 steps in all, past the end of the flash, so the multiplier is back at its resting
    // place.
    for (int i = 0; i < 100; ++i) k.harness.step();
    EXPECT_NEAR(d.mMultX, 262.4f, 0.01f);
}

// While the stage is paused the multiplier rests in the header, clear of the pause panel, even in
// the middle of its level-change flash.
TEST(Display, PausedMultiplierRestsInTheHeader) {
    Keeper k(10);
    Score& s = k.score();
    ScoreDrawPlay& d = *s.mDrawPlay;
    for (int i = 0; i < 3; ++i) s.scAddScore(EVAL_GREAT);  // level 1: the flash starts
    ASSERT_EQ(d.mFeverFlash, 120);
    ASSERT_TRUE(DDStroke::dsmThis);
    DDStroke::dsmThis->mPause = true;
    // Fewer steps than the 120 of the flash, so it cannot have run out, yet enough for the
    // multiplier to reach the header.
    for (int i = 0; i < 40; ++i) k.harness.step();
    EXPECT_GT(d.mFeverFlash, 0);
    EXPECT_NEAR(d.mMultX, 262.4f, 0.01f);
    EXPECT_NEAR(d.mMultY, 72.0f, 0.01f);
    EXPECT_NEAR(d.mMultScale, 1.0f, 0.001f);
    DDStroke::dsmThis->mPause = false;
    for (int i = 0; i < 30; ++i) k.harness.step();
    EXPECT_NEAR(d.mMultX, 160.0f, 0.1f) << "the rest of the flash shows after the pause";
}

TEST(Display, ComboFontsAndRemainingTime) {
    EXPECT_EQ(ScoreDrawCombo::fontOf(19), 1);
    EXPECT_EQ(ScoreDrawCombo::fontOf(20), 2);
    EXPECT_EQ(ScoreDrawCombo::fontOf(50), 3);
    EXPECT_EQ(ScoreDrawCombo::fontOf(100), 4);
    char text[16];
    // 125.5 - 3.0 leaves 122.5 seconds, shown as 02:02 with the fraction dropped. A time past the
    // end shows zero, not a negative value.
    ScoreDrawPlay::formatRemaining(125.5f, 3.0f, text, sizeof(text));
    EXPECT_STREQ(text, ";02:02");
    ScoreDrawPlay::formatRemaining(10.0f, 12.0f, text, sizeof(text));
    EXPECT_STREQ(text, ";00:00");
    EXPECT_FLOAT_EQ(ScoreDrawPlay::timerFraction(10.0f, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(ScoreDrawPlay::timerFraction(10.0f, -1.0f), 0.0f);
}

TEST(Display, ByStage) {
    {
        // The block destroys this play before the next one is built, so the two stages never exist
        // side by side.
        Keeper k(1, 4);
        EXPECT_NE(dynamic_cast<ScoreDrawViewer*>(k.score().mDrawPlay), nullptr);
        EXPECT_EQ(k.score().mDrawCombo, nullptr);
    }
    {
        Keeper k(1, 7);
        EXPECT_NE(dynamic_cast<ScoreDrawCalib*>(k.score().mDrawPlay), nullptr);
        k.score().scAddScore(EVAL_MISS);
        EXPECT_EQ(k.score().mDrawPlay->mEvalTimer, 0) << "calibration hides misses";
    }
}

}  // namespace
