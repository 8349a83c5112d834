// The page commands that change screens and start plays, against the reference service.
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/ViewerFooterNode.h"
#include "movie/Movie.h"
#include "engine/scene/Director.h"
#include "flow_fixture.h"

namespace {

// Sends page commands as JSON through the fixture and checks which screen, alert, coin balance and
// stored play transaction follow. Setup publishes a chart from one account, then wipes the
// device's save and signs up a second account, which acts in the tests from a SelectScene. A
// command takes effect over later frames, so a test sends it, runs frames until a condition holds,
// and only then asserts. The starting balance is a virtual of the fixture, so a subclass can rerun
// the same setup with one coin too few.
class PageCommands : public FlowFixture {
  protected:
    // Exactly the price of one play.
    int startCoins() const override { return 10; }
    // A chart published by another account (a play costs 10 coins), and this device's account.
    void SetUp() override {
        FlowFixture::SetUp();
        signUp("composer");
        mChart = publishChart();
        ASSERT_FALSE(mChart.empty());
        // Both saves must go before the second sign-up: the device would otherwise still hold the
        // composer's account and network state. The chart itself stays on the service.
        UserData::getInstance()->deleteSave();
        NetWorkData::getInstance()->deleteSave();
        signUp("player");
        show(SelectScene::createScene(1, "", "", false));
    }
    void openGame(const std::string& yid) {
        // The id is pasted into the JSON text without escaping, so a JSON escape sequence in it is
        // decoded by whatever parses the command.
        sendCommand(R"({"command": [{"method": "openGame", "params": {"yid": ")" + yid + R"(", "vid": "vid01"}}]})");
    }
    // Null while any other kind of screen is on show, so waits can use it as their condition;
    // check it before calling through it.
    RuraZizoredorScene* play() const { return dynamic_cast<RuraZizoredorScene*>(screen()); }

    std::string mChart;
};

class PageCommandsShortOfCoins : public PageCommands {
  protected:
    // One below the price of 10, the closest balance that still cannot pay for a play.
    int startCoins() const override { return 9; }
};

TEST_F(PageCommands, OpenGameOpensThePlayTransactionThenThePlay) {
    ASSERT_EQ(UserData::getCoin(), 10);
    openGame(mChart);
    ASSERT_TRUE(runUntil([&] { return play() != nullptr; }));
    EXPECT_EQ(play()->getStage(), 5);
    EXPECT_EQ(S90GamePlay::gpRecord()->vazade_id, mChart);
    EXPECT_FALSE(NetWorkData::getTransactionId().empty());
    EXPECT_EQ(NetWorkData::getTransactionCoin(), -10);
}

// The chart viewer's footer on show, once it has slid in and the screen takes taps.
ViewerFooterNode* viewerFooter() {
    ContextLayer* layer = ContextLayer::sContextLayer;
    // The lock count is kept under the layer's own category name. While it is above 0 the screen
    // is busy, and a tap sent then could be lost.
    if (!layer || LockManager::getInstance()->getCount(layer->getMyJobCategoryName()) > 0) return nullptr;
    // A footer that is still running an action counts as absent, because its buttons are not yet
    // at the positions the taps aim for.
    for (engine::Node* child : layer->getChildren())
        if (auto* footer = dynamic_cast<ViewerFooterNode*>(child)) return footer->getNumberOfRunningActions() == 0 ? footer : nullptr;
    return nullptr;
}
// The footer's buttons on the design screen (y down): back alone in the middle, or back and play.
constexpr float kFooterButtonY = 1920 - 200 + 104;
// With two buttons, play sits to the right of the middle, so a tap at 770 also serves to show that
// the lone back button at 540 is not hit there.
constexpr float kBackAloneX = 540, kPlayX = 770;

TEST_F(PageCommands, ThePreviewShowsTheChartAndItsPlayButtonStartsThePaidPlay) {
    sendCommand(R"({"command": [{"method": "openPreview", "params": {"yid": ")" + mChart + R"("}}]})");
    // The stage is compared as well as the screen type, since the viewer and the paid play are
    // both a RuraZizoredorScene.
    ASSERT_TRUE(runUntil([&] { return play() && play()->getStage() == DS_STAGE_VIEWER && viewerFooter(); }));
    EXPECT_EQ(S90GamePlay::gpRecord()->vazade_id, mChart);
    // Looking costs nothing.
    EXPECT_TRUE(NetWorkData::getTransactionId().empty());
    EXPECT_EQ(viewerFooter()->getRootMovie()->getCurrentLabel(), "back_play");
    screenshot("viewer");
    tap(kPlayX, kFooterButtonY);
    // Only the stage tells the new play from the viewer it replaces.
    ASSERT_TRUE(runUntil([&] { return play() && play()->getStage() == DS_STAGE_PLAY; }));
    EXPECT_EQ(S90GamePlay::gpRecord()->vazade_id, mChart);
    EXPECT_FALSE(NetWorkData::getTransactionId().empty());
    EXPECT_EQ(NetWorkData::getTransactionCoin(), -10);
}

TEST_F(PageCommandsShortOfCoins, ThePreviewOfAChartThePlayerCannotPayForOffersOnlyBack) {
    sendCommand(R"({"command": [{"method": "openPreview", "params": {"yid": ")" + mChart + R"("}}]})");
    ASSERT_TRUE(runUntil([&] { return play() && play()->getStage() == DS_STAGE_VIEWER && viewerFooter(); }));
    EXPECT_EQ(viewerFooter()->getRootMovie()->getCurrentLabel(), "back");
    // Where the play button would be, nothing starts.
    tap(kPlayX, kFooterButtonY);
    // Nothing is expected to happen, so there is no condition to wait for; the frames give a
    // wrongly started play time to appear.
    frames(60);
    EXPECT_EQ(play()->getStage(), DS_STAGE_VIEWER);
    tap(kBackAloneX, kFooterButtonY);
    ASSERT_TRUE(runUntil([&] { return screenName() == "SelectScene"; }));
    EXPECT_TRUE(NetWorkData::getTransactionId().empty());
    EXPECT_EQ(UserData::getCoin(), 9);
}

TEST_F(PageCommandsShortOfCoins, TooFewCoinsOpenNothing) {
    openGame(mChart);
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "コインが足りません。");
    EXPECT_TRUE(NetWorkData::getTransactionId().empty());
    pressAlertButton();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(screenName(), "SelectScene");
    EXPECT_EQ(UserData::getCoin(), 9);
}

