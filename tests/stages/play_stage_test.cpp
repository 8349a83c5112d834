// Whole plays through the play host and the real stages, with the simulated video page.
#include <algorithm>
#include <cstdint>

#include "Classes/DDSystem/ddFont.h"
#include "Classes/Game/Menu/menuView.h"
#include "Classes/GameBM/Score/ScoreDraw.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "Classes/Game/btnReturn.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/GameOver.h"
#include "Classes/GameBM/PopUpTutorial.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/ui/LoadingView.h"
#include "StageFixture.h"
#include "support/PlayButtons.h"
#include "engine/render/Image.h"

namespace {

// Points on the pause menu's speed adjusters.
constexpr float kMinusX = 97, kPlusX = 225, kAdjustY = 177;

LoadingView* loadingView() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* view = dynamic_cast<LoadingView*>(child)) return view;
    }
    return nullptr;
}

int prepStep() {
    return DDYoutubePlayer::sYT ? DDYoutubePlayer::sYT->mPrepStep : -1;
}

}  // namespace

class PlayStage : public StageFixture {
  protected:
    void pauseByButton() {
        const FieldPoint at = gPauseButtonPoint();
        fieldTap(at.x, at.y);
    }
    // Waits for the pause menu to open fully, then presses one of its buttons.
    void menuTap(float x, float y) {
        frame(kMenuOpenFrames);
        fieldTap(x, y);
    }
};

TEST_F(PlayStage, PerfectAutoplayOfAHundredTapsScoresTheBestResult) {
    start(5, chartOf(taps(100)), 46);
    autoplay();
    ASSERT_TRUE(runUntil([this] { return ended(); }, 60 * 60));
    const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
    EXPECT_EQ(h.status, 1);
    EXPECT_EQ(h.nextScene, "ResultScene");
    EXPECT_EQ(h.scores.perfect, 100);
    EXPECT_EQ(h.scores.maxCombo, 100);
    EXPECT_EQ(h.scores.bonus, 400);
    // The perfect column over combos 1 to 100, four per note, a fifth on top.
    EXPECT_EQ(h.scores.score, 3752);
    EXPECT_TRUE(h.scores.cleared);
    EXPECT_EQ(h.scores.getRankString(), "L");
}

TEST_F(PlayStage, TwentyTwoMissesFromTheStartEndThePlayInGameOver) {
    start(5, chartOf(taps(40, 2000, 300)), 20);
    ASSERT_TRUE(runUntil([] { return GameOver::sThis != nullptr; }, 60 * 15));
    EXPECT_EQ(Score::sThis->mCount[EVAL_MISS], 22);
    EXPECT_EQ(Score::sThis->mJudged, 22);
    ASSERT_TRUE(runUntil([] { return GameOver::sThis->mCounter >= 75; }, 200));
    fieldTap(kMenuX, kMenuEndY);
    ASSERT_TRUE(runUntil([this] { return ended(); }, 120));
    const PlayHandOver& h = RuraZizoredorScene::lastHandOver();
    EXPECT_EQ(h.status, 2);
    EXPECT_EQ(h.nextScene, "ResultScene");
    EXPECT_TRUE(h.scores.failed);
    EXPECT_EQ(h.scores.miss, 22);
}

TEST_F(PlayStage, PauseFreezesNotesAndClockAndContinueResumesSixtyFramesLater) {
    start(5, chartOf(taps(20, 3000, 500)), 20);
    ASSERT_TRUE(runUntil([] { return playing() && playTime() > 2.0f; }, 600));
    pauseByButton();
    ASSERT_TRUE(paused());
    ASSERT_TRUE(MNView::sThis);
    const float at = playTime();
    BMNoteBase* note = BMNoteBase::ntFind(0);
    ASSERT_TRUE(note);
    const DCvec where = note->mField;
    frame(30);
    EXPECT_FLOAT_EQ(playTime(), at);
    EXPECT_FLOAT_EQ(note->mField.y, where.y);
    EXPECT_FALSE(SimulatedYoutubePage::current()->isPlaying());

    menuTap(kMenuX, kMenuContinueY);
    int frames = 0;
    while (paused() && frames < 300) {
        frame();
        ++frames;
    }
    // The continue tap's own frames count: the countdown starts on its release.
    EXPECT_EQ(frames, BTNReturn::kResumeFrames - 1);
    frame(30);
    EXPECT_GT(playTime(), at);
    EXPECT_NE(note->mField.y, where.y);
    EXPECT_FALSE(ended());
}

struct OffsetCase {
    int plus, minus;
    int steps;           // frames of offset shown and kept
    const char* shown;   // the adjustment text
};

