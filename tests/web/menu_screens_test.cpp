// The select and settings screens on the simulated web: which page each opens, the screen being
// busy while a page loads, the banner, the back key's rules, and the setting commands the game
// settings page sends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Game/ddGame.h"
#include "Classes/app/GameModules.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/screens/SettingMenuScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/Header.h"
#include "Classes/web/QMWebView.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/play_games_account.h"

using engine::headless::SimulatedPage;
using engine::headless::SimulatedPageContext;
using engine::headless::SimulatedWeb;

namespace {

// At the 60 frames a second that settle() reckons with, this is 30 frames. The tests look at the
// loading state 3 or 10 frames in, and settle() waits 40, so a change here must keep those on
// either side of the load's end.
constexpr double kLoadSeconds = 0.5;

// Every service page takes half a second to load; addresses holding "/broken" fail to connect.
class SlowPage : public SimulatedPage {
  public:
    // The list belongs to the fixture and outlives the page: TearDown clears the registered pages
    // and drops the host before the fixture's members are destroyed.
    explicit SlowPage(std::vector<std::string>* scripts) : mScripts(scripts) {}
    void onLoad(SimulatedPageContext& page, const std::string& url) override {
        page.setTitle("Page");
        page.setLoadTime(kLoadSeconds);
        if (url.find("/broken") != std::string::npos) page.failLoad(engine::WebView::kErrorCannotConnect);
    }
    // Keeps the scripts the app runs in the page, oldest first, so a test can read the app's
    // answer to a command from the end of the list.
    void onScript(SimulatedPageContext&, const std::string& script) override { mScripts->push_back(script); }

