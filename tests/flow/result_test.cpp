// The result screen against the reference service: the score sent and the ranking shown, the
// play's coin transaction settled by how the play ended, the rating asked for on leaving, and the
// Play Games leaderboards.
#include <future>
#include <memory>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/AchievementsManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/platform/PlayGamesServiceClient.h"
#include "Classes/screens/Leaderboards.h"
#include "Classes/screens/RankinNode.h"
#include "Classes/screens/RatingPopupView.h"
#include "Classes/screens/ResultNode.h"
#include "Classes/screens/ResultScene.h"
#include "engine/net/HttpClient.h"
#include "protocol/PlayGamesPaths.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "flow_fixture.h"

namespace {

class Result : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        signUp("composer");
        mChart = publishChart();
        ASSERT_FALSE(mChart.empty());
        UserData::getInstance()->deleteSave();
        NetWorkData::getInstance()->deleteSave();
        signUp("player");
    }
    VazadeData* record() {
        VazadeData* record = VazadeData::create();
        record->vazade_id = mChart;
        record->video_id = "vid01";
        record->youtube_title = "Neon Transit";
        return record;
    }
    static Scores scores(bool cleared, bool failed, float seconds, int score = 912345) {
        Scores s;
        s.total = 400;
        s.perfect = 380;
        s.great = 15;
        s.good = 3;
        s.miss = 2;
        s.maxCombo = 251;
        s.score = score;
        s.cleared = cleared;
        s.failed = failed;
        s.playTime = seconds;
        return s;
    }
    // A tap at a point of the panel's movie (y down from its top-left corner).
    void tapPanel(float x, float yDown) {
        ResultNode* panel = result()->getPanel();
        const float s = panel->getScale();
        tap(panel->getPositionX() + x * s, 1920 - (panel->getPositionY() + (panel->getHeight() - yDown) * s));
    }
    ResultScene* result() const { return dynamic_cast<ResultScene*>(screen()); }
    template <class T>
    T* overlay() const {
        ResultScene* shown = result();
        if (!shown) return nullptr;
        for (engine::Node* child : shown->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }

    std::string mChart;
};

TEST_F(Result, TheTransactionIsSettledByHowThePlayEnded) {
    struct Case {
        const char* name;
        bool cleared, failed;
        float seconds;
        int storedCoin;  // the transaction coin the device holds for the play
        int coinsAfter;  // the balance the service then reports (a play costs 10 of 100)
        int shownEarned;
        bool scoreSent;
    };
    const Case cases[] = {
        {"cleared", true, false, 95, -10, 90, 0, true},
        {"cleared, earning", true, false, 95, 5, 90, 5, true},
        {"game over after 40 s, earning", false, true, 40, 5, 100, 0, true},
        {"game over, paying", false, true, 20, -10, 90, 0, true},
        {"ended after 31 s", false, false, 31, -10, 90, 0, true},
        {"ended after 12 s", false, false, 12, -10, 100, 0, false},
    };
    // The first cleared result would also earn an achievement's reward, a coin move of its own
    // (the next test): here no unlock reaches the service.
    AchievementsManager::setSender(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserData::getInstance()->deleteSave();
        NetWorkData::getInstance()->deleteSave();
        signUp(c.name);
        ASSERT_TRUE(beginPlay(mChart, -10));
        NetWorkData::setTransactionCoin(c.storedCoin);
        engine::Director::getInstance()->replaceScene(ResultScene::createScene(5, record(), scores(c.cleared, c.failed, c.seconds)));
        ASSERT_TRUE(runUntil([&] { return result() && result()->isRankingKnown(); }));
        ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); }));
        EXPECT_EQ(result()->getAddCoin(), c.shownEarned);
        EXPECT_EQ(result()->getRanking() >= 1, c.scoreSent);
        ASSERT_TRUE(boot());
        EXPECT_EQ(UserData::getCoin(), c.coinsAfter);
    }
}

