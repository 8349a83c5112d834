// The game's web view on the simulated web: a menu screen with the shared furniture shows service
// pages, the pages call the game through native: addresses, and the game answers, frame by frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/app/GameModules.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/Header.h"
#include "Classes/ui/Toasts.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/WebAlertView.h"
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

// A service page: its title comes from the query ("title"), an address to go to once loaded
// from "go", and a failure code from "fail". It records the scripts the game runs in it.
class ServicePage : public SimulatedPage {
  public:
    // The scripts of all service pages land in the fixture's one list, which is borrowed here and
    // has to outlive the pages.
    explicit ServicePage(std::vector<std::string>* scripts) : mScripts(scripts) {}
    void onLoad(SimulatedPageContext& page, const std::string& url) override {
        page.setTitle(queryValue(url, "title"));
        const std::string go = queryValue(url, "go");
        if (!go.empty()) page.navigate(go, 0.1);
        const std::string fail = queryValue(url, "fail");
        // The code must be a number, since stoi throws on other text; a minus sign is accepted, as
        // in fail=-1004.
        if (!fail.empty()) page.failLoad(std::stoi(fail));
    }
    void onScript(SimulatedPageContext&, const std::string& script) override { mScripts->push_back(script); }

  private:
    std::vector<std::string>* mScripts;
};

// A menu screen: the furniture and the shared web view between header and footer.
class MenuScreen : public ContextLayer {
  public:
    // The new screen belongs to the autorelease pool, so a caller has to add it to a parent before
    // the pool is drained. If init fails, it is deleted here and the caller gets null.
    static MenuScreen* create() {
        auto* screen = new MenuScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
    void initContext() override {
        mCommon = CommonLayer::create(this, true, true);
        addChild(mCommon);
        mView = mCommon->getWebView();
        // Without a web view the screen still stands, but view() stays null; SetUp checks for that
        // before a test begins.
        if (!mView) return;
        mView->addToParent(this, 5);
        // Counting instead of closing keeps the screen up, so a test can see how often the view
        // asked to be closed.
        mView->closeEvent = [this] { ++closeEvents; };
    }
    // This is also the name under which the screen is locked: the lock tests retain and release
    // "MenuScreen".
    std::string getMyJobCategoryName() const override { return "MenuScreen"; }
    QMWebView* view() const { return mView; }
    CommonLayer* common() const { return mCommon; }
    int closeEvents = 0;

  private:
    CommonLayer* mCommon = nullptr;
    // Not owned by this screen: the view is shared and moves on to the next menu screen.
    QMWebView* mView = nullptr;
};

// "native:" + the percent-encoded command list.
std::string native(const std::string& json) {
    return "native:" + QMWebAPI::urlEncode(json);
}

}  // namespace

