// The chart viewer stage on the headless backend: the clock follows a drag over the field and a
// released fling, notes are made and removed around the viewed time and never judged, the footer
// offers what the player can pay for, and the background covers the screen.
#include <set>

#include "Classes/DDSystem/dvSetup.h"
#include "Classes/DDSystem/ddColor.h"
#include "Classes/GameBM/BGImage.h"
#include "Classes/GameBM/ViewerUI.h"
#include "Classes/data/UserData.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/ViewerFooterNode.h"
#include "movie/Movie.h"
#include "stages/StageFixture.h"

namespace {

// Taps at 2 s, 3 s, ... 13 s.
const std::vector<ChartRow> kRows = taps(12, 2000, 1000);

class Viewer : public StageFixture {
  protected:
    void startViewer(int coinValue = 0) {
        coinValueOfNextRecord = coinValue;
        start(DS_STAGE_VIEWER, chartOf(kRows), 20);
        ASSERT_TRUE(runUntil([] { return ViewerUI::sThis && DDMusicPlayer::sMU && footer(); }, 240));
    }
    // The chart's notes alive now, by row.
    static std::set<int> liveNotes() {
        std::set<int> rows;
        for (DSAction* a = DSAction::daFirst(DA_NOTE); a; a = a->daNext())
            if (auto* note = dynamic_cast<BMNoteBase*>(a)) rows.insert(note->mIndex);
        return rows;
    }
    static void viewAt(float seconds) { DDMusicPlayer::sMU->muSeek(seconds); }
    static ViewerFooterNode* footer() {
        ContextLayer* layer = ContextLayer::sContextLayer;
        if (!layer) return nullptr;
        for (engine::Node* child : layer->getChildren())
            if (auto* found = dynamic_cast<ViewerFooterNode*>(child)) return found;
        return nullptr;
    }
    static std::string playLabel() {
        std::string label = "(none)";
        footer()->runOnMovie("mc_play", [&](engine::Movie* clip) { label = clip->getCurrentLabel(); });
        return label;
    }
    // A finger held on the field moving `dy` field units every frame for `frames` frames.
    void drag(float dy, int frames, bool lift = true) {
        float y = 200;
        fieldTouch(InputEvent::Kind::TOUCH_DOWN, 160, y);
        frame();
        for (int i = 0; i < frames; ++i) {
            y += dy;
            fieldTouch(InputEvent::Kind::TOUCH_MOVE, 160, y);
            frame();
        }
        if (lift) {
            fieldTouch(InputEvent::Kind::TOUCH_UP, 160, y);
            frame();
        }
    }
};

TEST_F(Viewer, SeekingForwardAndBackMakesAndRemovesNotesWithoutJudgingThem) {
    startViewer();
    struct Case {
        float at;
        std::set<int> live;  // made within 3 s, removed beyond 3.5 s
    };
    const Case cases[] = {
        {0, {0, 1}},
        {8, {3, 4, 5, 6, 7, 8, 9}},
        {8.4f, {3, 4, 5, 6, 7, 8, 9}},     // 5 s is 3.4 s back: kept
        {8.6f, {4, 5, 6, 7, 8, 9}},        // and now 3.6 s back: gone
        {1, {0, 1, 2}},
        {13.2f, {9, 10, 11}},              // 10 s was never within 3 s on the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        viewAt(c.at);
        frame(2);
        EXPECT_NEAR(playTime(), c.at, 1e-4f);
        EXPECT_EQ(liveNotes(), c.live);
    }
    // A press on a note passing the line judges nothing: notes of the viewer have no regions.
    viewAt(4);
    frame(2);
    for (DSAction* a = DSAction::daFirst(DA_NOTE); a; a = a->daNext()) EXPECT_EQ(dynamic_cast<BMNoteBase*>(a)->mRegion, nullptr);
    fieldTap(160, 300);
    frame(30);
    const Score& score = *Score::sThis;
    EXPECT_EQ(score.mJudged, 0);
    for (int eval = EVAL_MISS; eval <= EVAL_PERFECT; ++eval) EXPECT_EQ(score.mCount[eval], 0) << eval;
    EXPECT_EQ(score.mPoints, 0);
}

TEST_F(Viewer, ADragScrubsTheChartAndAFlingSlowsDownUntilTheEnds) {
    startViewer();
    viewAt(5);
    frame();
    EXPECT_TRUE(ViewerUI::sThis->showsHowTo());
    // Six units a frame for 30 frames: the notes follow the finger.
    drag(6, 30, false);
    EXPECT_FALSE(ViewerUI::sThis->showsHowTo());
    EXPECT_NEAR(playTime(), 5 + 30 * 6 * ViewerUI::kFingerToSeconds, 0.01f);
    EXPECT_NEAR(ViewerUI::sThis->scrollSpeed(), 6 * ViewerUI::kFingerToSeconds * ViewerUI::kFriction, 1e-5f);
    // Released, the fling keeps going, 0.1 % slower a frame.
    fieldTouch(InputEvent::Kind::TOUCH_UP, 160, 380);
    frame();
    const float speed = ViewerUI::sThis->scrollSpeed(), at = playTime();
    frame(100);
    EXPECT_NEAR(ViewerUI::sThis->scrollSpeed(), speed * std::pow(ViewerUI::kFriction, 100.0f), 1e-5f);
    EXPECT_GT(playTime(), at + 90 * speed);
    EXPECT_FALSE(ViewerUI::sThis->showsHowTo());

    // Flung back far: it stops at 0; forward far: at the chart's end plus 0.2 s.
    drag(-40, 20);
    frame(400);
    EXPECT_EQ(playTime(), 0.0f);
    drag(60, 30);
    frame(600);
    EXPECT_NEAR(playTime(), 13.2f, 1e-4f);
}

TEST_F(Viewer, TheFooterOffersWhatThePlayerCanPayFor) {
    struct Case {
        const char* name;
        int coins, coinValue;
        const char* rootLabel;
        const char* playLabel;
        std::string cost;
    };
    const Case cases[] = {
        {"free chart", 0, 0, "back_play", "normal", ""},
        {"paid chart, enough coins", 10, -10, "back_play", "coin", "10"},
        {"paid chart, too few coins", 9, -10, "back", "(none)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserData::setCoin(c.coins);
        startViewer(c.coinValue);
        frame(30);
        EXPECT_EQ(footer()->getRootMovie()->getCurrentLabel(), c.rootLabel);
        EXPECT_EQ(playLabel(), c.playLabel);
        if (!c.cost.empty()) {
            EXPECT_EQ(footer()->getText("txt_coin"), c.cost);
        }
        drop();
    }
}

TEST_F(Viewer, TheBackgroundCoversTheScreenAndItsEndClearsTheFrameAgain) {
    startViewer();
    ASSERT_NE(BGImage::sThis, nullptr);
    EXPECT_EQ(dvFrameBufferClearBit(), 0u);
    EXPECT_NE(BGImage::sThis->mTextureName, 0u);
    frame(60);
    const engine::Image shot = host->screenshot();
    if (getenv("QUILMORA_SHOTS")) {
        std::filesystem::create_directories("screenshots");
        shot.savePNG("screenshots/viewer.png");
    }
    drop();
    EXPECT_EQ(BGImage::sThis, nullptr);
    EXPECT_EQ(dvFrameBufferClearBit(), 0x4000u);
}

}  // namespace
