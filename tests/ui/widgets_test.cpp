// The dialogs' rules (panel size, error messages, buttons, the screen's lock), the header's badge,
// the footer's tabs, the sign-in widget's cloud reconciliation, downloaded pictures and the
// message table.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/platform/PlayGamesServiceClient.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/GoogleNode.h"
#include "Classes/ui/Header.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/ui/Toasts.h"
#include "Classes/ui/WebSprite.h"
#include "Classes/web/CMWebView.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Sprite.h"
#include "protocol/PlayGamesPaths.h"
#include "protocol/TokenCipher.h"
#include "service/src/QuilmoraService.h"
#include "tests/ui/ui_fixture.h"

using namespace engine;

// Text is split at newlines and a part of n characters counts as 1 + n / 67 lines in whole
// division, so an empty part still counts as one. For 66 and 67 x's that gives 1 + 2 = 3 lines. By
// the table 5 lines still take the small panel, 6 to 10 the medium one and 11 the large one, so
// the rows sit on both sides of each limit.
TEST(AlertPanel, LineEstimateChoosesThePanel) {
    struct Case {
        std::string message;
        int lines;
        const char* panel;
    } cases[] = {
        {"one", 1, "native_popup_s"},
        {"a\nb\nc\nd\ne", 5, "native_popup_s"},
        {std::string(400, 'x'), 6, "native_popup_m"},  // 1 + 400 / 67
        {std::string(66, 'x') + "\n" + std::string(67, 'x'), 3, "native_popup_s"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 10, "native_popup_m"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11", 11, "native_popup_l"},
        {"", 1, "native_popup_s"},
        {"\n\n", 3, "native_popup_s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(AlertNode::estimateLines(c.message), c.lines);
        EXPECT_STREQ(AlertNode::panelFor(c.message), c.panel);
    }
}

// An id without a text in the other language gives an empty string, not the Japanese one.
TEST(Messages, JapaneseOrTheOtherTextByLanguage) {
    struct Case {
        MSD_STRING_TYPE id;
        const char* japanese;
        const char* other;
    } cases[] = {
        {MSD_ALERT_OK, "OK", "OK"},
        {MSD_ALERT_NO, "キャンセル", ""},
        {MSD_ALERT_CLOSE, "閉じる", "close"},
        {MSD_TUTO1, "バーの上でタップ!", "Tap on the Bar!"},
        {MSD_DEF_NAME, "未設定", "unknow name"},
        {MSD_ALERT_CLOUDSAVE_LOCAL, "端末内", ""},
        {MSD_ADJUST_TIMING, "タイミングを調整しました", "Timing adjusted"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetLocalizationString(c.id, true), c.japanese) << c.id;
        EXPECT_EQ(GetLocalizationString(c.id, false), c.other) << c.id;
    }
    // Pins the numbering: MSD_ADJUST_TIMING is 68, and the numbers outside the range, 69 just past
    // it and -1 below it, give an empty text.
    EXPECT_EQ(int(MSD_ADJUST_TIMING), 68);
    EXPECT_EQ(GetLocalizationString(69), "");
    EXPECT_EQ(GetLocalizationString(-1), "");
}

// Puts dialogs and menu furniture on a screen whose lock category is DialogScreen, with taps given
// in the movies' own y-down coordinates and with opened pages and quit requests recorded by the
// application object.
class Dialogs : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        LWFHelperNode::setJobCategorySource([] { return std::string("DialogScreen"); });
        // The lock manager and the recording application outlive a test, so holds, opened
        // addresses and quit requests from earlier tests are wiped before this one looks at them.
        LockManager::getInstance()->clear("DialogScreen");
        RecordingApplication::shared().reset();
    }
    void TearDown() override {
        LWFHelperNode::setJobCategorySource(nullptr);
        // Static menu state goes while the host and its scene still exist; the base class destroys
        // the host.
        CommonLayer::resetStatic();
        ScreenTest::TearDown();
    }
    // A tap at a point of the 1080 x 1920 design screen given with y down, as the movies are laid out.
    void tap(float x, float yDown) {
        // touch() wants y up and turns it back into frame pixels: yDown 1170 goes in as 750 and
        // comes out as 1170.
        touch(headless::InputEvent::Kind::TOUCH_DOWN, Vec2(x, kHeight - yDown));
        host->stepFrame();
        touch(headless::InputEvent::Kind::TOUCH_UP, Vec2(x, kHeight - yDown));
        host->runFrames(2);
    }
    static std::string shown(AlertView* view, const char* field) {
        return view->getNode()->getMovie()->getText(field);
    }
    static int lockCount() { return LockManager::getInstance()->getCount("DialogScreen"); }
    RecordingApplication& app() { return host->getApplication(); }
    // Captures the log for the whole life of the fixture; the cloud tests search it for the line
    // that ends a cloud load.
    LogCapture quiet;
};