// Runs the game's real web view, header and footer on a headless host, with simulated pages in
// place of the service. The tests act through open() and send(), which also run the frames the
// work needs.
class WebBridge : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qm_web_XXXXXX";
        // mkdtemp writes the final name over the X characters in place, so pattern itself holds
        // the new directory's path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern + "/";
        // Set ahead of the steps that may write files, so that these go to this test's own
        // directory, which TearDown removes.
        engine::FileUtils::getInstance().setWritablePath(mDir);
        SimpleSave::getInstance()->deleteSave();
        host = engine::headless::HeadlessHost::create(540, 960);
        ASSERT_TRUE(host);
        // The design is twice the window in both directions (1080/540 = 1920/960 = 2), so SHOW_ALL
        // fits it without borders.
        engine::Director::getInstance()->setDesignResolutionSize(1080, 1920, engine::ResolutionPolicy::SHOW_ALL);
        SimulatedWeb::getInstance().install();
        SimulatedWeb::getInstance().clearPages();
        gUseTestPlayGamesAccount(mDir);
        gInstallGameModules();
        root = QM_ROOT;
        SimulatedWeb::getInstance().registerPage(root, [this] { return std::make_unique<ServicePage>(&scripts); });
        // Video addresses have a root of their own, so they need a second registration to find a
        // page.
        SimulatedWeb::getInstance().registerPage(QMWebView::videoEmbedRoot(),
                                                 [this] { return std::make_unique<ServicePage>(&scripts); });
        engine::Scene* scene = engine::Scene::create();
        screen = MenuScreen::create();
        ASSERT_TRUE(screen);
        scene->addChild(screen);
        engine::Director::getInstance()->runWithScene(scene);
        // Lets the scene start and the screen take the shared web view before it is checked.
        host->runFrames(3);
        ASSERT_TRUE(screen->view());
        // Start-up must not leave anything in the records of the application, because a test
        // compares the whole openedURLs() list.
        host->getApplication().reset();
    }
    void TearDown() override {
        // The shared furniture is let go while the director and the host still exist, and the host
        // goes after the director's scenes. The directory is removed last; with the error code, a
        // failed removal does not throw.
        CommonLayer::resetStatic();
        engine::Director::getInstance()->reset();
        SimulatedWeb::getInstance().clearPages();
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    QMWebView* view() const { return screen->view(); }
    // Loads a service page and lets it finish.
    void open(const std::string& query) {
        // The query is used as it stands, so special characters in a value have to be encoded by
        // the caller, as in title=Chart%201.
        view()->loadURL(root + "page?" + query);
        host->runFrames(4);
    }
    // The page on show sends a command list, as its script would.
    void send(const std::string& json) {
        // The address goes through loadURL, where the view picks out the commands and refuses the
        // navigation, so the page on show stays.
        view()->loadURL(native(json));
        host->runFrames(3);
    }
    std::string headerTitle() const { return Header::headerNode->getText("txt_title"); }

    std::string mDir;
    std::unique_ptr<engine::headless::HeadlessHost> host;
    std::string root;
    std::vector<std::string> scripts;
    MenuScreen* screen = nullptr;
    // As a member it exists before SetUp and until after TearDown, so tests can also search it for
    // expected log texts.
    engine::LogCapture quiet;
};

// The script comes from the game: once a page has finished, the view calls onDidFinishLoading() in
// it.
TEST_F(WebBridge, ApprovedPageIsShownWithItsTitleAndToldItFinished) {
    open("title=Ranking");
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(headerTitle(), "Ranking");
    EXPECT_EQ(view()->getLastURL(), root + "page?title=Ranking");
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(scripts.back(), "onDidFinishLoading()");
    // Pages see the platform's user agent with the game's suffix; service requests send the same.
    EXPECT_EQ(view()->getUserAgent(), NetWorkData::getUserAgent() + QMWebAPI::getAddUserAgent());
}

TEST_F(WebBridge, TitlesThatAreEmptyOrAddressesLeaveTheHeader) {
    open("title=News");
    // The second title decodes to a web address. In both cases the header must keep the title of
    // the page opened before.
    for (const char* query : {"title=", "title=http%3A%2F%2F127.0.0.1%2Fpage"}) {
        SCOPED_TRACE(query);
        open(query);
        EXPECT_EQ(headerTitle(), "News");
        EXPECT_EQ(view()->getTitleText(), "News");
    }
}

// Tab value 2 selects TAB_FAVORITE. The URL is compared before and after, because a command must
// not count as a page load.
TEST_F(WebBridge, SetTabSelectsTheTabAndLoadsNothing) {
    open("title=Play");
    const std::string shown = view()->getURL();
    send(R"({"command": [{"method": "setTab", "params": {"tab": 2}}]})");
    EXPECT_EQ(Footer::getTab(), FooterNode::TAB_FAVORITE);
    EXPECT_EQ(view()->getURL(), shown);
    EXPECT_TRUE(view()->isVisible());
}

TEST_F(WebBridge, SetTabIgnoresValuesOutsideTheTabs) {
    Footer::setTab(FooterNode::TAB_EDIT);
    for (const char* tab : {"0", "5", "\"2\"", "2.5", "null", "-1"}) {
        SCOPED_TRACE(tab);
        send(std::string(R"({"command": [{"method": "setTab", "params": {"tab": )") + tab + "}}]}");
        EXPECT_EQ(Footer::getTab(), FooterNode::TAB_EDIT);
    }
}