TEST_F(PlayStage, PauseMenuStepsTheOffsetByAFrameWithinThreeQuartersOfASecond) {
    const OffsetCase cases[] = {
        {1, 0, 1, "+1"}, {0, 1, -1, "-1"}, {3, 1, 2, "+2"}, {50, 0, 45, "+45"}, {0, 50, -45, "-45"},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.shown);
        GameSetting::setCalibrate(0);
        start(5, chartOf(taps(10, 3000, 500)), 12);
        ASSERT_TRUE(runUntil([] { return playing() && playTime() > 0.5f; }, 600));
        pauseByButton();
        frame(kMenuOpenFrames);
        for (int i = 0; i < c.plus; ++i) fieldTap(kPlusX, kAdjustY);
        for (int i = 0; i < c.minus; ++i) fieldTap(kMinusX, kAdjustY);
        EXPECT_NEAR(DDMusicPlayer::sMU->mCalibration, c.steps / 60.0f, 1e-5f);
        std::string shown;
        for (int s = 0; s < MNView::kItemMax; ++s) {
            MNItem* item = MNView::sThis->mnvItem(s);
            if (item && item->mData.kind == 4 && item->mTx == 160) shown = item->mData.text;
        }
        EXPECT_EQ(shown, c.shown);
        // Ending keeps the offset in milliseconds.
        fieldTap(kMenuX, kMenuEndY);
        ASSERT_TRUE(runUntil([this] { return ended(); }, 240));
        EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, 3);
        EXPECT_EQ(GameSetting::getCalibrate(), int(std::lround(c.steps * 1000.0 / 60)));
        drop();
    }
}

struct CountInCase {
    const char* name;
    double loadRate;
    double errorAt;
    // 0 nothing pressed, 1 the start button once offered, 2 cancel while buffering
    int press;
    bool plays;
    int status;  // the screen's end status when it ends without playing
};

TEST_F(PlayStage, CountInForALoadedAndABufferingVideo) {
    const CountInCase cases[] = {
        {"loaded", 0, -1, 0, true, 0},
        {"buffering, start pressed", 0.05, -1, 1, true, 0},
        {"buffering, cancelled", 0.05, -1, 2, false, 3},
        {"player error", 0, 0.5, 0, false, 3},
    };
    for (const CountInCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedVideoSettings video;
        video.loadRate = c.loadRate;
        video.errorAt = c.errorAt;
        start(5, chartOf(taps(10, 3000, 500)), 12, video);
        bool offered = false, sawBuffering = false;
        float firstPlay = 1;
        beforeFrame = [&] {
            if (prepStep() == 1) sawBuffering = true;
            if (prepStep() == 2) offered = true;
        };
        if (c.press == 1) {
            ASSERT_TRUE(runUntil([] { return prepStep() == 2; }, 600));
            ASSERT_TRUE(loadingView());
            EXPECT_EQ(loadingView()->getMovie()->getRootMovie()->getCurrentLabel(), "start");
            // The count-in waits at -1 s for the button.
            frame(120);
            EXPECT_EQ(prepStep(), 2);
            EXPECT_FLOAT_EQ(DDMusicPlayer::sMU->mTime, -1.0f);
            frame(20);
            screenTap(kLoadingButtonX, kLoadingButtonY);
        } else if (c.press == 2) {
            ASSERT_TRUE(runUntil([] { return prepStep() == 1 && loadingView(); }, 600));
            frame(80);  // slid in
            screenTap(kLoadingButtonX, kLoadingButtonY);
        }
        bool reachedPlay = runUntil(
            [&] {
                if (playing() && firstPlay > 0) firstPlay = playTime();
                return ended() || (playing() && playTime() > 0.5f);
            },
            1200);
        ASSERT_TRUE(reachedPlay);
        if (c.plays) {
            EXPECT_FALSE(ended());
            EXPECT_TRUE(playing());
            EXPECT_EQ(sawBuffering, c.loadRate > 0);
            EXPECT_EQ(offered, c.press == 1);
            // The count-in ends at the top of the video.
            EXPECT_LT(firstPlay, 0.1f);
            frame(2);
            EXPECT_EQ(loadingView(), nullptr);
            EXPECT_TRUE(SimulatedYoutubePage::current()->isPlaying());
        } else {
            EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, c.status);
            EXPECT_EQ(RuraZizoredorScene::lastHandOver().nextScene, "SelectScene");
        }
        drop();
    }
}