// 503, -1 and the other failing codes choose a fixed message and drop the caller's text: 503 shows
// maintenance although "ignored" was passed. With 200 the caller's text is shown, or the
// unknown-error text when it is empty.
TEST_F(Dialogs, ErrorMessagesByStatusCode) {
    struct Case {
        int code;
        std::string message;
        std::string shown;
    } cases[] = {
        {503, "ignored", GetLocalizationString(MSD_ALERT_ERROR_MAINTENANCE)},
        {-1, "", GetLocalizationString(MSD_ALERT_ERROR_NETWORK)},
        {0, "x", GetLocalizationString(MSD_ALERT_ERROR_CRITICAL)},
        {500, "", GetLocalizationString(MSD_ALERT_ERROR_CRITICAL)},
        {404, "", GetLocalizationString(MSD_ALERT_ERROR_CRITICAL)},
        {200, "", "不明なエラーが発生しました。"},
        {200, "問題が発生しました。", "問題が発生しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AlertView* alert = AlertView::createError(c.code, false, c.message);
        ASSERT_TRUE(alert);
        scene->addChild(alert, 500);
        host->stepFrame();
        EXPECT_EQ(shown(alert, "txt_popup"), c.shown);
        EXPECT_EQ(shown(alert, "txt_btn1_ok"), "閉じる");
        alert->removeFromParent();
    }
}

TEST_F(Dialogs, OneButtonDialogAnswersOKClosesAndGivesTheScreenBack) {
    std::vector<bool> pressed;
    // Held by the test too, so that it can be asked for its parent once it has closed.
    engine::RefPtr<AlertView> alert(AlertView::createError(200, false, ""));
    ASSERT_TRUE(alert.get());
    alert->setOnButtonListener([&](bool ok) {
        pressed.push_back(ok);
        return false;
    });
    scene->addChild(alert.get(), 500);
    host->runFrames(20);
    EXPECT_EQ(lockCount(), 1);  // the screen is busy while the dialog is up
    // The small panel's single button, centred 100 above the panel's lower edge (960 + 310).
    tap(540, 1170);
    EXPECT_EQ(pressed, std::vector<bool>{true});
    tap(540, 1170);  // a second tap while it fades out does nothing
    EXPECT_EQ(pressed.size(), 1u);
    // Enough frames for the fade; the lock count must be back at 0 once the dialog has left the
    // scene.
    host->runFrames(40);
    EXPECT_EQ(alert->getParent(), nullptr);
    EXPECT_EQ(lockCount(), 0);
}

// The right button at x 740 answers true and the left one at x 340 answers false; both lie at 1170
// down.
TEST_F(Dialogs, TwoButtonsTellWhichWasPressed) {
    for (bool okSide : {true, false}) {
        SCOPED_TRACE(okSide);
        std::vector<bool> pressed;
        AlertView* alert = AlertView::create();
        ASSERT_TRUE(alert);
        alert->setMessage("どちらにしますか？");
        alert->setButtonCount(2);
        alert->setOnButtonListener([&](bool ok) {
            pressed.push_back(ok);
            return false;
        });
        scene->addChild(alert, 500);
        host->runFrames(20);
        tap(okSide ? 740 : 340, 1170);
        EXPECT_EQ(pressed, std::vector<bool>{okSide});
        // Lets this dialog fade out before the next pass opens its own, and before the lock count
        // is read.
        host->runFrames(40);
    }
    EXPECT_EQ(lockCount(), 0);
}

TEST_F(Dialogs, OfficialButtonOpensTheAnnouncementPageAndTheDialogStays) {
    AlertView* alert = AlertView::createError(503, true, "");
    ASSERT_TRUE(alert);
    scene->addChild(alert, 500);
    host->runFrames(20);
    EXPECT_EQ(shown(alert, "txt_btn2_ok"), "公式情報へ");
    EXPECT_EQ(shown(alert, "txt_btn2_cancel"), "閉じる");
    // The right button opens the page and leaves the dialog up; the left one, tapped below, closes
    // it.
    tap(740, 1170);
    QMWebAPI::initBaseAddresses();
    EXPECT_EQ(app().openedURLs(), std::vector<std::string>{QM_URLOUT});
    EXPECT_FALSE(alert->isClosing());
    tap(340, 1170);
    EXPECT_TRUE(alert->isClosing());
}

// The left button cancels and calls the callback; the right one asks the application to end and
// leaves the callback alone, so done stays 1 after the second dialog.
TEST_F(Dialogs, QuitDialogEndsTheApplicationOrCallsDone) {
    int done = 0;
    AlertView* alert = AlertView::createFin([&] { ++done; });
    ASSERT_TRUE(alert);
    EXPECT_EQ(shown(alert, "txt_popup"), "ゲームを終了しますか？");
    scene->addChild(alert, 500);
    host->runFrames(20);
    tap(340, 1170);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(app().endRequested());
    host->runFrames(40);
    AlertView* again = AlertView::createFin([&] { ++done; });
    scene->addChild(again, 500);
    host->runFrames(20);
    tap(740, 1170);
    EXPECT_TRUE(app().endRequested());
    EXPECT_EQ(done, 1);
}

TEST_F(Dialogs, ToastGoesByItself) {
    // Held by the test too, so that it can be asked for its parent once it has gone.
    engine::RefPtr<ToastNode> toast(ToastNode::create());
    ASSERT_TRUE(toast.get());
    toast->setMessage("保存しました");
    scene->addChild(toast.get());
    host->runFrames(60 * 4);
    EXPECT_EQ(toast->getParent(), nullptr);

    GamekitToast::makeText(scene, "one");
    GamekitToast::makeText(scene, "two");  // replaces the first
    int labels = 0;
    for (Node* child : scene->getChildren()) labels += child->getName() == GamekitToast::kName;
    EXPECT_EQ(labels, 1);
    GamekitToast::removeToast(scene);
    EXPECT_EQ(scene->getChildByName(GamekitToast::kName), nullptr);
}

TEST_F(Dialogs, FooterTabsAndButtonsRespectABusyScreen) {
    EXPECT_EQ(Footer::getTab(), FooterNode::TAB_PLAY);  // no footer yet
    Footer footer(scene, false, FooterNode::TAB_EDIT);
    EXPECT_EQ(Footer::getTab(), FooterNode::TAB_EDIT);
    std::vector<int> pressed;
    FooterNode::setOnTabButton([&](FooterNode::FOOTER_TAB tab) { pressed.push_back(tab); });
    host->runFrames(2);
    // The footer's 200-high bar at the bottom: the favourite tab is the second of four.
    tap(405, 1820);
    // With the screen held, the press on the fourth tab is dropped, not kept for later: the list
    // gets TAB_SETTING once, from the tap after the release. Four tabs share 1080, so each is 270
    // wide and the fourth is centred on 135 + 3 * 270 = 945.
    LockManager::getInstance()->retain("DialogScreen");
    tap(945, 1820);
    LockManager::getInstance()->release("DialogScreen");
    tap(945, 1820);
    EXPECT_EQ(pressed, (std::vector<int>{FooterNode::TAB_FAVORITE, FooterNode::TAB_SETTING}));
    // The callback is static and captures the local list, so it must go before the list does.
    FooterNode::setOnTabButton(nullptr);
}

// The badge needs both the request and an available wall, while the back button follows the
// request alone: in the second row there is no badge, yet the back button shows.
TEST_F(Dialogs, BadgeOnlyWhenAskedForAndTheWallIsAvailable) {
    headless::SimulatedWeb::getInstance().install();
    QMWebAPI::initBaseAddresses();
    const std::string badgePage = QM_ROOT + "recommend_view/";
    headless::SimulatedWeb::getInstance().registerPage(badgePage, [] { return std::make_unique<headless::SimulatedPage>(); });
    struct Case {
        bool badge, available;
        bool shown, backHidden;
    } cases[] = {{false, true, false, true}, {true, false, false, false}, {true, true, true, false}};
    std::vector<std::string> walls;
    AdLinks ads;
    // Notes the placement whenever a recommendation wall is asked for; other surfaces are ignored.
    ads.show = [&](AdSurface surface, const std::string& placement, int, int) {
        if (surface == AdSurface::RECOMMEND_WALL) walls.push_back(placement);
    };
    ApplilinkConnect::setLinks(ads);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.badge) + std::to_string(c.available));
        // webStome and headerNode are static, so a badge from the previous row could otherwise
        // still be found in the next.
        CommonLayer::resetStatic();
        ApplilinkConnect::Status status;
        status.recommendAvailable = c.available;
        status.unread = 3;
        ApplilinkConnect::setStatus(status);
        Node* parent = Node::create();
        scene->addChild(parent);
        Header header(parent, c.badge);
        EXPECT_EQ(Header::webStome != nullptr, c.shown);
        EXPECT_EQ(Header::headerNode->isBackHidden(), c.backHidden);
        if (c.shown) {
            EXPECT_EQ(Header::webStome->getParent(), parent);
            EXPECT_EQ(Header::webStome->getFrame().size, Size(Header::kBadgeSize, Header::kBadgeSize));
            // The badge page's one command opens the recommendation wall.
            walls.clear();
            // The page speaks to the game through a native: address that carries URL-encoded JSON;
            // permanent_link must open the wall at ADL_PERMANENT.
            Header::webStome->loadURL("native:" + QMWebAPI::urlEncode(R"({"command": [{"method": "permanent_link"}]})"));
            host->runFrames(3);
            EXPECT_EQ(walls, std::vector<std::string>{"ADL_PERMANENT"});
            // The wall closed: its entries are seen and the badge shows the new count.
            EXPECT_NE(Header::badgeAddress("SelectScene").find("&recommend_num=3"), std::string::npos);
            // Closing the wall drops the unread count from 3 to 0, and the badge loads its address
            // again with the new number.
            ApplilinkConnect::onRecommendClose();
            host->runFrames(2);
            EXPECT_NE(Header::webStome->getURL().find("&recommend_num=0"), std::string::npos)
                << Header::webStome->getURL();
        }
        parent->removeFromParent();
    }
    // The recorder captures the local list of walls, so the links are replaced before it goes out
    // of scope.
    ApplilinkConnect::setLinks(AdLinks());
    ApplilinkConnect::reset();
    headless::SimulatedWeb::getInstance().unregisterPage(badgePage);
    const std::string address = Header::badgeAddress("SelectScene");
    // rfind with position 0 can match at the start alone, so a result of 0 means the address
    // begins with this text.
    EXPECT_EQ(address.rfind(QM_ROOT + "recommend_view/open?uid=", 0), 0u);
    EXPECT_NE(address.find("&owner=SelectScene&os="), std::string::npos);
    EXPECT_NE(address.find("&recommend_num=0"), std::string::npos);
}