TEST_F(WebBridge, CommandsRunInListOrderAndUnknownNamesAreSkipped) {
    std::vector<std::string> ran;
    // dump() gives the parameter back as JSON text, so the number 1 is recorded as "first 1".
    view()->addCommand("first", [&](QMWebView*, const Json& p) { ran.push_back("first " + p["n"].dump()); });
    view()->addCommand("second", [&](QMWebView*, const Json& p) { ran.push_back("second " + p["n"].dump()); });
    struct Case {
        const char* list;
        std::vector<std::string> expected;
    } cases[] = {
        {R"([{"method": "first", "params": {"n": 1}}, {"method": "second", "params": {"n": 2}}])",
         {"first 1", "second 2"}},
        {R"([{"method": "second", "params": {"n": 1}}, {"method": "first", "params": {"n": 2}}])",
         {"second 1", "first 2"}},
        {R"([{"method": "noSuchCommand", "params": {}}, {"method": "second", "params": {"n": 3}}])", {"second 3"}},
        {R"([{"method": 7}, "first", null, {"params": {}}, {"method": "first", "params": {"n": 4}}])", {"first 4"}},
        {R"([])", {}},
    };
    // Entries are judged one by one. In the fourth list a numeric method, a plain string, a null
    // and an entry without a method are passed over, and the fifth entry still runs as "first 4".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ran.clear();
        send(std::string(R"({"command": )") + c.list + "}");
        EXPECT_EQ(ran, c.expected);
    }
}

// Here the text as a whole is wrong: no JSON, a command that is no array, a bare array, an empty
// text or one cut short. Such text must also not count as a failed load, so the page stays visible
// without an error banner.
TEST_F(WebBridge, CommandTextsThatAreNotListsRunNothingAndLoadNothing) {
    open("title=Play");
    int runs = 0;
    view()->addCommand("first", [&](QMWebView*, const Json&) { ++runs; });
    std::string many = R"({"command": [)";
    // Counting from 0 up to and including kMaxCommands gives one entry more than the limit. The
    // list is then dropped as a whole and not cut to size, so runs stays 0.
    for (std::size_t i = 0; i <= URLCommand::kMaxCommands; ++i) many += std::string(i ? "," : "") + R"({"method": "first"})";
    many += "]}";
    for (const std::string& text :
         {std::string("not json"), std::string(R"({"command": {"method": "first"}})"),
          std::string(R"({"command": "first"})"), std::string(R"([{"method": "first"}])"), std::string(""),
          std::string(R"({"command": [{"method": "first")"), many}) {
        // The list above the limit is long, so the failure trace shows its first 60 characters.
        SCOPED_TRACE(text.substr(0, 60));
        send(text);
        EXPECT_EQ(runs, 0);
        EXPECT_TRUE(view()->isVisible());
        EXPECT_FALSE(view()->hasErrorNode());
    }
}

// The address starts with the service root and holds "native:" in its query alone. Commands are
// taken from addresses that begin with it, so this one loads like any other page.
TEST_F(WebBridge, NativeInsideAnOrdinaryAddressIsDataNotCommands) {
    int runs = 0;
    view()->addCommand("first", [&](QMWebView*, const Json&) { ++runs; });
    // A query may keep the colon as it is.
    const std::string search = root + "page?title=Search&q=" + native(R"({"command": [{"method": "first"}]})");
    view()->loadURL(search);
    host->runFrames(4);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(view()->getURL(), search);
    EXPECT_EQ(headerTitle(), "Search");
}

TEST_F(WebBridge, PageCommandsOfOtherModulesRunThroughTheirInstalledHandlers) {
    std::vector<std::string> names;
    // Only the dispatcher's own commands, then one module's handler.
    URLCommand::resetPageCommands();
    // The handler is registered with URLCommand and not with one view, so it is told which view
    // the command came from.
    URLCommand::setPageCommand("setCoin", [&](QMWebView* v, const Json& p) {
        names.push_back(p["coin"].dump() + (v == view() ? " on this view" : " on another view"));
    });
    send(R"({"command": [{"method": "openSelect", "params": {"url": "x"}}, {"method": "setCoin", "params": {"coin": 5}}]})");
    // Page commands outlast a test. The handler refers to the local names list, so it is removed
    // and the game's own set is put back before the checks.
    URLCommand::resetPageCommands();
    gInstallGameModules();
    // "openSelect" has no handler in this test: it is known, logged and does nothing.
    EXPECT_EQ(names, std::vector<std::string>{"5 on this view"});
    EXPECT_TRUE(quiet.contains("URLCommand::run openSelect: not available"));
}