  private:
    std::vector<std::string>* mScripts;
};

// Runs the real screens on a headless host with a throwaway save directory and simulated pages. A
// test shows a screen, sends page commands, keys or taps, runs frames, then reads the screen, the
// shared web view or the stored settings. Settings, flags and the view are reached through static
// accessors, so SetUp resets the save before the modules are installed.
class MenuScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qm_menu_XXXXXX";
        // mkdtemp replaces the six X's in place, so the string needs a writable buffer and holds
        // the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern + "/";
        engine::FileUtils::getInstance().setWritablePath(mDir);
        SimpleSave::getInstance()->deleteSave();
        // The save object is a singleton that lives on from test to test. The settings page test
        // expects skin, quality and buffer to be 0 without setting them, while another test stores
        // 1, 3 and 1.
        SimpleSave::getInstance()->forceUpdate(Json());
        // Half the design size set below, 1080 by 1920; tap() relies on this factor of 0.5.
        host = engine::headless::HeadlessHost::create(540, 960);
        ASSERT_TRUE(host);
        engine::Director::getInstance()->setDesignResolutionSize(1080, 1920, engine::ResolutionPolicy::FIXED_WIDTH);
        SimulatedWeb::getInstance().install();
        SimulatedWeb::getInstance().clearPages();
        gUseTestPlayGamesAccount(mDir);
        gInstallGameModules();
        // The factory makes a new page object per call, all writing to the same list. It captures
        // the fixture, so it must be unregistered before the fixture goes.
        SimulatedWeb::getInstance().registerPage(QM_ROOT, [this] { return std::make_unique<SlowPage>(&scripts); });
    }
    void TearDown() override {
        // The scenes are released first, while the host they run on still exists; the directory
        // goes last, once nothing above needs it.
        engine::Director::getInstance()->reset();
        CommonLayer::resetStatic();
        SimulatedWeb::getInstance().clearPages();
        host.reset();
        // With an error code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    // Shows a screen and lets its first page load.
    void show(engine::Scene* scene) {
        // A failed ASSERT returns from this helper, not from the calling test, so tests that go on
        // to use the screen check shown() again.
        ASSERT_TRUE(scene);
        engine::Director::getInstance()->runWithScene(scene);
        settle();
    }
    // Long enough for a page to load and the screen's entry to end.
    void settle() { host->runFrames(int(kLoadSeconds * 60) + 10); }

    // Finds the first ContextLayer directly under the running scene; null if there is no scene or
    // no such child.
    ContextLayer* screen() const {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<ContextLayer*>(child)) return layer;
        return nullptr;
    }
    template <class T>
    T* shown() const {
        // Null both when no screen is up and when the screen is of another type, since
        // dynamic_cast passes null through.
        return dynamic_cast<T*>(screen());
    }
    bool busy() const {
        // Busy has two signs: a lock held under the screen's own category name, or a loading view
        // on it. A screen must be up, as the pointer is used unchecked.
        return LockManager::getInstance()->isLock(screen()->getMyJobCategoryName()) || screen()->getLoadingView();
    }
    // Read from the static at each call, so a test that changes screens does not hold on to an old
    // pointer.
    QMWebView* view() const { return CommonLayer::webContent; }
    // The page on show sends a command list, as its script would.
    void send(const std::string& command) {
        // The argument goes between the brackets of a JSON array, so one call can carry several
        // commands separated by commas. The JSON is URL-encoded because it travels as an address.
        // Three frames are enough for a command to act but far fewer than a page load, which lets
        // a test look at the screen just after openSetting.
        view()->loadURL("native:" + QMWebAPI::urlEncode("{\"command\": [" + command + "]}"));
        host->runFrames(3);
    }
    void pressBack() {
        const auto key = engine::EventKeyboard::KeyCode(ContextLayer::kBackKeyCode);
        // Press and release fall on two successive frames, and the four frames run below cover
        // both with two to spare. If the key starts a page load, the caller must still call
        // settle().
        host->queueInput(engine::headless::InputEvent::keyEvent(true, host->getFrameCount() + 1, key));
        host->queueInput(engine::headless::InputEvent::keyEvent(false, host->getFrameCount() + 2, key));
        host->runFrames(4);
    }
    // A tap at a point of the design screen, y down.
    void tap(float x, float yDown) {
        // From design units to the host's pixels: (945, 1820) becomes (472.5, 910). The y axis
        // points down in both, so it is not flipped.
        const engine::Vec2 point(x * 0.5f, yDown * 0.5f);
        using Kind = engine::headless::InputEvent::Kind;
        host->queueInput(engine::headless::InputEvent::touch(Kind::TOUCH_DOWN, host->getFrameCount() + 1, 0, point));
        // Steps past the press before the release is queued, so that the two arrive on different
        // frames.
        host->stepFrame();
        host->queueInput(engine::headless::InputEvent::touch(Kind::TOUCH_UP, host->getFrameCount() + 1, 0, point));
        host->runFrames(2);
    }
    AlertView* dialog() const {
        // Looks at the screen's direct children only and needs a screen to be up; null means no
        // dialog is open.
        for (engine::Node* child : screen()->getChildren())
            if (auto* alert = dynamic_cast<AlertView*>(child)) return alert;
        return nullptr;
    }

    std::string mDir;
    std::unique_ptr<engine::headless::HeadlessHost> host;
    std::vector<std::string> scripts;
    engine::LogCapture quiet;
};

// Whether an address is `pattern` with a player token (time-stamped, never the same twice) where
// the pattern says {uid}.
::testing::AssertionResult matches(const std::string& url, const std::string& pattern) {
    const std::size_t at = pattern.find("{uid}");
    // Without the placeholder the whole address must be equal.
    if (at == std::string::npos) {
        if (url == pattern) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << url << " is not " << pattern;
    }
    // 5 is the length of "{uid}". For "a/{uid}/b" the parts are "a/" and "/b".
    const std::string before = pattern.substr(0, at), after = pattern.substr(at + 5);
    // The strict size test comes first: it demands a token of at least one character and keeps the
    // subtractions below from wrapping around. "a/x1/b" has 6 characters against 4, leaving "x1"
    // as the token. A slash or a percent sign in the token fails, so it cannot hide an extra path
    // segment.
    const bool ok = url.size() > before.size() + after.size() && url.compare(0, before.size(), before) == 0 &&
                    url.compare(url.size() - after.size(), after.size(), after) == 0 &&
                    url.substr(before.size(), url.size() - before.size() - after.size())
                            .find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") ==
                        std::string::npos;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << url << " does not match " << pattern;
}

