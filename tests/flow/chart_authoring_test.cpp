// The whole way of a chart: picked on the edit tab's video search, recorded by tapping along,
// saved from the editor, test-played to rank A or better, published for free, then found on the
// chart list and played by a second account.
#include <atomic>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddScreen.h"
#include "Classes/GameBM/Edit/GameBmEdit.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/screens/ResultNode.h"
#include "Classes/screens/ResultScene.h"
#include "engine/backends/headless/SimulatedYoutubePage.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "support/PlayButtons.h"
#include "support/PlayerBot.h"
#include "edit_share_fixture.h"

namespace {

using namespace edit_share;
using engine::headless::InputEvent;

class SearchPage : public SimulatedPage {
  public:
    explicit SearchPage(std::vector<std::string>* opened) : mOpened(opened) {}
    void onLoad(SimulatedPageContext& page, const std::string& url) override {
        mOpened->push_back(url);
        page.setTitle("曲をえらぶ");
    }

  private:
    std::vector<std::string>* mOpened;
};

class ChartAuthoring : public EditShare {
  protected:
    static constexpr double kSongSeconds = 45;

    void SetUp() override {
        EditShare::SetUp();
        // The plays run the game's clock faster than the wall clock: the service keeps the game's
        // time, so the tokens it is sent stay fresh.
        mGameEpoch = engine::Clock::current().epochSeconds();
        mService->stop();
        auto options = mService->configure;
        mService->configure = [options, epoch = &mGameEpoch](service::ServiceOptions& o) {
            options(o);
            o.clock = [epoch] { return epoch->load(); };
        };
        ASSERT_TRUE(mService->start());
        // The play's pictures, as the application's start sets them up.
        engine::FileUtils::getInstance().setSearchPaths({""});
        ddResourceAddSearchPaths();
        engine::headless::SimulatedVideoSettings video;
        video.duration = kSongSeconds;
        engine::headless::SimulatedYoutubePage::install(QM_ROOT, video);
        mSearchPrefix = QM_URLV + "youtube/youtube_search/";
        SimulatedWeb::getInstance().registerPage(mSearchPrefix,
                                                 [this] { return std::make_unique<SearchPage>(&mSearches); });
    }
    void TearDown() override {
        SimulatedWeb::getInstance().unregisterPage(mSearchPrefix);
        engine::headless::SimulatedYoutubePage::uninstall(QM_ROOT);
        EditShare::TearDown();
    }

    RuraZizoredorScene* playScreen() const { return dynamic_cast<RuraZizoredorScene*>(screen()); }
    static bool musicPlaying() { return DDMusicPlayer::sMU && DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying; }
    static float playTime() { return BMNoteBase::ntPlayTime(); }

    void fieldTouch(InputEvent::Kind kind, float x, float y, int finger = 4) {
        const float px = (x - gTouchWofs) * kFrameWidth / gScrW, py = (y - gTouchHofs) * kFrameHeight / gScrH;
        mHost->queueInput(InputEvent::touch(kind, mHost->getFrameCount() + 1, finger, engine::Vec2(px, py)));
    }
    void fieldTap(float x, float y) {
        fieldTouch(InputEvent::Kind::TOUCH_DOWN, x, y);
        step(2);
        fieldTouch(InputEvent::Kind::TOUCH_UP, x, y);
        step(1);
    }
    // Frames with the player's hands: the loading pop-up's start button once offered, and the
    // player bot on the notes while `mBotPlays`.
    void step(int count) {
        for (int i = 0; i < count; ++i) {
            if (gLoadingStartOffered()) {
                if (mOfferedAt < 0) mOfferedAt = mHost->getFrameCount();
                if ((mHost->getFrameCount() - mOfferedAt) % kLoadingSlideFrames == kLoadingSlideFrames - 1) {
                    const engine::Vec2 at(kLoadingButtonX * kFrameWidth, kLoadingButtonY * kFrameHeight);
                    mHost->queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_DOWN, mHost->getFrameCount() + 1, 4, at));
                    mHost->queueInput(InputEvent::touch(InputEvent::Kind::TOUCH_UP, mHost->getFrameCount() + 3, 4, at));
                }
            } else {
                mOfferedAt = -1;
            }
            if (mBotPlays && RuraZizoredor::ddmThis && musicPlaying()) {
                const float next = gNextPlayTime();
                mTouches.clear();
                mBot.plan(next, mTouches);
                for (const BotTouch& t : mTouches)
                    mHost->queueInput(fieldInputEvent(t, mHost->getFrameCount() + 1, next, kFrameWidth, kFrameHeight));
            }
            mHost->stepFrame();
            mGameEpoch = engine::Clock::current().epochSeconds();
        }
    }
    bool stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step(1);
        }
        return done();
    }
    // Plays the chart on show with the bot until the result screen takes over.
    void playToTheResult() {
        mBot = PlayerBot(4, 0);
        mBotPlays = true;
        ASSERT_TRUE(stepUntil([&] { return dynamic_cast<ResultScene*>(screen()) != nullptr; }, 60 * 60));
        mBotPlays = false;
        ASSERT_TRUE(stepUntil([&] { return result()->isRankingKnown(); }, 600));
        step(120);
    }
    ResultScene* result() const { return dynamic_cast<ResultScene*>(screen()); }
    void tapResultPanel(float x, float yDown) {
        ResultNode* p = result()->getPanel();
        const float s = p->getScale();
        tap(p->getPositionX() + x * s, 1920 - (p->getPositionY() + (p->getHeight() - yDown) * s));
    }
    std::string chartList() {
        httplib::Client client("127.0.0.1", mService->port());
        const std::string path = QM_URLV.substr(QM_URLV.find("/rc/")) + "vazade/search_youtube_vazade/" +
                                 UserData::getEncryptUid();
        auto reply = client.Get(path);
        return reply && reply->status == 200 ? reply->body : "";
    }

    std::string mSearchPrefix;
    std::vector<std::string> mSearches;
    PlayerBot mBot;
    std::vector<BotTouch> mTouches;
    bool mBotPlays = false;
    int64_t mOfferedAt = -1;
    std::atomic<double> mGameEpoch{0};
};