// An outside address goes to the browser and the page on show stays. Addresses under the service
// root or the video root load in the view and leave the browser count at one.
TEST_F(WebBridge, OutsideLinksOpenTheBrowserAndServiceOrVideoAddressesLoadHere) {
    open("title=Play");
    view()->loadURL("https://example.org/news");
    host->runFrames(3);
    EXPECT_EQ(host->getApplication().openedURLs(), std::vector<std::string>{"https://example.org/news"});
    EXPECT_EQ(view()->getURL(), root + "page?title=Play");

    for (const std::string& url : {root + "page?title=Inside", QMWebView::videoEmbedRoot() + "abc?title=Video"}) {
        SCOPED_TRACE(url);
        view()->loadURL(url);
        host->runFrames(3);
        EXPECT_EQ(view()->getURL(), url);
    }
    EXPECT_EQ(host->getApplication().openedURLs().size(), 1u);
}

TEST_F(WebBridge, NavigationIsRefusedWhileTheScreensLockIsHeld) {
    open("title=Play");
    int runs = 0;
    view()->addCommand("first", [&](QMWebView*, const Json&) { ++runs; });
    // Takes the screen's lock by its category name, as other game code would while the screen is
    // busy.
    LockManager::getInstance()->retain("MenuScreen");
    view()->loadURL(root + "page?title=Other");
    send(R"({"command": [{"method": "first"}]})");
    host->runFrames(3);
    EXPECT_EQ(view()->getURL(), root + "page?title=Play");
    EXPECT_EQ(runs, 0);
    // Requests made under the lock were refused and not kept for later: after the release one more
    // command is sent, and the count is 1, not 2.
    LockManager::getInstance()->release("MenuScreen");
    send(R"({"command": [{"method": "first"}]})");
    EXPECT_EQ(runs, 1);
}

TEST_F(WebBridge, InterruptedLoadsAreNotReportedOthersShowTheErrorBanner) {
    struct Case {
        std::string url;
        bool reported;
    } cases[] = {
        {root + "page?fail=102", false},
        {"about:blank", false},
        {root + "page?fail=-1009", true},
        {root + "page?fail=-1004", true},
    };
    // Every case starts from a good page without a banner, so a banner seen afterwards comes from
    // the case's own address.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        open("title=Play");
        ASSERT_FALSE(view()->hasErrorNode());
        view()->loadURL(c.url);
        host->runFrames(4);
        EXPECT_EQ(view()->hasErrorNode(), c.reported);
        // The banner sits on the screen, and goes with the next approved load.
        if (c.reported) {
            bool onScreen = false;
            // The cast gives null for children of other types, so a single ErrorNode among them is
            // enough to set the flag.
            for (engine::Node* child : screen->getChildren()) onScreen = onScreen || dynamic_cast<ErrorNode*>(child);
            EXPECT_TRUE(onScreen);
            EXPECT_FALSE(view()->isVisible());
        }
        view()->onClose();
        host->runFrames(2);
    }
}

TEST_F(WebBridge, ALoadStoppedHalfWayIsNotReported) {
    open("title=Play");
    // Lies under the service root that is already registered, and is taken for its own address
    // although the root matches too.
    SimulatedWeb::getInstance().registerPage(root + "slow", [] {
        struct Slow : SimulatedPage {
            void onLoad(SimulatedPageContext& page, const std::string&) override { page.setLoadTime(1.0); }
        };
        return std::make_unique<Slow>();
    });
    view()->loadURL(root + "slow");
    // Three frames are far less than the page's load time of one second, so the stop meets a load
    // that is still running.
    host->runFrames(3);
    view()->stopLoading();  // reported as -999, cancelled
    host->runFrames(3);
    EXPECT_FALSE(view()->hasErrorNode());
}

