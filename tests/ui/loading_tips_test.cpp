// The pop-up loading view's tip: picked from the service's tips reply, fetched over HTTP from the
// reference service on 127.0.0.1.
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "Classes/DDSystem/ddRandom.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/ui/LoadingView.h"
#include "protocol/TokenCipher.h"
#include "service/src/QuilmoraService.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "tests/ui/ui_fixture.h"

namespace {

Json parse(const std::string& text) {
    std::string error;
    return Json::parse(text, error);
}

const std::set<std::string> kJapanese = {"ひとつめ", "ふたつめ", "みっつめ"};
const std::set<std::string> kEnglish = {"first", "second"};
const char* kBothLanguages = R"({"jp": ["ひとつめ", "ふたつめ", "みっつめ"], "en": ["first", "second"]})";

TEST(LoadingTips, OneTipOfTheDevicesLanguage) {
    struct Case {
        const char* reply;
        bool japanese;
        std::set<std::string> expected;  // the tip is one of these
    };
    const Case cases[] = {
        {kBothLanguages, true, kJapanese},
        {kBothLanguages, false, kEnglish},
        {R"({"jp": ["ひとつめ"]})", false, {""}},  // no array of the language
        {R"({"en": []})", false, {""}},
        {R"({"en": [42]})", false, {""}},
        {R"({"en": [null]})", false, {""}},
        {R"({"en": "first"})", false, {""}},  // a string, not an array
        {R"(["first"])", false, {""}},
        {"null", true, {""}},
    };
    for (const Case& c : cases) {
        const std::string tip = LoadingView::pickTip(parse(c.reply), c.japanese);
        EXPECT_EQ(c.expected.count(tip), 1u) << c.reply << " gave \"" << tip << "\"";
    }
}

TEST(LoadingTips, PicksEveryTipFromTheBackgroundStreamAndLeavesThePlaysStreamAlone) {
    const Json reply = parse(kBothLanguages);
    gGameRandSetSeed(99);
    const uint32_t playFirst = gGameRandU();
    gGameRandSetSeed(99);

    dcRandSetSeed(7);
    std::vector<std::string> picks;
    for (int i = 0; i < 30; ++i) picks.push_back(LoadingView::pickTip(reply, true));
    EXPECT_EQ(std::set<std::string>(picks.begin(), picks.end()), kJapanese);
    // The same seed picks the same tips.
    dcRandSetSeed(7);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(LoadingView::pickTip(reply, true), picks[i]) << i;

    EXPECT_EQ(gGameRandU(), playFirst);
}

// The reference service on a free loopback port, serving the given public folder.
class ServedTips : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        char dir[] = "/tmp/qm_ui_tips_XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        mDir = dir;
        // Replies queued by earlier tests' views find their views gone and are dropped.
        engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
    }
    void TearDown() override {
        if (mService) mService->stop();
        engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
        std::string cmd = "rm -rf '" + mDir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        ScreenTest::TearDown();
    }
    // Starts the service with its own public files, or with `tipsFile` as its tips.
    void startService(const std::string& tipsFile = "") {
        service::ServiceOptions o;
        o.port = 0;
        o.dataDir = mDir;
        o.tokenKey = token::defaultKey();
        o.logSink = [](const std::string&) {};
        if (!tipsFile.empty()) {
            o.publicDir = mDir + "/public";
            ASSERT_EQ(system(("mkdir -p '" + o.publicDir + "/rc/ext2/ad/js'").c_str()), 0);
            std::ofstream(o.publicDir + "/rc/ext2/ad/js/tips.js") << tipsFile;
        }
        mService = std::make_unique<service::QuilmoraService>(o);
        std::string error;
        ASSERT_TRUE(mService->start(error)) << error;
        setenv("QUILMORA_SERVICE_ROOT",
               ("http://127.0.0.1:" + std::to_string(mService->port()) + "/").c_str(), 1);
        QMWebAPI::initBaseAddresses();
    }
    // Runs replies on this thread until `count` have been handled; false after 10 s.
    static bool pumpReplies(int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int handled = 0; handled < count;) {
            if (std::chrono::steady_clock::now() > end) return false;
            const int ran = int(engine::Director::getInstance()->getScheduler()->runMainThreadQueue());
            handled += ran;
            if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    LoadingView* showPopup() {
        LoadingView* view = LoadingView::create(true, true);
        if (view) scene->addChild(view, 1000);
        return view;
    }

    std::string mDir;
    std::unique_ptr<service::QuilmoraService> mService;
};

TEST_F(ServedTips, ThePopupShowsOneOfTheServicesJapaneseTips) {
    startService();  // the reference service's own tips file
    LoadingView* view = showPopup();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getMovie()->getText("tips_txt"), "");
    ASSERT_TRUE(pumpReplies(1));
    const std::set<std::string> served = {"ノーツが判定ラインに重なった瞬間にタップしよう。",
                                          "設定画面でタイミングを調整できます。",
                                          "譜面を作って公開すると、ほかのプレイヤーが遊べます。"};
    EXPECT_EQ(served.count(view->getMovie()->getText("tips_txt")), 1u)
        << view->getMovie()->getText("tips_txt");
}

TEST_F(ServedTips, AReplyWithoutAUsableTipLeavesTheFieldEmpty) {
    startService(R"({"jp": [17], "en": ["first"]})");
    LoadingView* view = showPopup();
    ASSERT_TRUE(view);
    ASSERT_TRUE(pumpReplies(1));
    EXPECT_EQ(view->getMovie()->getText("tips_txt"), "");
}

TEST_F(ServedTips, AReplyAfterTheViewIsGoneIsDropped) {
    startService();
    LoadingView* gone = showPopup();
    ASSERT_TRUE(gone);
    // The movie outlives its view here, so a reply reaching the dead view would show on it.
    LWFHelperNode* goneMovie = gone->getMovie();
    goneMovie->retain();
    host->stepFrame();         // the autorelease pool lets go of the new view
    gone->removeFromParent();  // the scene held the view's only reference: it is destroyed
    LoadingView* kept = showPopup();
    ASSERT_TRUE(kept);
    ASSERT_TRUE(pumpReplies(2));
    EXPECT_EQ(goneMovie->getText("tips_txt"), "");
    EXPECT_NE(kept->getMovie()->getText("tips_txt"), "");
    goneMovie->release();
}

}  // namespace
