// The calibration stage on the headless backend: a player who is late or early by a steady amount
// on the music clock gets that amount measured and kept as the timing offset, and the next play
// judges them on time with it.
#include <cmath>
#include <numeric>
#include <vector>

#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/Game/Menu/menuView.h"
#include "Classes/GameBM/CalibUI.h"
#include "Classes/GameBM/Note/bmNoteCalib.h"
#include "Classes/GameBM/Stage/S96Calibration.h"
#include "stages/StageFixture.h"

class Calibration : public StageFixture {
  protected:
    void SetUp() override {
        StageFixture::SetUp();
        sent.clear();
        ddPlayLinks().sendCalibration = [this](int ms) { sent.push_back(ms); };
    }
    void TearDown() override {
        // The hook set in SetUp captures this, so it is replaced by one that does nothing before
        // the fixture is destroyed.
        ddPlayLinks().sendCalibration = [](int) {};
        StageFixture::TearDown();
    }

    // Presses every calibration note late by lateMs[k] on the music clock (k counts the presses,
    // round the table), and lifts two frames later: a player whose device adds that delay.
    void pressLate(std::vector<int> lateMs) {
        mPressed = -1;
        mCount = 0;
        mLiftAt = -1;
        beforeFrame = [this, lateMs] {
            const float next = gNextPlayTime();
            const int64_t coming = host->getFrameCount() + 1;
            if (mLiftAt == coming) {
                host->queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_UP, coming, 0, engine::Vec2(-50, -50)));
                mLiftAt = -1;
            }
            for (DSAction* a = DSAction::daFirst(DA_NOTE); a; a = a->daNext()) {
                auto* note = dynamic_cast<BMNoteBase*>(a);
                // One finger plays, so nothing is pressed while a lift is pending. mPressed keeps
                // a note from being pressed again in the frames before it is marked as scored.
                if (!note || !note->mRegion || note->mScored || note->mIndex == mPressed || mLiftAt >= 0) continue;
                const float offset = DDMusicPlayer::sMU->mCalibration;
                // The offset in force is added so that the press stays equally late on the music
                // clock whatever offset the game applies: a note at 2000 ms with a delay of 80 ms
                // and an offset of -0.08 gives 2.0 s, the note's own time.
                const float at = float(note->mNote.mT) / 1000 + float(lateMs[mCount % lateMs.size()]) / 1000 + offset;
                // Pressed in the first frame at or after its time, stamped with the time itself.
                if (next - at < -0.0005f) continue;
                const BotTouch touch{InputEvent::Kind::TOUCH_DOWN, 0, DCvec(note->mField.x + 1, note->mField.y + 1, 0), at};
                host->queueInput(fieldInputEvent(touch, coming, next, kW, kH));
                mPressed = note->mIndex;
                mLiftAt = coming + 2;
                ++mCount;
            }
        };
    }
    void startCalibration() { start(DS_STAGE_CALIBRATION, "", 100); }
    // False while there is no panel, so hits(0) waits for the panel alone.
    bool hits(int n) const { return CalibUI::sThis && CalibUI::sThis->hitCount() >= n; }
    float bottom() const { return gScrTopY + gScrH; }
    // The panel's buttons (a point exactly on a region's centre counts as outside).
    void pressOK() { fieldTap(161, bottom() - 39); }
    void pressPlus() { fieldTap(231, bottom() - 135); }
    // Finds the text by its item's kind and x position; the result is empty when there is no view
    // or no item matches.
    std::string shownOffset() const {
        for (int s = 0; s < MNView::kItemMax; ++s) {
            MNItem* item = MNView::sThis ? MNView::sThis->mnvItem(s) : nullptr;
            if (item && item->mData.kind == 4 && item->mData.x == 160) return item->mData.text;
        }
        return "";
    }

    std::vector<int> sent;

  private:
    // mPressed is the index of the note pressed last and mLiftAt the frame its lift is due; -1
    // means none.
    int mPressed = -1, mCount = 0;
    int64_t mLiftAt = -1;
};