// Three addresses are turned down first: one outside the call base, one that is not a string, and
// one that has the base in its query only. The check has to look at the start of the address.
TEST_F(WebBridge, ChildViewsOnlyUnderTheCallBaseAndOnlyOneAtATime) {
    open("title=Charts");
    send(R"({"command": [{"method": "openNewWebView", "params": {"url": "https://example.org/child"}}]})");
    EXPECT_EQ(view()->getChildView(), nullptr);
    send(R"({"command": [{"method": "openNewWebView", "params": {"url": 5}}]})");
    EXPECT_EQ(view()->getChildView(), nullptr);
    // An outside address that only mentions the call base stays outside.
    send(R"({"command": [{"method": "openNewWebView", "params": {"url": "https://example.org/?next=)" + QM_URLV +
         R"("}}]})");
    EXPECT_EQ(view()->getChildView(), nullptr);

    // The address keeps its encoded space (%20) when it is loaded, while the title read from it is
    // decoded to "Chart 1".
    const std::string first = QM_URLV + "chart?title=Chart%201";
    send(R"({"command": [{"method": "openNewWebView", "params": {"url": ")" + first + R"(", "isUseVideo": true}}]})");
    QMWebView* child = view()->getChildView();
    ASSERT_NE(child, nullptr);
    host->runFrames(3);
    EXPECT_EQ(child->getURL(), first);
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(view()->isVisible());
    // The child takes the exact place of its parent view, which is hidden and not removed.
    EXPECT_EQ(child->getFrame(), view()->getFrame());
    EXPECT_EQ(headerTitle(), "Chart 1");

    send(R"({"command": [{"method": "openNewWebView", "params": {"url": ")" + QM_URLV + R"(other"}}]})");
    // The same pointer as before: a second request leaves the open child alone and does not
    // replace it.
    EXPECT_EQ(view()->getChildView(), child);
}

// The root notes TAB_FAVORITE when the Favourites load starts. The child is opened and the tab
// moved to TAB_SETTING, so going back has something to restore. Closing a child must not run the
// close event of the root.
TEST_F(WebBridge, BackInAChildClosesItAndRestoresTabAndTitleBackOnTheRootRunsCloseEvent) {
    open("title=Charts");
    Footer::setTab(FooterNode::TAB_FAVORITE);
    open("title=Favourites");  // the tab is taken when a load starts
    send(R"({"command": [{"method": "openNewWebView", "params": {"url": ")" + QM_URLV + R"(chart?title=Chart"}}]})");
    host->runFrames(3);
    ASSERT_NE(view()->getChildView(), nullptr);
    Footer::setTab(FooterNode::TAB_SETTING);

    view()->onBack();
    host->runFrames(2);
    EXPECT_EQ(view()->getChildView(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(Footer::getTab(), FooterNode::TAB_FAVORITE);
    EXPECT_EQ(headerTitle(), "Favourites");
    EXPECT_EQ(screen->closeEvents, 0);

    // The root went back once already (Charts -> Favourites): one step back, then close.
    view()->onBack();
    host->runFrames(3);
    EXPECT_EQ(view()->getURL(), root + "page?title=Charts");
    // With no history left the root has nowhere to go back to, so both onClose() and onBack() end
    // in the close event.
    view()->clearHistory();
    EXPECT_FALSE(view()->onClose());
    EXPECT_EQ(screen->closeEvents, 1);
    view()->onBack();
    EXPECT_EQ(screen->closeEvents, 2);
}

// The button is hidden when the root has no history and checkExGoBack returns false. On "Second"
// the history alone shows it; in the last part the owner's answer alone does.
TEST_F(WebBridge, BackButtonHiddenOnlyWhereTheRootCannotGoBackAndTheOwnerAllows) {
    view()->checkExGoBack = [] { return false; };
    open("title=Top");
    EXPECT_TRUE(Header::headerNode->isBackHidden());
    open("title=Second");
    EXPECT_FALSE(Header::headerNode->isBackHidden());
    view()->clearHistory();
    view()->checkExGoBack = [] { return true; };
    open("title=Third");
    // Opening "Third" made "Second" a step back again, so the history has to be cleared once more
    // before the owner's answer is what counts.
    view()->clearHistory();
    view()->updateCanBack();
    host->runFrames(1);
    EXPECT_FALSE(Header::headerNode->isBackHidden());
}

TEST_F(WebBridge, TheSharedViewMovesToTheNextMenuScreenCleared) {
    open("title=Play");
    send(R"({"command": [{"method": "openNewWebView", "params": {"url": ")" + QM_URLV + R"(chart?title=C"}}]})");
    ASSERT_NE(view()->getChildView(), nullptr);
    // Kept for comparison: the new screen must get this very object, not a new view.
    QMWebView* shared = view();
    MenuScreen* next = MenuScreen::create();
    ASSERT_TRUE(next);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(next);
    engine::Director::getInstance()->replaceScene(scene);
    host->runFrames(3);
    EXPECT_EQ(next->view(), shared);
    EXPECT_EQ(shared->getChildView(), nullptr);
    EXPECT_EQ(shared->getParent(), next);
    // view() goes through screen, so it has to point to the screen that is now running.
    screen = next;
}

TEST_F(WebBridge, GetAchievementAnswersWithAJavaScriptCall) {
    open("title=Profile");
    // Removes the onDidFinishLoading() call that opening the page caused, so the one script left
    // is the answer to the command.
    scripts.clear();
    send(R"({"command": [{"method": "getAchievement"}]})");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].rfind("setAchievement(", 0), 0u);
    // The achievement data itself is left open; the test fixes the shape "setAchievement(...);" of
    // the call.
    EXPECT_EQ(scripts[0].substr(scripts[0].size() - 2), ");");
}

