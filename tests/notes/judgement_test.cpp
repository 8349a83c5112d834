#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"
#include "Classes/GameBM/Score/Score.h"
#include "notes_test_util.h"

namespace {

// The play clock reads whole milliseconds and frames are 1/60 s apart, so the frames around a
// note at 2 s have the play times 1.966, 1.983, 2.000, 2.016, 2.033, 2.050 ...

// Where a centre-lane note of time noteSec is at play time t, just beside the region's centre
// (which counts as outside).
DCvec aimAt(float noteSec, float t) {
    DCvec p = BMPlayHarness::lineField(384);
    p.x += 2;
    p.y -= (noteSec - t) * GameBm::kSpeedBase;
    return p;
}
DCvec aim() {
    return aimAt(0, 0);
}

struct PressCase {
    float at;  // play time of the frame the press lands in; the note is at 2 s
    EVAL expected;
    bool dropped;
};

class TapWindow : public testing::TestWithParam<PressCase> {};

TEST_P(TapWindow, PressIsJudgedByItsDistanceFromTheNote) {
    const PressCase c = GetParam();
    Play play({{1, 2000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(c.at - 0.1f);
    h.tap(0, c.at, aimAt(2.0f, c.at));
    h.stepUntil(c.at - 0.0175f);  // the frame before
    EXPECT_EQ(h.score()->mJudged, 0);
    h.step();
    ASSERT_NEAR(h.playTime(), c.at, 0.0005f);
    Score* s = h.score();
    ASSERT_EQ(s->mJudged, 1);
    EXPECT_EQ(s->mCount[c.expected], 1);
    const std::vector<BMNoteBase*> live = h.liveNotes();
    if (c.dropped) {
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0]->mState, BMNoteBase::kStateDrop);
        EXPECT_EQ(live[0]->mRegion, nullptr);
    } else {
        EXPECT_TRUE(live.empty());  // a hit removes the note at once
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, TapWindow,
                         testing::Values(PressCase{2.000f, EVAL_PERFECT, false},
                                         PressCase{2.016f, EVAL_PERFECT, false},  // 0.02 late
                                         PressCase{2.033f, EVAL_PERFECT, false},  // two frames
                                         PressCase{1.983f, EVAL_PERFECT, false},
                                         PressCase{1.966f, EVAL_GREAT, false},  // 0.034 early
                                         PressCase{1.950f, EVAL_GREAT, false},  // 0.05 early
                                         PressCase{2.083f, EVAL_GREAT, false},
                                         PressCase{2.116f, EVAL_GOOD, false},
                                         PressCase{2.150f, EVAL_GOOD, false},  // 0.15 late
                                         PressCase{1.816f, EVAL_GOOD, false},
                                         PressCase{2.200f, EVAL_MISS, true},
                                         PressCase{1.750f, EVAL_MISS, true},  // 0.25 early
                                         PressCase{1.333f, EVAL_MISS, true}));

// Presses stamped to the millisecond, most of them between two frames: each is judged at its
// own time, the windows' edges included (perfect to 33.3 ms, great below 100, good below 200).
TEST(TapNote, PressesAreJudgedAtTheirOwnMillisecondByTheWindows) {
    const struct {
        int offsetMs;
        EVAL expected;
    } cases[] = {{0, EVAL_PERFECT},    {33, EVAL_PERFECT}, {34, EVAL_GREAT},   {99, EVAL_GREAT},
                 {100, EVAL_GOOD},     {199, EVAL_GOOD},   {200, EVAL_MISS},   {-33, EVAL_PERFECT},
                 {-34, EVAL_GREAT},    {-99, EVAL_GREAT},  {-100, EVAL_GOOD},  {-199, EVAL_GOOD},
                 {-200, EVAL_MISS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetMs);
        Play play({{1, 2000, 384, 0}});
        BMPlayHarness& h = play.harness;
        const float at = 2.0f + float(c.offsetMs) / 1000;
        h.stepUntil(at - 0.1f);
        h.tap(0, at, aimAt(2.0f, at));
        h.stepUntil(2.4f);
        Score* s = h.score();
        ASSERT_EQ(s->mJudged, 1);
        EXPECT_EQ(s->mCount[c.expected], 1);
        if (c.expected == EVAL_MISS) continue;
        ASSERT_EQ(s->mHits.size(), 1u);
        EXPECT_NEAR(s->mHits[0].errorMs, c.offsetMs, 0.01);
    }
}

TEST(TapNote, UntouchedNoteMissesAfterTwoTenthsTurnsGreyAndLeavesTheField) {
    Play play({{1, 2000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(2.18f);
    ASSERT_EQ(h.liveNotes().size(), 1u);
    BMNoteBase* note = h.liveNotes()[0];
    EXPECT_EQ(h.score()->mJudged, 0);
    EXPECT_NE(note->mRegion, nullptr);
    h.step();  // dt passes 0.2
    EXPECT_EQ(h.score()->mCount[EVAL_MISS], 1);
    EXPECT_EQ(note->mState, BMNoteBase::kStateOver);
    EXPECT_EQ(note->mRegion, nullptr);
    EXPECT_EQ(uint32_t(note->mDraw->mColor), 0xA0A0A0FFu);
    EXPECT_TRUE(note->mJust);
    h.stepUntil(2.9f);
    EXPECT_EQ(h.liveNotes().size(), 1u) << "still on the field";
    h.stepUntil(3.5f);
    EXPECT_TRUE(h.liveNotes().empty());
    EXPECT_EQ(h.score()->mJudged, 1);
}

TEST(CalibrationNote, UntouchedNotePassesAfterTwoTenthsWithNoMissAndKeepsItsColour) {
    Play play({{1, 2000, 384, 0}}, DS_STAGE_CALIBRATION);
    BMPlayHarness& h = play.harness;
    h.stepUntil(2.18f);
    ASSERT_EQ(h.liveNotes().size(), 1u);
    BMNoteBase* note = h.liveNotes()[0];
    ASSERT_NE(note->mRegion, nullptr);
    const uint32_t colour = uint32_t(note->mDraw->mColor);
    h.step();  // dt passes 0.2
    EXPECT_EQ(note->mState, BMNoteBase::kStateOver);
    EXPECT_EQ(note->mRegion, nullptr);
    EXPECT_FALSE(note->mScored);
    EXPECT_EQ(h.score()->mCount[EVAL_MISS], 0);
    EXPECT_EQ(uint32_t(note->mDraw->mColor), colour);
    EXPECT_NE(colour, 0xA0A0A0FFu);
}

TEST(TapNote, RegionExistsOnlyFromThreeQuartersEarlyToTwoTenthsLate) {
    Play play({{1, 2000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(1.23f);
    EXPECT_EQ(h.liveNotes()[0]->mRegion, nullptr);
    h.step();
    EXPECT_NEAR(h.playTime(), 1.25f, 0.0005f);
    EXPECT_NE(h.liveNotes()[0]->mRegion, nullptr);
}

TEST(TapNote, FlippedNoteComesFromBelowUpsideDown) {
    // At the centre line the first note after half a second of rest changes side.
    Play play({{30, 0, 0, 3}, {1, 6000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(3.5f);
    ASSERT_EQ(h.liveNotes().size(), 1u);
    BMNoteBase* note = h.liveNotes()[0];
    EXPECT_TRUE(h.game()->mFlip);
    EXPECT_GT(note->mVel.y, 0);
    EXPECT_FLOAT_EQ(note->mAngle, 3.1415927f);
    EXPECT_FLOAT_EQ(note->mDraw->mAngle, 3.1415927f);
    EXPECT_LT(note->mLocal.y, 0);  // below the line in its frame
}

TEST(TapNote, PauseFreezesNotesAndRegions) {
    Play play({{1, 2000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(1.0f);
    ASSERT_EQ(h.liveNotes()[0]->mRegion, nullptr);
    h.setPaused(true);
    const DCvec before = h.liveNotes()[0]->mField;
    for (int i = 0; i < 120; ++i) h.step();
    EXPECT_FLOAT_EQ(h.playTime(), 1.0f + 0 * before.x) << "the music holds";
    EXPECT_EQ(h.liveNotes()[0]->mRegion, nullptr);
    EXPECT_FLOAT_EQ(h.liveNotes()[0]->mField.y, before.y);
    h.setPaused(false);
    h.stepUntil(2.1f);
    h.setPaused(true);
    for (int i = 0; i < 120; ++i) h.step();
    EXPECT_EQ(h.score()->mJudged, 0) << "a late note is not missed while paused";
    h.setPaused(false);
    h.stepUntil(2.3f);
    EXPECT_EQ(h.score()->mCount[EVAL_MISS], 1);
}

TEST(TapNote, JustFlashHappensOncePerNoteEvenWhenMissed) {
    Play play({{1, 2000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(1.96f);  // 1.966: dt^2 just above 1/900
    BMNoteBase* note = h.liveNotes()[0];
    EXPECT_FALSE(note->mJust);
    h.step();
    EXPECT_TRUE(note->mJust);
    EXPECT_FLOAT_EQ(note->mDraw->mScale, 1.75f);
    EXPECT_EQ(uint32_t(note->mDraw->mColor), 0xFFD0A0FFu);
    note->mDraw->mScale = 1.0f;
    h.stepUntil(2.3f);
    EXPECT_FLOAT_EQ(note->mDraw->mScale, 1.0f) << "no second flash";
}

TEST(FlickNote, WiderWindowMakesTwelveHundredthsLateGreat) {
    Play play({{2, 2000, 384, 1}});
    BMPlayHarness& h = play.harness;
    const float at = 2.0f + 7 * kFrameSec;  // 0.117 s late: good for a tap
    h.stepUntil(1.9f);
    h.touchDown(0, at - kFrameSec, aim());
    DCvec right = aim();
    right.x += 30;
    h.touchMove(0, at, right);
    h.touchUp(0, at + kFrameSec, right);
    h.stepUntil(at + 0.001f);
    EXPECT_EQ(h.score()->mCount[EVAL_GREAT], 1);
}

// A flick is judged at the instant of the move that completes its swipe, which may come frames
// after the touch and between two frames: not at the touch's time, nor at the frame's.
TEST(FlickNote, SwipeIsJudgedAtTheMillisecondOfItsMove) {
    const struct {
        int pressMs, swipeMs;  // from the note's time
        EVAL expected;
    } cases[] = {
        {-5, -2, EVAL_PERFECT},   // both in the frame at 2.000
        {-50, 30, EVAL_PERFECT},  // swiped in the frame at 2.033, 80 ms after the touch
        {-50, 34, EVAL_GREAT},
        {-20, 149, EVAL_GREAT},   // the frame at 2.150 would be good
        {-20, -149, EVAL_GREAT},
        {-20, 150, EVAL_GOOD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressMs << " " << c.swipeMs);
        Play play({{2, 2000, 384, 1}});
        BMPlayHarness& h = play.harness;
        const float pressAt = 2.0f + float(c.pressMs) / 1000, swipeAt = 2.0f + float(c.swipeMs) / 1000;
        const float first = std::min(pressAt, swipeAt - 0.001f);
        h.stepUntil(first - 0.1f);
        h.touchDown(0, first, aimAt(2.0f, first));
        DCvec right = aimAt(2.0f, first);
        right.x += 30;
        h.touchMove(0, swipeAt, right);
        h.touchUp(0, swipeAt + 2 * kFrameSec, right);
        h.stepUntil(2.4f);
        Score* s = h.score();
        ASSERT_EQ(s->mJudged, 1);
        EXPECT_EQ(s->mCount[c.expected], 1);
        ASSERT_EQ(s->mHits.size(), 1u);
        EXPECT_NEAR(s->mHits[0].errorMs, c.swipeMs, 0.01);
    }
}

TEST(FlickNote, WrongWaySwipeIsNotJudgedUntilTheRightOneOrTheRegionExpires) {
    Play play({{2, 2000, 384, 0}, {2, 4000, 384, 0}});
    BMPlayHarness& h = play.harness;
    h.stepUntil(1.9f);
    DCvec down = aim();
    down.y += 30;  // swiped down; the note wants up
    h.touchDown(0, 2.0f, aim());
    h.touchMove(0, 2.0f + kFrameSec, down);
    h.stepUntil(2.1f);
    EXPECT_EQ(h.score()->mJudged, 0);
    EXPECT_TRUE(h.liveNotes()[0]->mPressed);
    DCvec up = down;
    up.y -= 40;
    h.touchMove(0, 2.15f, up);
    h.touchUp(0, 2.2f, up);
    h.stepUntil(2.16f);
    EXPECT_EQ(h.score()->mCount[EVAL_GOOD], 1);

    // The second flick: only wrong swipes, so its region runs out 0.3 s late.
    h.touchDown(1, 4.0f, aim());
    h.touchMove(1, 4.0f + kFrameSec, down);
    h.stepUntil(4.28f);
    EXPECT_EQ(h.score()->mJudged, 1) << h.score()->mCount[0] << h.score()->mCount[1] << h.score()->mCount[2]
                                     << h.score()->mCount[3];
    h.stepUntil(4.32f);
    EXPECT_EQ(h.score()->mCount[EVAL_MISS], 1);
}

TEST(Destruction, NoteRemovedUnjudgedCountsAsMiss) {
    auto play = std::make_unique<Play>(std::vector<Row>{{1, 2000, 384, 0}});
    play->harness.stepUntil(0.5f);
    Score* s = play->harness.score();
    ASSERT_EQ(play->harness.liveNotes().size(), 1u);
    delete play->harness.liveNotes()[0];
    EXPECT_EQ(s->mCount[EVAL_MISS], 1);
    EXPECT_EQ(BMNoteBase::ntFind(0), nullptr);
}

}  // namespace