TEST_F(PlayStage, TutorialHintsAppearAtTheirTimes) {
    start(2, "", 121);
    // The play times of the frames before and of the frame that put each hint up.
    std::vector<std::pair<float, float>> shown;
    int next = 0;
    bool seen = false;
    float last = -10;
    beforeFrame = [&] {
        if (PopUpTutorial::sThis) seen = true;
        // The actor goes with its last hint.
        const int now = PopUpTutorial::sThis ? PopUpTutorial::sThis->mNext : seen ? next + 1 : 0;
        if (now != next) {
            next = now;
            shown.push_back({last, playTime()});
        }
        last = playTime();
    };
    ASSERT_TRUE(runUntil([&] { return seen && !PopUpTutorial::sThis; }, 60 * 90))
        << "hint " << next << " not up at " << playTime();
    beforeFrame();
    EXPECT_EQ(PopUpTutorial::sScript[next].start, 0) << "every hint shown";
    ASSERT_EQ(shown.size(), std::size_t(next));
    for (int i = 0; i < next; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(shown[i].first, PopUpTutorial::sScript[i].start);
        EXPECT_GE(shown[i].second, PopUpTutorial::sScript[i].start);
        EXPECT_TRUE(PopUpTutorial::sThis == nullptr || PopUpTutorial::sThis->mText);
    }
}

TEST_F(PlayStage, FramesShowTheFieldUnderTheHeader) {
    start(5, chartOf(taps(20, 2000, 300)), 12);
    autoplay();
    ASSERT_TRUE(runUntil([] { return playing() && playTime() > 3.0f; }, 600));
    const engine::Image shot = host->screenshot();
    // The header band takes the top tenth; the base line, notes and effects lie below it.
    int lit = 0;
    for (int y = kH / 5; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint32_t c = shot.pixelRGBA(x, y);
            if ((c >> 24) + ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) > 120) ++lit;
        }
    }
    EXPECT_GT(lit, kW * 4) << "the field below the header is blank";
}

// The header: the record's title, the points in the large counter, and the player's best score on
// the chart in the small line only when the record has one.
TEST_F(PlayStage, HeaderShowsTheTitleThePointsAndTheBestScore) {
    for (const int best : {4321, 0}) {
        SCOPED_TRACE(best);
        recordBestScore = best;
        start(5, chartOf(taps(20, 2000, 300)), 12);
        autoplay();
        ASSERT_TRUE(runUntil([] { return Score::sThis && Score::sThis->mPoints > 0 && playTime() > 4.0f; }, 900));
        EXPECT_EQ(gSongName(), "stage test");
        if (best > 0) {
            std::filesystem::create_directories("screenshots");
            host->screenshot().savePNG("screenshots/play_header_" + std::to_string(kW) + "x" +
                                       std::to_string(kH) + ".png");
        }
        // The prints the display queues for one frame, in the score font.
        const DDFont& font = *DDFont::sThis[0];
        const int from = font.printCount();
        Score::sThis->mDrawPlay->daAction();
        std::vector<std::pair<std::string, float>> texts;
        for (int i = from; i < font.printCount(); ++i) texts.push_back({font.printAt(i).text, font.printAt(i).size});
        char points[16];
        std::snprintf(points, sizeof(points), "%06d", Score::sThis->mPoints);
        std::vector<std::pair<std::string, float>> expected = {{points, 24.0f}};
        if (best > 0) expected.push_back({"004321", 10.0f});
        EXPECT_EQ(texts, expected);
        drop();
    }
}

// At the end of the chart the video's sound fades from its volume of the moment to 0 in 0.3 s,
// then the music clock stops.
TEST_F(PlayStage, EndOfChartFadesTheVideoFromItsCurrentVolume) {
    start(5, chartOf(taps(3, 2000, 300)), 12);
    autoplay();
    ASSERT_TRUE(runUntil([] { return Score::sThis && Score::sThis->mJudged == 3; }, 900));
    YoutubeWebPlayer* player = YoutubeWebPlayer::sInstance;
    ASSERT_TRUE(player);
    player->setVolume(60);
    ASSERT_TRUE(runUntil([] { return GameBm::sThis && GameBm::sThis->mFinished; }, 400));
    std::vector<int> volumes = {player->getVolume()};
    bool playerGone = false;
    while (playing() && volumes.size() < 40) {
        frame();
        // The player goes with the play screen, which can be in the fade's last frame; it is
        // silent then, and what it had before is all there is to read.
        if (YoutubeWebPlayer::sInstance != player) {
            playerGone = true;
            break;
        }
        volumes.push_back(player->getVolume());
    }
    EXPECT_FALSE(playing()) << "the clock still runs after the fade";
    ASSERT_GE(volumes.size(), 18u);
    EXPECT_LE(volumes.size(), 21u);  // 0.3 s, with a frame either side
    EXPECT_LE(volumes.front(), 60);
    EXPECT_GE(volumes[volumes.size() / 2], 20);
    EXPECT_LE(volumes.back(), playerGone ? 100 / 18 : 0);
    EXPECT_TRUE(std::is_sorted(volumes.rbegin(), volumes.rend()));
}