TEST_F(Result, AClearedPlayUnlocksItsAchievementsOnceAndTheirRewardReachesTheBalance) {
    AchievementsManager* achievements = AchievementsManager::getInstance();
    const Scores cleared = scores(true, false, 95);
    ASSERT_GE(int(cleared.getRank()), 5);
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play);
        ASSERT_TRUE(beginPlay(mChart, -10));
        NetWorkData::setTransactionCoin(-10);
        engine::Director::getInstance()->replaceScene(ResultScene::createScene(5, record(), cleared));
        ASSERT_TRUE(runUntil([&] { return result() && result()->isRankingKnown(); }));
        ASSERT_TRUE(runUntil([&] { return achievements->record(11)["reword"].bool_value(); }));
        frames(10);
        ASSERT_TRUE(boot());
        // Each play costs 10 of 100; the first clear's achievement pays its reward of 10 once.
        EXPECT_EQ(UserData::getCoin(), play == 0 ? 100 : 90);
    }
    EXPECT_EQ(achievements->record(11)["status"].string_value(), "unlock");
    EXPECT_EQ(achievements->record(12)["value"].int_value(), 2);
}

TEST_F(Result, TheRankingIsShownWithTheRankInPanelThenTheRatingIsAskedOnLeaving) {
    ASSERT_TRUE(beginPlay(mChart, -10));
    show(ResultScene::createScene(5, record(), scores(true, false, 95)));
    frames(20);
    screenshot("result");
    // The first score of the chart ranks first: the top-three panel.
    ASSERT_TRUE(runUntil([&] { return overlay<RankinNode>() != nullptr; }));
    EXPECT_EQ(result()->getRanking(), 1);
    frames(30);
    screenshot("ranking");
    ASSERT_TRUE(runUntil([&] { return overlay<RankinNode>() == nullptr; }));

    // Never rated: ok asks for a rating first, and OK without a star leaves without one.
    frames(20);
    tapPanel(790, 1518);
    ASSERT_TRUE(runUntil([&] { return overlay<RatingPopupView>() != nullptr; }));
    frames(20);
    screenshot("rating");
    tap(540, 1180);
    ASSERT_TRUE(runUntil([&] { return screenName() == "SelectScene"; }));
    EXPECT_FALSE(mLog.contains("evaluation_regist"));
}

// The player signed in to Play Games on this machine (the local account of the reference
// service), its client talking to the service or, when told, to a closed port.
class ResultLeaderboards : public Result {
  protected:
    void SetUp() override {
        Result::SetUp();
        if (HasFatalFailure()) return;
        mServiceRoot = "http://127.0.0.1:" + std::to_string(mService->port()) + "/";
        *mPlayGamesRoot = mServiceRoot;
        PlayGamesServiceClient::Settings settings;
        std::shared_ptr<std::string> root = mPlayGamesRoot;
        settings.serviceRoot = [root] { return *root; };
        settings.accountPath = mDir.path() + "/play-games-account.json";
        settings.playerName = "leader";
        GooglePlayGamesServices::shutdown();
        GooglePlayGamesServices::InitServices(std::make_unique<PlayGamesServiceClient>(settings));
        GooglePlayGamesServices::beginUserInitiatedSignIn();
        ASSERT_TRUE(runUntil([] { return GooglePlayGamesServices::IsAuthorized(); }));
    }
    void TearDown() override {
        GooglePlayGamesServices::shutdown();
        Result::TearDown();
    }
    // Play Games has answered every call made before this one (its client sends in order).
    void playGamesSettled() {
        bool answered = false;
        GooglePlayGamesServices::FetchAll([&](int, std::vector<GooglePlayGamesServices::CloudAchievement>) { answered = true; });
        ASSERT_TRUE(runUntil([&] { return answered; }));
    }
    // The leaderboard's page holds this value among its scores.
    bool boardShows(const Leaderboards::Board& board, const std::string& value) {
        engine::CurlHttpClient client;
        std::promise<engine::HttpResponse> reply;
        engine::HttpRequest request;
        request.url = mServiceRoot + protocol::kPlayGamesLeaderboardPage + Leaderboards::id(board);
        client.send(request, [&](const engine::HttpRequest&, const engine::HttpResponse& r) { reply.set_value(r); });
        const engine::HttpResponse page = reply.get_future().get();
        EXPECT_EQ(page.statusCode, 200);
        return page.body.find("<span class=\"score\">" + value + "</span>") != std::string::npos;
    }
    std::string mServiceRoot;
    std::shared_ptr<std::string> mPlayGamesRoot = std::make_shared<std::string>();
};