TEST_F(Calibration, TheChartIsTwentyFourTapsInTheMiddleLane) {
    const std::vector<NoteData> rows = S96Calibration::calibrationChart();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].mT, 3789);
    EXPECT_EQ(rows[1].mT, 7481);
    EXPECT_EQ(rows[2].mT, 11173);
    // The step is not a whole number of milliseconds: 23 steps of 3692 from 3789 would end at
    // 88705, so adding up a rounded step misses this row.
    EXPECT_EQ(rows[23].mT, 88712);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(rows[i].mP, 384);
    EXPECT_EQ(rows[24].mType, NOTE_TYPE_TERMINATE);
    EXPECT_EQ(rows[24].mParam, 1);
}

struct PressCase {
    const char* name;
    std::vector<int> lateMs;
    int storedMs;
};

TEST_F(Calibration, SteadyPressesAreMeasuredAndKeptByOK) {
    // The stored offset has the opposite sign to the delay. The scattered presses average (70 - 10
    // + 50 + 10) / 4 = 30 ms, and eight presses are two rounds of that table.
    const PressCase cases[] = {
        {"late", {90}, -90},
        {"early", {-45}, 45},
        {"scattered round 30 ms late", {70, -10, 50, 10}, -30},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameSetting::setCalibrate(0);
        sent.clear();
        startCalibration();
        pressLate(c.lateMs);
        // The eighth tap falls about 29.6 s into the chart (3789 + 7 * 3692 ms), within the 40 s
        // this limit allows at 60 frames a second.
        ASSERT_TRUE(runUntil([this] { return hits(8); }, 60 * 40));
        EXPECT_EQ(Score::sThis->mCount[EVAL_MISS], 0);
        // The simulated player stops first, so that its touches do not mix with the tap on OK.
        beforeFrame = nullptr;
        pressOK();
        ASSERT_TRUE(runUntil([this] { return ended(); }, 240));
        EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, 5);
        EXPECT_NEAR(GameSetting::getCalibrate(), c.storedMs, 2);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], GameSetting::getCalibrate());
        drop();
    }
}

TEST_F(Calibration, OKWithTheSavedValueSendsNothingAndAStepStopsTheMeasurement) {
    GameSetting::setCalibrate(50);
    startCalibration();
    ASSERT_TRUE(runUntil([] { return CalibUI::sThis && MNView::sThis && MNView::sThis->mnvState() == MNView::kViewing; }, 120));
    // The panel counts in sixtieths of a second: 50 ms is 3 steps, and the single step taken
    // further down is 1/60 s.
    EXPECT_EQ(shownOffset(), "+3");
    EXPECT_NEAR(DDMusicPlayer::sMU->mCalibration, 0.05f, 1e-6f);
    pressOK();
    ASSERT_TRUE(runUntil([this] { return ended(); }, 240));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(GameSetting::getCalibrate(), 50);
    drop();

    GameSetting::setCalibrate(0);
    startCalibration();
    ASSERT_TRUE(runUntil([] { return MNView::sThis && MNView::sThis->mnvState() == MNView::kViewing; }, 120));
    pressPlus();
    EXPECT_FALSE(CalibUI::sThis->measuring());
    pressLate({100});
    // Two late notes are judged before the value is read, to show that it stays at the one step.
    ASSERT_TRUE(runUntil([this] { return hits(0) && Score::sThis->mJudged >= 2; }, 60 * 15));
    EXPECT_EQ(shownOffset(), "+1");
    EXPECT_NEAR(DDMusicPlayer::sMU->mCalibration, 1 / 60.0f, 1e-6f);
}

TEST_F(Calibration, TheNextPlayJudgesALatePlayerOnTimeWithTheStoredOffset) {
    // Measured first: the player is 80 ms late on the music clock.
    startCalibration();
    pressLate({80});
    ASSERT_TRUE(runUntil([this] { return hits(6); }, 60 * 30));
    beforeFrame = nullptr;
    pressOK();
    ASSERT_TRUE(runUntil([this] { return ended(); }, 240));
    ASSERT_NEAR(GameSetting::getCalibrate(), -80, 2);
    drop();

    start(5, chartOf(taps(12, 2000, 500)), 10);
    // Set up afresh because mPressed still holds a note index from the calibration chart, and a
    // note with that index in the new chart would be passed over.
    pressLate({80});
    ASSERT_TRUE(runUntil([this] { return ended(); }, 60 * 20));
    const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
    EXPECT_EQ(h.scores.perfect, 12);
}