// A copy that is not a JSON object is INVALID. An object without a string KEY_UID under "0" names
// no owner, so the local data stays, as it does when both owners match. A foreign owner restores
// at once on an empty local uid and otherwise asks: cloud u2 gives RESTORE against "" and ASK
// against u1.
TEST(GoogleReconcile, CloudCopyAgainstTheLocalPlayer) {
    using R = GoogleNode::Reconcile;
    struct Case {
        const char* cloud;
        const char* local;
        R outcome;
    } cases[] = {
        {"not json", "u1", R::INVALID},
        {"[1, 2]", "u1", R::INVALID},
        {"", "", R::INVALID},
        {R"({"0": {}})", "u1", R::KEEP_LOCAL},
        {R"({"0": {"KEY_UID": 42}})", "u1", R::KEEP_LOCAL},
        {R"({"0": {"KEY_UID": "u1"}})", "u1", R::KEEP_LOCAL},
        {R"({"0": {"KEY_UID": "u2"}})", "", R::RESTORE},
        {R"({"0": {"KEY_UID": "u2"}})", "u1", R::ASK},
    };
    for (const Case& c : cases) {
        Json cloud;
        EXPECT_EQ(GoogleNode::reconcile(c.cloud, c.local, cloud), c.outcome) << c.cloud << " / " << c.local;
    }
}