TEST_F(WebBridge, OverlayPageClosesByItsCommandAndAFailedLoadShowsTheNetworkAlert) {
    bool closed = false;
    // Held by the test too, so that it can be asked for its parent once it has closed.
    engine::RefPtr<WebAlertView> overlay(WebAlertView::create(root + "page?title=Terms"));
    ASSERT_TRUE(overlay.get());
    overlay->setCloseEvent([&] { closed = true; });
    screen->addChild(overlay.get(), 800);
    host->runFrames(4);
    QMWebView* page = overlay->getWebView();
    EXPECT_TRUE(page->isVisible());
    const engine::Rect frame = page->getFrame();
    EXPECT_EQ(frame.origin.x, WebAlertView::kInset);
    // The inset is taken off on both sides of the 1080 wide design.
    EXPECT_EQ(frame.size.width, 1080 - 2 * WebAlertView::kInset);
    // Sent through the overlay's own page, since the close has to reach the overlay and not the
    // view of the screen below.
    page->loadURL(native(R"({"command": [{"method": "close"}]})"));
    host->runFrames(3);
    EXPECT_TRUE(closed);
    EXPECT_EQ(overlay->getParent(), nullptr);

    WebAlertView* failing = WebAlertView::create(root + "page?fail=-1004");
    ASSERT_TRUE(failing);
    screen->addChild(failing, 800);
    host->runFrames(4);
    EXPECT_TRUE(quiet.contains("WebView::setOnDidFailLoading -1004"));
    bool alertUp = false;
    // The alert is looked for among the children of the running scene, beside the screen and not
    // inside it.
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
        alertUp = alertUp || dynamic_cast<AlertView*>(child);
    EXPECT_TRUE(alertUp);
}