TEST_F(PageCommands, AnEarlierOpenTransactionIsSettledByTheRecoveryAlert) {
    // A paid play that never settled (the game was killed during it).
    bool answered = false;
    QMWebAPI* api = QMWebAPI::create();
    api->begin_play(mChart, -10, nullptr);
    // The callback writes to a local by reference, so the test must wait for the answer before
    // going on.
    api->submit([&](bool) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    const std::string earlier = NetWorkData::getTransactionId();
    ASSERT_FALSE(earlier.empty());

    openGame(mChart);
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "前回のコイン処理が正しく完了していません。\n正常な状態へ修正します。");
    // The alert comes instead of the play: the new request does not go ahead while the earlier
    // transaction is open.
    EXPECT_EQ(play(), nullptr);
    pressAlertButton();
    // Its coin was below 0: committed, so the earlier play is paid for once.
    ASSERT_TRUE(runUntil([] { return NetWorkData::getTransactionId().empty(); }));
    // Cleared before the second request, or the wait below would pass at once on the first answer.
    answered = false;
    api = QMWebAPI::create();
    api->bootAccount(nullptr);
    api->submit([&](bool) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    // Booting the account fetches the balance from the service: 10 at the start, less 10 for the
    // earlier play, leaves 0.
    EXPECT_EQ(UserData::getCoin(), 0);
    // Starting again finds the coins spent on the earlier play.
    openGame(mChart);
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "コインが足りません。");
}

TEST_F(PageCommands, AChartThatCannotBeDownloadedShowsTheErrorAlert) {
    for (const char* yid : {"no-such-chart", "", "\\u0000"}) {
        SCOPED_TRACE(yid);
        openGame(yid);
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        EXPECT_EQ(play(), nullptr);
        EXPECT_TRUE(NetWorkData::getTransactionId().empty());
        pressAlertButton();
        // The alert must be gone before the next id, or that round's wait would be met by this
        // one.
        EXPECT_EQ(alert(), nullptr);
    }
}

TEST_F(PageCommands, StagesThisBuildCannotPlayAreRefused) {
    // A build without the calibration and viewer modules.
    ddPlayLinks().hasStage = [](DS_STAGE stage) { return stage != DS_STAGE_CALIBRATION && stage != DS_STAGE_VIEWER; };
    for (const char* command : {R"({"method": "openCalibration", "params": {"category": 1}})",
                                R"({"method": "openPreview", "params": {"yid": "1"}})"}) {
        SCOPED_TRACE(command);
        sendCommand(std::string(R"({"command": [)") + command + "]}");
        frames(60);
        EXPECT_EQ(screenName(), "SelectScene");
        // A refused command must also leave no lock behind, or the screen would stop taking input.
        EXPECT_EQ(LockManager::getInstance()->getCount("SelectScene"), 0);
    }
}

TEST_F(PageCommands, ScreenCommandsOpenTheirScreens) {
    struct Case {
        const char* command;
        const char* screen;
        int stage;  // of a play screen, else 0
    };
    const Case cases[] = {
        {R"({"method": "openTutorial"})", "RuraZizoredorScene", 2},
        {R"({"method": "openCalibration", "params": {"category": 0}})", "TutorialWelcomeScene", 0},
        {R"({"method": "openCalibration", "params": {"category": 1}})", "RuraZizoredorScene", 7},
        {R"({"method": "openCalibration", "params": {"category": "x"}})", "TutorialWelcomeScene", 0},
        {R"({"method": "openSelect", "params": {"url": "http://127.0.0.1:1/x"}})", "SelectScene", 0},
        {R"({"method": "forceUpdate"})", "ForceUpdateScene", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        engine::Director::getInstance()->replaceScene(SelectScene::createScene(1, "", "", false));
        frames(40);
        // openSelect goes from one SelectScene to another, so the name alone would match before
        // anything happened; the wait also needs a different screen.
        ContextLayer* before = screen();
        sendCommand(std::string(R"({"command": [)") + c.command + "]}");
        const std::string expected = c.screen;
        ASSERT_TRUE(runUntil([&] {
            // The forced update is read from the fixture's takeover record and not from the
            // current screen's name.
            if (expected == "ForceUpdateScene") return online_test::shownTakeover() == "forceUpdate";
            return screen() != before && screenName() == expected;
        }));
        if (c.stage) {
            ASSERT_NE(play(), nullptr);
            EXPECT_EQ(play()->getStage(), c.stage);
            // A play ends through its host, which lets go of the game system.
            ASSERT_TRUE(runUntil([&] { return play()->isReady(); }));
            // Ending the play here also lets the next case start from a fresh SelectScene with no
            // game running.
            RuraZizoredorScene::transitScene(3);
            ASSERT_TRUE(runUntil([&] { return play() == nullptr; }));
        }
    }
}

}  // namespace