// Two machines of one player: two writable directories (two installs of the game) signed in to
// the same local Play Games account, whose saved game the reference service keeps.
class CloudSave : public Dialogs {
  protected:
    void SetUp() override {
        Dialogs::SetUp();
        std::string pattern = ::testing::TempDir() + "qm_cloud_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern + "/";
        service::ServiceOptions o;
        o.port = 0;
        o.dataDir = mDir + "service";
        std::filesystem::create_directories(o.dataDir);
        o.tokenKey = token::defaultKey();
        // A commit is recognised by its path in the service's log, which gives the tests a count
        // of writes that does not depend on the client.
        o.logSink = [this](const std::string& line) {
            if (line.find(protocol::kPlayGamesSnapshotCommit) != std::string::npos) ++mCommits;
        };
        mService = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
        mRoot = "http://127.0.0.1:" + std::to_string(mService->port()) + "/";
    }
    // Order matters: the client stops before the service it talks to, and replies still queued for
    // the main thread run while the scene exists. The directory goes last, after both have
    // stopped.
    void TearDown() override {
        GooglePlayGamesServices::shutdown();
        GooglePlayGamesServices::setSignInListener(nullptr);
        if (mService) mService->stop();
        Director::getInstance()->getScheduler()->runMainThreadQueue();
        Dialogs::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    // A fresh install in its own directory, with the account's client started (signed in at once
    // when the account file says so).
    void startMachine(const std::string& name, const std::string& uid = "", int coins = 0) {
        // The writable path moves first so that the deletes and saves below act on this machine's
        // directory. The old client stops before the data is wiped, and the new one starts last,
        // so that a sign-in finds the local data in place.
        FileUtils::getInstance().setWritablePath(mDir + name + "/");
        std::filesystem::remove_all(mDir + name);
        std::filesystem::create_directories(mDir + name);
        GooglePlayGamesServices::shutdown();
        SimpleSave::getInstance()->deleteSave();
        UserData::getInstance()->deleteSave();
        // An empty uid leaves a fresh install; coins is then ignored.
        if (!uid.empty()) {
            UserData::setUid(uid);
            UserData::setCoin(coins);
        }
        SimpleSave::getInstance()->save();
        PlayGamesServiceClient::Settings settings;
        const std::string root = mRoot;
        settings.serviceRoot = [root] { return root; };
        // The account file lies outside the machine directories: wiping a machine keeps the player
        // signed in, and deleting the account directory starts a new account with an empty cloud.
        settings.accountPath = mDir + "account/play-games-account.json";
        GooglePlayGamesServices::InitServices(std::make_unique<PlayGamesServiceClient>(settings));
    }
    // Steps frames so that replies reach the main thread, with a short sleep to leave the service
    // time to work. Gives up after 10 s and returns false, which callers turn into a failure.
    bool waitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            host->stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The snapshot's text as the service holds it now.
    std::string cloudText() {
        bool answered = false;
        std::string text;
        GooglePlayGamesServices::read([&](std::string t) {
            text = std::move(t);
            answered = true;
        });
        // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(waitFor([&] { return answered; }));
        return text;
    }
    // Machine A: signs in with the widget's button (its empty cloud keeps the local data),
    // plays a little and saves; the cloud copy follows.
    void firstMachineSaves(const std::string& uid, int coins) {
        startMachine("machine-a");
        GoogleNode* node = GoogleNode::create(nullptr);
        ASSERT_TRUE(node);
        scene->addChild(node);
        // Forgets an earlier "load cloud fin", or the wait below would end before this sign-in has
        // loaded anything.
        quiet.clear();
        GooglePlayGamesServices::beginUserInitiatedSignIn();
        ASSERT_TRUE(waitFor([&] { return quiet.text().find("load cloud fin") != std::string::npos; }));
        EXPECT_FALSE(GooglePlayGamesServices::cloudSavesHeld());
        node->removeFromParent();
        UserData::setUid(uid);
        UserData::setCoin(coins);
        SimpleSave::getInstance()->save();
        // Polls with whole reads: each try asks the service again, and the save has arrived once
        // the uid is in the answer.
        ASSERT_TRUE(waitFor([&] { return cloudText().find(uid) != std::string::npos; }));
    }
    // Gives the first dialog among the scene's children, or null; a dialog deeper in the tree is
    // not found.
    AlertView* dialog() {
        for (Node* child : scene->getChildren())
            if (auto* view = dynamic_cast<AlertView*>(child)) return view;
        return nullptr;
    }
    std::string mDir, mRoot;
    std::unique_ptr<service::QuilmoraService> mService;
    // Commits of a saved game the service has answered.
    std::atomic<int> mCommits{0};
};

// Machine A saves 77 coins and machine B starts with 5, so uid and coins together tell which copy
// won. A dialog appears when the cloud belongs to another player than the local data, a fresh
// install included; with the same player or an empty cloud none does.
TEST_F(CloudSave, ASecondMachineReconcilesByThePlayerEachSaveBelongsTo) {
    enum class Press { NONE, FIRST, SECOND };
    struct Case {
        const char* name;
        bool cloudSaved;       // machine A saved before
        const char* localUid;  // machine B's own player ("" for a fresh install)
        int dialogMessage;     // -1: no dialog
        Press press;
        const char* uidAfter;
        int coinsAfter;
    } cases[] = {
        {"fresh install restores after the notice", true, "", MSD_ALERT_CLOUDSAVE_GET, Press::FIRST, "machine-a", 77},
        {"two players, the server's copy chosen", true, "machine-b", MSD_ALERT_CLOUDSAVE_OVERWRITE, Press::FIRST,
         "machine-a", 77},
        {"two players, the local copy chosen", true, "machine-b", MSD_ALERT_CLOUDSAVE_OVERWRITE, Press::SECOND,
         "machine-b", 5},
        {"the same player keeps the local data", true, "machine-a", -1, Press::NONE, "machine-a", 5},
        {"an empty cloud keeps the local data", false, "machine-b", -1, Press::NONE, "machine-b", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the account file the next sign-in makes a new account, so a row does not find
        // the saved game of the row before.
        std::filesystem::remove_all(mDir + "account");
        if (c.cloudSaved) {
            firstMachineSaves("machine-a", 77);
        } else {
            // Signs in without saving: the account file now exists for machine B, but its cloud
            // stays empty.
            startMachine("machine-a");
            GooglePlayGamesServices::beginUserInitiatedSignIn();
            ASSERT_TRUE(waitFor([] { return GooglePlayGamesServices::IsAuthorized(); }));
        }
        // Machine B: its own save (or none), then the same account signs in as the game starts.
        GooglePlayGamesServices::shutdown();
        // The widget is in place before the client starts, because machine B signs in during the
        // start and the widget must see it.
        GoogleNode* node = GoogleNode::create(nullptr);
        ASSERT_TRUE(node);
        int completions = 0;
        node->setOnForceUpdate([&] { ++completions; });
        scene->addChild(node);
        quiet.clear();
        startMachine("machine-b", c.localUid, 5);
        ASSERT_TRUE(waitFor([&] { return quiet.text().find("load cloud fin") != std::string::npos; })) << quiet.text();
        host->runFrames(30);
        AlertView* alert = dialog();
        if (c.dialogMessage < 0) {
            EXPECT_EQ(alert, nullptr);
        } else {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(shown(alert, "txt_popup"), GetLocalizationString(MSD_STRING_TYPE(c.dialogMessage)));
            // Nothing is replaced before the player answers.
            EXPECT_EQ(UserData::getUid(), c.localUid);
            // The left button keeps the local copy. The restore notice has a single button in the
            // middle, and the overwrite question has the server's copy on the right.
            if (c.press == Press::SECOND) tap(340, 1170);
            else if (c.dialogMessage == MSD_ALERT_CLOUDSAVE_GET) tap(540, 1170);
            else tap(740, 1170);
            host->runFrames(30);
        }
        EXPECT_EQ(UserData::getUid(), c.uidAfter);
        EXPECT_EQ(UserData::getCoin(), c.coinsAfter);
        // The callback runs once when the player changed and not at all otherwise: a fresh install
        // that becomes machine-a gives 1, machine-b keeping its own data gives 0.
        EXPECT_EQ(completions, std::string(c.uidAfter) != c.localUid ? 1 : 0);
        // Whatever was kept is what the cloud holds after the next save.
        SimpleSave::getInstance()->save();
        EXPECT_TRUE(waitFor([&] { return cloudText().find(c.uidAfter) != std::string::npos; }));
        node->removeFromParent();
    }
}

// Cloud saves are held from sign-in until the player has chosen. The coin counts mark the stages:
// 77 in the cloud, 5 at the start, 6 saved right after sign-in, 7 saved while the dialog is up.
// The local choice must end with 7, the latest local state, and not with the earlier 5 or 6.
TEST_F(CloudSave, ASaveMadeBeforeTheCloudCopyIsReadWaitsForThePlayersChoice) {
    struct Case {
        const char* name;
        bool server;  // the button pressed: the server's copy, or the local one
        const char* uidAfter;
        int coinsAfter;
    } cases[] = {
        {"the server's copy chosen", true, "machine-a", 77},
        {"the local copy chosen", false, "machine-b", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(mDir + "account");
        firstMachineSaves("machine-a", 77);
        GooglePlayGamesServices::shutdown();
        GoogleNode* node = GoogleNode::create(nullptr);
        ASSERT_TRUE(node);
        scene->addChild(node);
        quiet.clear();
        const int commitsBefore = mCommits;
        // Machine B, its own player's data, signed in at start, saves at once: before the
        // cloud copy has arrived.
        startMachine("machine-b", "machine-b", 5);
        ASSERT_TRUE(waitFor([] { return GooglePlayGamesServices::IsAuthorized(); }));
        UserData::setCoin(6);
        SimpleSave::getInstance()->save();
        ASSERT_TRUE(waitFor([&] { return quiet.text().find("load cloud fin") != std::string::npos; })) << quiet.text();
        host->runFrames(30);
        AlertView* alert = dialog();
        ASSERT_NE(alert, nullptr) << "the cloud copy was overwritten before it was read";
        EXPECT_EQ(shown(alert, "txt_popup"), GetLocalizationString(MSD_ALERT_CLOUDSAVE_OVERWRITE));
        // While the player decides, the other machine's copy stays as it is.
        UserData::setCoin(7);
        SimpleSave::getInstance()->save();
        host->runFrames(10);
        EXPECT_EQ(mCommits, commitsBefore);
        EXPECT_TRUE(GooglePlayGamesServices::cloudSavesHeld());
        EXPECT_NE(cloudText().find("\"KEY_COIN\": 77"), std::string::npos);
        tap(c.server ? 740 : 340, 1170);
        host->runFrames(30);
        EXPECT_EQ(UserData::getUid(), c.uidAfter);
        EXPECT_EQ(UserData::getCoin(), c.coinsAfter);
        // The kept data reaches the cloud without another save.
        EXPECT_TRUE(waitFor([&] {
            // Both must be in one answer: machine-b with 7 coins after the local choice. For the
            // server's copy the cloud already holds machine-a and 77, so the old content satisfies
            // the wait.
            const std::string text = cloudText();
            return text.find(c.uidAfter) != std::string::npos &&
                   text.find("\"KEY_COIN\": " + std::to_string(c.coinsAfter)) != std::string::npos;
        }));
        node->removeFromParent();
    }
}

// Pictures served by the reference service on a free loopback port.
class WebPictures : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        char dir[] = "/tmp/qm_ui_pictures_XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        mDir = dir;
        service::ServiceOptions o;
        o.port = 0;
        o.dataDir = mDir;
        o.publicDir = mDir + "/public";
        o.tokenKey = token::defaultKey();
        o.logSink = [](const std::string&) {};
        std::filesystem::create_directories(o.publicDir);
        Image picture;
        picture.width = 4;
        picture.height = 2;
        // 4 x 2 pixels of four bytes make 32 bytes; the picture's size decides the scale checked
        // in the test.
        picture.pixels.assign(4 * 2 * 4, 200);
        const std::vector<uint8_t> png = picture.encodePNG();
        std::ofstream(o.publicDir + "/thumb.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // Served like a picture but not decodable, which separates a bad body from a missing file.
        std::ofstream(o.publicDir + "/not-a-picture.png") << "<html>";
        mService = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
        mRoot = "http://127.0.0.1:" + std::to_string(mService->port()) + "/";
    }
    void TearDown() override {
        if (mService) mService->stop();
        Director::getInstance()->getScheduler()->runMainThreadQueue();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
        ScreenTest::TearDown();
    }
    // Runs frames until done was called; false after 10 s.
    bool waitFor(const bool& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // done is a reference to the caller's flag, so a callback that sets it during a frame ends
        // the loop; a copy would never change.
        while (!done) {
            if (std::chrono::steady_clock::now() > end) return false;
            host->stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static int sprites(Node* parent) {
        int n = 0;
        for (Node* child : parent->getChildren()) n += dynamic_cast<Sprite*>(child) != nullptr;
        return n;
    }
    std::string mDir, mRoot;
    std::unique_ptr<service::QuilmoraService> mService;
    LogCapture quiet;
};

TEST_F(WebPictures, FetchedOnceShownInTheRectangleFailuresAddNothing) {
    Node* parent = Node::create();
    scene->addChild(parent);
    const std::string url = mRoot + "thumb.png";
    bool done = false;
    WebSprite::addWebImage(parent, url, Rect(100, 900, 200, 100), [&] { done = true; });
    ASSERT_TRUE(waitFor(done));
    ASSERT_EQ(sprites(parent), 1);
    Sprite* sprite = dynamic_cast<Sprite*>(parent->getChildren().back());
    EXPECT_EQ(sprite->getLocalZOrder(), WebSprite::kZOrder);
    // The 4 x 2 picture fills the 200 x 100 rectangle: 200 / 4 = 50 and 100 / 2 = 50.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 50);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 50);
    EXPECT_NE(TextureCache::getInstance().getTextureForKey(url), nullptr);

    // The callback runs on failure as well; what tells failure apart is that the sprite count
    // stays at 1.
    for (const std::string& bad : {mRoot + "missing.png", mRoot + "not-a-picture.png"}) {
        done = false;
        WebSprite::addWebImage(parent, bad, Rect(0, 0, 10, 10), [&] { done = true; });
        ASSERT_TRUE(waitFor(done)) << bad;
        EXPECT_EQ(sprites(parent), 1) << bad;
    }

    // The second request is answered from the cache, at once, even with the service gone.
    mService->stop();
    done = false;
    WebSprite::addWebImage(parent, url, Rect(0, 0, 10, 10), [&] { done = true; });
    // No frame has run since the request, so the callback was called inside addWebImage().
    EXPECT_TRUE(done);
    EXPECT_EQ(sprites(parent), 2);

    TextureCache::getInstance().removeTextureForKey(url);
}