TEST_F(ChartAuthoring, ARecordedChartIsTestPlayedPublishedAndPlayedByAnotherAccount) {
    // The edit tab with nothing being made: the video search page, from which a song is picked.
    openTab();
    ASSERT_EQ(screenName(), "EditSelectScene");
    ASSERT_FALSE(mSearches.empty());
    EXPECT_EQ(mSearches.back().rfind(mSearchPrefix + "view/", 0), 0u) << mSearches.back();
    screenshot("authoring_video_search");
    auto* search = dynamic_cast<EditSelectScene*>(screen());
    ASSERT_NE(search->getWebView(), nullptr);
    search->getWebView()->getDispatcher().shouldStartLoadWithRequest(
        search->getWebView(),
        "native:" + QMWebAPI::urlEncode(R"({"command": [{"method": "openEdit", "params": {"vid": "vid01",
            "youtube_title": "Neon Transit", "youtube_duration": 45}}]})"));

    // Recording: a tap on the lanes in turn every 1.5 s from 1 s to 30 s.
    ASSERT_TRUE(stepUntil([&] { return playScreen() && GameBmEdit::current() && musicPlaying(); }, 60 * 20));
    EXPECT_EQ(EditData::getVid(), "vid01");
    const float lanes[] = {59.2f, 109.6f, 160, 210.4f, 260.8f};
    int taps = 0;
    while (playTime() < 30.5f) {
        ASSERT_TRUE(musicPlaying());
        if (playTime() >= 1.0f + 1.5f * float(taps)) {
            fieldTouch(InputEvent::Kind::TOUCH_DOWN, lanes[taps % 5], 240, 0);
            step(3);
            fieldTouch(InputEvent::Kind::TOUCH_UP, lanes[taps % 5], 240, 0);
            ++taps;
        }
        step(1);
    }
    EXPECT_EQ(GameBmEdit::current()->mLength, taps + 1) << "every tap is a row";
    screenshot("authoring_recording");
    // Stop, then save from the pause screen.
    fieldTap(21, gScrTopY + 21);
    step(40);
    screenshot("authoring_paused");
    fieldTap(225, gScrH + gScrTopY - 24);
    ASSERT_TRUE(stepUntil([&] { return share() != nullptr; }, 600)) << screenName();
    const std::string saved = EditData::getVazade();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(gVazadeDecode(saved), taps + 1);
    EXPECT_EQ(EditData::getClearRank(), 0);
    ASSERT_TRUE(runUntil([&] { return LockManager::getInstance()->getCount("EditShareScene") == 0; }));
    step(45);
    EXPECT_FALSE(panel()->isShareShown()) << "not test-played yet";

    // The test play, played through: its rank opens publishing.
    tapPanel(295, 1150);
    ASSERT_TRUE(stepUntil([&] { return playScreen() != nullptr; }, 600));
    EXPECT_EQ(playScreen()->getStage(), 3);
    playToTheResult();
    ASSERT_NE(result(), nullptr);
    EXPECT_GE(EditData::getClearRank(), int(RANK_A));
    screenshot("authoring_test_play_result");
    tapResultPanel(790, 1518);
    ASSERT_TRUE(stepUntil([&] { return share() != nullptr; }, 600));
    ASSERT_TRUE(runUntil([&] { return LockManager::getInstance()->getCount("EditShareScene") == 0; }));
    step(45);
    ASSERT_TRUE(panel()->isShareShown());
    screenshot("authoring_ready_to_publish");

    // Published for free with a comment; the player lands on the new chart's page. (The test
    // play stored the chart back with the times its notes were hit at.)
    const std::string published = EditData::getVazade();
    EXPECT_EQ(gVazadeDecode(published), taps + 1);
    tapShare();
    ASSERT_TRUE(formOpen());
    publishWith("はじめてのdiz");
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "dizを公開しました。");
    pressAlertButton();
    ASSERT_TRUE(runUntil([&] { return screenName() == "SelectScene"; }));
    const std::string yid = shownChart();
    ASSERT_FALSE(yid.empty());
    EXPECT_EQ(EditData::getVid(), "");

    // Another account finds it on the chart list and plays it.
    UserData::getInstance()->deleteSave();
    NetWorkData::getInstance()->deleteSave();
    signUp("player");
    EXPECT_NE(chartList().find(yid), std::string::npos) << "the new chart is listed";
    sendCommand(R"({"command": [{"method": "openGame", "params": {"yid": ")" + yid + R"("}}]})");
    ASSERT_TRUE(stepUntil([&] { return playScreen() != nullptr; }, 600));
    EXPECT_EQ(playScreen()->getStage(), 5);
    EXPECT_EQ(S90GamePlay::gpRecord()->vazade_data, published);
    playToTheResult();
    screenshot("authoring_other_player_result");
    EXPECT_EQ(result()->getRanking(), 1) << "the chart's first score";
    ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); }));
    EXPECT_EQ(serviceCoins(), 90) << "a cleared play of another's chart costs its price";
}

}  // namespace