// The origin's y counts from the bottom, so the footer moves it up, and both bars shorten the
// height: 0 + 200 = 200 and 2340 - 200 - 200 = 1940. Results are rounded to whole numbers, so
// 153.5 + 200 = 353.5 becomes 354 and a width of 1055.2 becomes 1055.
TEST(WebContentRect, BetweenHeaderAndFooterOnTallAndWideScreens) {
    struct Case {
        engine::Vec2 origin;
        engine::Size visible;
        float header, footer;
        engine::Rect expected;
    } cases[] = {
        // A tall phone: the design width, more height than the design.
        {{0, 0}, {1080, 2340}, 200, 200, {0, 200, 1080, 1940}},
        // A wide tablet: a cropped visible area starting inside the design.
        {{0, 153.5f}, {1080, 1613}, 200, 200, {0, 354, 1080, 1213}},
        // No footer.
        {{12.4f, 0}, {1055.2f, 1920}, 200, 0, {12, 0, 1055, 1720}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonLayer::contentRect(c.origin, c.visible, c.header, c.footer), c.expected);
    }
}

TEST_F(WebBridge, NameAndCoinChangeOnlyWithValuesOfTheRightType) {
    UserData::setName("Aki");
    UserData::setCoin(10);
    // The header starts with the stored name, since the loop compares the two even after commands
    // that change nothing.
    Header::setUserName("Aki");
    struct Case {
        const char* command;
        const char* name;
        int coin;
    } cases[] = {
        {R"({"method": "setCoin", "params": {"coin": "5"}})", "Aki", 10},
        {R"({"method": "setCoin", "params": {}})", "Aki", 10},
        {R"({"method": "setCoin", "params": "coin"})", "Aki", 10},
        {R"({"method": "setCoin", "params": {"coin": 5}})", "Aki", 5},
        {R"({"method": "setUserName", "params": {"name": 7}})", "Aki", 5},
        {R"({"method": "setUserName", "params": {"name": null}})", "Aki", 5},
        {R"({"method": "setUserName"})", "Aki", 5},
        {R"({"method": "setUserName", "params": {"name": "Mio"}})", "Mio", 5},
        {R"({"method": "setUserName", "params": {"name": ""}})", "", 5},
    };
    // State carries over from case to case: the coin stays 10 until the first whole number sets it
    // to 5, and the name stays "Aki" until a string arrives. An empty string is a valid name,
    // while a number, a null or missing parameters are not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        send(std::string(R"({"command": [)") + c.command + "]}");
        EXPECT_EQ(UserData::getName(), c.name);
        EXPECT_EQ(UserData::getCoin(), c.coin);
        EXPECT_EQ(Header::headerNode->getText("txt_nickname"), UserData::getName());
    }
    EXPECT_EQ(Header::headerNode->getText("txt_coin"), "5");
}

// A value of the wrong type empties the stored word here, unlike the name and coin commands, which
// keep the old value.
TEST_F(WebBridge, SearchWordIsKeptForTheVideoSearch) {
    send(R"({"command": [{"method": "setSearchWord", "params": {"searchWord": "piano cover"}}]})");
    EXPECT_EQ(URLCommand::getSearchWord(), "piano cover");
    send(R"({"command": [{"method": "setSearchWord", "params": {"searchWord": 3}}]})");
    EXPECT_EQ(URLCommand::getSearchWord(), "");
}

TEST_F(WebBridge, BackKeyClosesTheOverlayAndGivesTheScreenBack) {
    int closes = 0;
    // Held by the test too, so that it can be asked for its parent once it has closed.
    engine::RefPtr<WebAlertView> overlay(WebAlertView::create(root + "page?title=Terms"));
    ASSERT_TRUE(overlay.get());
    overlay->setCloseEvent([&] { ++closes; });
    screen->addChild(overlay.get(), 800);
    host->runFrames(4);
    LockManager::getInstance()->retain("MenuScreen");  // the hold the overlay's opener took
    const auto key = engine::EventKeyboard::KeyCode(WebAlertView::kBackKeyCode);
    // The key goes down on the next frame and up on the one after, and four frames cover both. The
    // close event must come once for the pair, not once for each half.
    host->queueInput(engine::headless::InputEvent::keyEvent(true, host->getFrameCount() + 1, key));
    host->queueInput(engine::headless::InputEvent::keyEvent(false, host->getFrameCount() + 2, key));
    host->runFrames(4);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(overlay->getParent(), nullptr);
    // Closing the overlay has given back the hold taken above, so the screen below is free to
    // react again.
    EXPECT_EQ(LockManager::getInstance()->getCount("MenuScreen"), 0);
}