// Checks the address rule alone, with no screen shown. A chart id wins over a given address, a
// given web address wins over the tab, and tabs 2 and 3 share the favourites page.
TEST_F(MenuScreens, SelectOpensTheChartPageTheGivenAddressOrItsTabsStartPage) {
    struct Case {
        int tab;
        std::string address, chartId, expected;
    };
    const std::string v = QM_URLV;
    const Case cases[] = {
        {1, "", "", v + "vazade/search_youtube_vazade/{uid}"},
        {2, "", "", v + "vazade/favorite_list/{uid}"},
        {3, "", "", v + "vazade/favorite_list/{uid}"},
        {1, v + "ranking/x", "", v + "ranking/x"},
        {1, v + "ranking/x", "42", v + "youtube/detail/{uid}/verbose/42/"},
        // An id is one path segment; an address that is not a web page opens the start page.
        {1, "", "1/../../x", v + "youtube/detail/{uid}/verbose/1%2f..%2f..%2fx/"},
        {1, "file:///etc/passwd", "", v + "vazade/search_youtube_vazade/{uid}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " " + c.chartId);
        EXPECT_TRUE(matches(SelectScene::addressFor(FooterNode::FOOTER_TAB(c.tab), c.address, c.chartId), c.expected));
    }
}

TEST_F(MenuScreens, SelectIsBusyWhileItsPageLoadsAndShowsTheBannerExceptOnDetailPages) {
    // Not show(), which would run past the loading state this test has to see first.
    engine::Director::getInstance()->runWithScene(SelectScene::createScene(1, "", "", false));
    host->runFrames(10);
    auto* select = shown<SelectScene>();
    ASSERT_TRUE(select);
    EXPECT_EQ(Footer::getTab(), FooterNode::TAB_PLAY);
    EXPECT_TRUE(busy());
    settle();
    EXPECT_FALSE(busy());
    EXPECT_TRUE(view()->isVisible());
    // Compared with the address the screen kept, because asking addressFor() again would give a
    // different token.
    EXPECT_EQ(view()->getURL(), select->getStartAddress());
    EXPECT_EQ(ApplilinkConnect::bannerPlacement(), "ADL_OTHER");

    // The chart id makes this a detail page, loaded in the same view under the same screen: the
    // busy state must come back and the banner must go.
    view()->loadURL(SelectScene::addressFor(FooterNode::TAB_PLAY, "", "c1"));
    host->runFrames(10);
    EXPECT_TRUE(busy());
    settle();
    EXPECT_FALSE(busy());
    EXPECT_EQ(ApplilinkConnect::bannerPlacement(), "");
}

TEST_F(MenuScreens, APageThatFailsToLoadLeavesTheScreenFreeWithTheErrorBanner) {
    show(SelectScene::createScene(1, QM_URLV + "broken/page", "", false));
    ASSERT_TRUE(shown<SelectScene>());
    EXPECT_FALSE(busy());
    // By now show() has run past the load time, so the failure has been reported and the error
    // node stands in for the hidden view.
    EXPECT_TRUE(view()->hasErrorNode());
    EXPECT_FALSE(view()->isVisible());
    // The back key works again: the first press takes the banner away.
    pressBack();
    EXPECT_FALSE(view()->hasErrorNode());
}

TEST_F(MenuScreens, BackOnThePlayTabWalksThePagesThenAsksToQuit) {
    show(SelectScene::createScene(1, "", "", false));
    SelectScene* select = shown<SelectScene>();
    ASSERT_TRUE(select);
    // The header's back button is there only where the back key goes back.
    const std::string start = view()->getURL();
    EXPECT_TRUE(Header::headerNode->isBackHidden());
    view()->loadURL(SelectScene::addressFor(FooterNode::TAB_PLAY, "", "c1"));
    settle();
    // Makes sure the view really moved, or the return to the start page below would prove nothing.
    ASSERT_NE(view()->getURL(), start);
    EXPECT_FALSE(Header::headerNode->isBackHidden());

    pressBack();  // back in the page history, on the same screen
    settle();
    // The same pointer shows that the key went back in the view's history without building a new
    // screen. The address can be compared exactly since the history returns the one already used,
    // token included.
    EXPECT_EQ(shown<SelectScene>(), select);
    EXPECT_EQ(view()->getURL(), start);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(Header::headerNode->isBackHidden());

    pressBack();  // on the start page: the quit dialog
    ASSERT_TRUE(dialog());
    EXPECT_EQ(shown<SelectScene>(), select);
}

TEST_F(MenuScreens, BackWithNoHistoryReturnsToThePlayTabsStartPage) {
    struct Case {
        const char* what;
        // A function rather than a scene, so each scene is created in its own turn and not while
        // the table is being built.
        std::function<engine::Scene*()> make;
    };
    const Case cases[] = {
        {"another page of the play tab", [] { return SelectScene::createScene(1, QM_URLV + "ranking/x", "", false); }},
        {"a chart's page", [] { return SelectScene::createScene(1, "", "c1", false); }},
        {"the favourites", [] { return SelectScene::createScene(2, "", "", false); }},
        {"the settings", [] { return SettingMenuScene::createScene(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.make());
        // Kept just to be compared later: the back key replaces this screen, so it must not be
        // used through this pointer afterwards.
        ContextLayer* before = screen();
        EXPECT_FALSE(Header::headerNode->isBackHidden());
        pressBack();
        settle();
        auto* select = shown<SelectScene>();
        ASSERT_TRUE(select);
        EXPECT_NE(select, before);
        EXPECT_EQ(select->getTab(), FooterNode::TAB_PLAY);
        // The new screen's address carries a new token, so the page is recognised by kind and not
        // by an exact string.
        EXPECT_TRUE(SelectScene::isPlayStartPage(view()->getURL())) << view()->getURL();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_TRUE(Header::headerNode->isBackHidden());
    }
}

TEST_F(MenuScreens, SettingCommandsStoreExactlyWhatThePageSends) {
    show(SettingMenuScene::createScene());
    ASSERT_TRUE(shown<SettingMenuScene>());
    EXPECT_EQ(Footer::getTab(), FooterNode::TAB_SETTING);
    EXPECT_TRUE(matches(view()->getURL(), QM_URLV + "other/top/{uid}"));
    struct Case {
        std::string command;
        // Getters with a bool result are wrapped to return int, so one column of expected values
        // serves all the settings.
        std::function<int()> stored;
        int expected;
    };
    // The order matters. Speed 0 follows 6 and the empty setSkin follows a stored 1, so a command
    // that was ignored would leave the old value and fail. The last speed row leaves 99999 for the
    // check after the loop.
    const Case cases[] = {
        {R"({"method": "setSkin", "params": {"skinNum": 1}})", GameSetting::getSkin, 1},
        {R"({"method": "setSpeed", "params": {"speed": 6}})", GameSetting::getSpeed, 6},
        {R"({"method": "setSpeed", "params": {"speed": 0}})", GameSetting::getSpeed, 0},
        // Out of the page's range: stored as sent, bounded where the play uses it.
        {R"({"method": "setSpeed", "params": {"speed": 99999}})", GameSetting::getSpeed, 99999},
        {R"({"method": "setQuality", "params": {"quality": 3}})", GameSetting::getVideoQuality, 3},
        {R"({"method": "setbar", "params": {"isMove": true}})", [] { return int(GameSetting::getMovebar()); }, 1},
        {R"({"method": "setbar", "params": {"isMove": false}})", [] { return int(GameSetting::getMovebar()); }, 0},
        {R"({"method": "setIsUseBuffer", "params": {"isUse": true}})", [] { return int(GameSetting::getUseBuffer()); }, 1},
        // A missing member reads as 0.
        {R"({"method": "setSkin", "params": {}})", GameSetting::getSkin, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        send(c.command);
        EXPECT_EQ(c.stored(), c.expected);
        EXPECT_FALSE(busy());
    }
    // The stored speed is still 99999 here, yet gHiSpeed() gives the maximum; -3 likewise gives
    // the minimum. The limits are applied on reading, not on storing.
    EXPECT_EQ(gHiSpeed(), kHiSpeedMax);
    GameSetting::setSpeed(-3);
    EXPECT_EQ(gHiSpeed(), kHiSpeedMin);
}

TEST_F(MenuScreens, ASettingSentWhileAPageLoadsIsRefusedAndTheSettingsPageCarriesTheNewValues) {
    show(SettingMenuScene::createScene());
    // A start value that differs from both the 6 to be stored and the 1 to be refused.
    GameSetting::setSpeed(2);
    send(R"({"method": "setSpeed", "params": {"speed": 6}}, {"method": "setbar", "params": {"isMove": true}})");
    send(R"({"method": "openSetting"})");
    // The settings page is loading: the screen is busy and a setting changes nothing.
    EXPECT_TRUE(busy());
    send(R"({"method": "setSpeed", "params": {"speed": 1}})");
    EXPECT_EQ(GameSetting::getSpeed(), 6);
    settle();
    EXPECT_FALSE(busy());
    const std::string url = view()->getURL();
    // rfind with position 0 can match only at the start, so this is a prefix test; the token and
    // the query follow.
    EXPECT_EQ(url.rfind(QM_URLV + "other/game_config/?uid=", 0), 0u) << url;
    const std::pair<const char*, const char*> query[] = {
        {"skin", "0"}, {"bar", "1"}, {"speed", "6"}, {"quality", "0"}, {"buffer", "0"}};
    // Bar 1 and speed 6 come from the commands sent above, and speed 6 also shows that the refused
    // 1 did not reach the address. The rest are the values of the emptied save.
    for (const auto& [key, value] : query) EXPECT_EQ(SimulatedPage::queryValue(url, key), value) << key;
    // Loaded, the next setting is stored.
    send(R"({"method": "setSpeed", "params": {"speed": 1}})");
    EXPECT_EQ(GameSetting::getSpeed(), 1);
}

TEST_F(MenuScreens, NewBadgesFollowTheNoticeNewsAndPresentFlags) {
    show(SettingMenuScene::createScene());
    struct Case {
        bool notice, news, present;
        const char* script;
    };
    // The notice flag lights both badges only when news and present are both off, as in the second
    // row. If either is on, each badge follows its own flag: notice with news gives true and
    // false, in the third row.
    const Case cases[] = {
        {false, false, false, R"(setNewBadge({"notification_news_flg": false, "notification_present_flg": false});)"},
        {true, false, false, R"(setNewBadge({"notification_news_flg": true, "notification_present_flg": true});)"},
        {true, true, false, R"(setNewBadge({"notification_news_flg": true, "notification_present_flg": false});)"},
        {true, false, true, R"(setNewBadge({"notification_news_flg": false, "notification_present_flg": true});)"},
        {false, true, true, R"(setNewBadge({"notification_news_flg": true, "notification_present_flg": true});)"},
    };
    for (const Case& c : cases) {
        FlagData::setNotification(c.notice);
        FlagData::setNews(c.news);
        FlagData::setPresent(c.present);
        send(R"({"method": "getNewBadge"})");
        // back() on an empty vector is undefined. The list is not cleared between rows, but
        // neighbouring rows expect different scripts, so a leftover from the row before would fail
        // the comparison.
        ASSERT_FALSE(scripts.empty());
        EXPECT_EQ(scripts.back(), c.script);
    }
}

TEST_F(MenuScreens, SettingCommandsDoNothingOnceTheSelectScreenHasTheView) {
    show(SettingMenuScene::createScene());
    // The second screen takes over the shared view, so the command below is sent from a page that
    // now belongs to the select screen, and the speed stays at 3.
    show(SelectScene::createScene(1, "", "", false));
    GameSetting::setSpeed(3);
    send(R"({"method": "setSpeed", "params": {"speed": 7}})");
    EXPECT_EQ(GameSetting::getSpeed(), 3);
}

TEST_F(MenuScreens, FooterTabsOpenTheirScreens) {
    show(SelectScene::createScene(1, "", "", false));
    // The footer's 200-high bar at the bottom of the design screen, four tabs across.
    struct Case {
        float x;
        const char* screen;
        FooterNode::FOOTER_TAB tab;
    };
    // Four tabs across 1080 are 270 wide, with centres at 135, 405, 675 and 945. Starting on the
    // play tab, each tap leads to a different tab from the one before.
    const Case cases[] = {
        {945, "SettingMenuScene", FooterNode::TAB_SETTING},
        {405, "SelectScene", FooterNode::TAB_FAVORITE},
        {135, "SelectScene", FooterNode::TAB_PLAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // 1820 is 100 above the bottom edge, the middle of the 200-high bar.
        tap(c.x, 1820);
        settle();
        ASSERT_TRUE(screen());
        EXPECT_EQ(screen()->getMyJobCategoryName(), c.screen);
        // Two of the tabs share SelectScene, so the screen's name alone would not tell favourites
        // from play.
        EXPECT_EQ(Footer::getTab(), c.tab);
    }
}

}  // namespace