TEST_F(ResultLeaderboards, ACountedPlayReachesThemAndOneUnansweredGoesWithTheNextWhileTheResultGoesOn) {
    struct Case {
        const char* name;
        DS_STAGE stage;
        bool cleared;
        float seconds;
        int score, combo;
        bool playGamesReachable;
        bool onTheBoards;
    };
    // The boards keep the player's best: each later case would show if it were submitted.
    const Case cases[] = {
        {"a cleared play", 5, true, 95, 500000, 251, true, true},
        {"an early quit", 5, false, 12, 600000, 260, true, false},
        {"a test play of one's own chart", 3, true, 95, 700000, 270, true, false},
        {"Play Games out of reach", 5, true, 95, 800000, 280, false, false},
    };
    AchievementsManager::setSender(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *mPlayGamesRoot = c.playGamesReachable ? mServiceRoot : "http://127.0.0.1:1/";
        if (c.stage == 5) {
            ASSERT_TRUE(beginPlay(mChart, -10));
            NetWorkData::setTransactionCoin(-10);
        }
        Scores played = scores(c.cleared, false, c.seconds, c.score);
        played.maxCombo = c.combo;
        engine::Scene* next = ResultScene::createScene(c.stage, record(), played);
        engine::Director::getInstance()->replaceScene(next);
        ASSERT_TRUE(runUntil([&] {
            return engine::Director::getInstance()->getRunningScene() == next && result() && result()->isRankingKnown();
        }));
        // The result flow goes on whatever Play Games does: the ranking, the coins settled.
        const bool counted = c.stage == 5 && c.seconds > ResultScene::kCountingPlaySeconds;
        EXPECT_EQ(result()->getRanking() >= 1, counted);
        ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); }));
        *mPlayGamesRoot = mServiceRoot;
        playGamesSettled();
        EXPECT_EQ(boardShows(Leaderboards::kBoards[0], std::to_string(c.score / 1000) + ",000"), c.onTheBoards);
        EXPECT_EQ(boardShows(Leaderboards::kBoards[1], std::to_string(c.combo)), c.onTheBoards);
    }

    // What Play Games did not answer goes again with the next counted play.
    ASSERT_TRUE(beginPlay(mChart, -10));
    NetWorkData::setTransactionCoin(-10);
    engine::Scene* next = ResultScene::createScene(5, record(), scores(true, false, 95, 100000));
    engine::Director::getInstance()->replaceScene(next);
    ASSERT_TRUE(runUntil([&] {
        return engine::Director::getInstance()->getRunningScene() == next && result() && result()->isRankingKnown();
    }));
    playGamesSettled();
    EXPECT_TRUE(boardShows(Leaderboards::kBoards[0], "800,000"));
    EXPECT_TRUE(boardShows(Leaderboards::kBoards[1], "280"));
}

}  // namespace

namespace {

TEST(ResultCounters, DigitsAndRankColours) {
    struct Digit {
        int n, position;
        const char* label;
    };
    // Position 1 is the ones digit; positions beyond the number, and negative digits, show 0.
    for (Digit d : {Digit{1234, 1, "num_4"}, Digit{1234, 4, "num_1"}, Digit{1234, 5, "num_0"}, Digit{1234, 6, "num_0"},
                    Digit{999999, 6, "num_9"}, Digit{-5, 1, "num_0"}, Digit{2147483647, 6, "num_4"}}) {
        EXPECT_EQ(ResultNode::digitLabel(d.n, d.position), d.label) << d.n << " at " << d.position;
    }
    struct Colour {
        int rank;
        const char* label;
    };
    for (Colour c : {Colour{4, "bg_4"}, Colour{9, "bg_4"}, Colour{12, "bg_5"}, Colour{99, "bg_5"}, Colour{100, "bg_6"},
                     Colour{149, "bg_6"}, Colour{150, "bg_7"}, Colour{199, "bg_7"}, Colour{200, "bg_8"}}) {
        EXPECT_EQ(RankinNode::colourLabel(c.rank), c.label) << c.rank;
    }
}

}  // namespace
