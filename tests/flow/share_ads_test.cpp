// Sharing and the house ads against the reference service: the share and advertising page
// commands, the ad surfaces as service pages, the walls' state from the service, and the
// presents a share or a tap on an ad earns, each granted once.
#include <algorithm>

#include "Classes/data/FlagData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SNSShare.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/HouseAds.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/web/CMWebView.h"
#include "Classes/web/QMWebView.h"
#include "engine/backends/headless/SimulatedWeb.h"
#include "engine/render/Image.h"
#include "flow_fixture.h"

namespace {

using engine::headless::SimulatedWeb;

class ShareAndAds : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // The ad pages load as blank pages: what the game does with them is under test here (the
        // pages themselves are tried in a real browser by the page tests).
        SimulatedWeb::getInstance().registerPage(QM_URLV + "ad/", [] {
            return std::make_unique<engine::headless::SimulatedPage>();
        });
        signUp("player");
        show(SelectScene::createScene(1, "", "", false));
    }
    void TearDown() override {
        HouseAds::reset();
        ApplilinkConnect::reset();
        FlowFixture::TearDown();
    }
    // Sends a command list through a view's own dispatcher, as its page would.
    static void fromPage(engine::WebView* view, const std::string& json) {
        view->loadURL("native:" + QMWebAPI::urlEncode(json));
    }
    // The balance the service keeps for this account.
    int serviceCoins() {
        EXPECT_TRUE(boot());
        return UserData::getCoin();
    }
    static int count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(ShareAndAds, ATapOnTheOfferWallEarnsTheAdvertisingPresentOnce) {
    const int start = serviceCoins();
    ASSERT_TRUE(FlagData::isADIncentiveEnabled());
    ApplilinkConnect::openRewardAppliView("ADL_TOP");
    frames(1);
    CMWebView* wall = HouseAds::view(AdSurface::REWARD_WALL);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getURL().rfind(QM_URLV + "ad/reward/ADL_TOP?uid=", 0), 0u) << wall->getURL();
    EXPECT_TRUE(wall->isVisible());
    EXPECT_TRUE(ApplilinkConnect::isWaitReward());

    const std::string tap =
        R"({"command": [{"method": "touchOwnAd", "params": {"adLocation": "", "appli_id_to": "quilmora", "creativeId": "feature-edit"}}]})";
    fromPage(wall, tap);
    ASSERT_TRUE(runUntil([] { return !FlagData::isADIncentiveEnabled(); }));
    fromPage(wall, tap);
    frames(30);
    EXPECT_EQ(serviceCoins(), start + 10);
    EXPECT_EQ(count(SimulatedWeb::getInstance().evaluatedScripts(wall), "setADIncentiveEnabled(false);"), 1);

    // The page's close button closes the wall.
    fromPage(wall, R"({"command": [{"method": "closeAd", "params": {"surface": "reward"}}]})");
    frames(2);
    EXPECT_FALSE(ApplilinkConnect::isWaitReward());
    EXPECT_FALSE(wall->isVisible());
}

TEST_F(ShareAndAds, ShareCommandsCopyTheTextOpenThePublicPageAndEarnTheSharingPresentOnce) {
    const int start = serviceCoins();
    ASSERT_TRUE(FlagData::isSNSIncentiveEnabled());
    const std::string link = QM_URLOUT + "info/?parameter=S.method%3dopenVazade%3bS.yid%3d42/";
    struct Case {
        const char* command;
        const char* text;
    } cases[] = {
        {R"({"command": [{"method": "vazadeShare", "params": {"yid": "42", "title": "夜の%s%d", "composer_name": "ミナト"}}]})",
         "【quilmora U diz紹介】 \n夜の%s%d\n作成者:ミナト \n#quilmoraU "},
        {R"({"command": [{"method": "resultShare", "params": {"yid": "42", "title": "T", "score": 123456, "rank": "A"}}]})",
         "【quilmora U リザルト】 \nT\nスコア:123456 \nRank:A \n#quilmora"},
    };
    QMWebView* page = QMWebView::create(engine::Rect(0, 0, 1080, 1200), false, nullptr);
    ASSERT_NE(page, nullptr);
    page->retain();
    const std::string category = LWFHelperNode::currentJobCategoryName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::size_t opened = mHost->getApplication().openedURLs().size();
        page->loadURL("native:" + QMWebAPI::urlEncode(c.command));
        ASSERT_TRUE(runUntil([&] { return mHost->getApplication().openedURLs().size() > opened; }));
        EXPECT_EQ(mHost->getApplication().openedURLs().back(), link);
        EXPECT_EQ(mHost->getApplication().clipboard(), std::string(c.text) + "\n" + link);
        frames(2);
        // The screen was held while the share was on show, and is free again.
        EXPECT_FALSE(LockManager::getInstance()->isLock(category));
    }
    ASSERT_TRUE(runUntil([] { return !FlagData::isSNSIncentiveEnabled(); }));
    const std::vector<std::string>& scripts = SimulatedWeb::getInstance().evaluatedScripts(page);
    EXPECT_EQ(count(scripts, "setSNSIncentiveEnabled(false);"), 2);
    EXPECT_EQ(serviceCoins(), start + 10);
    page->release();
}

TEST_F(ShareAndAds, AShareWithAPictureCapturesTheScreenFirst) {
    const std::string picture = SNSShare::getPicturePath() + "/screenshot.png";
    bool done = false;
    SNSShare::share("share", "text", "https://quilmora.example/info/", true, [&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    engine::Image shot;
    ASSERT_TRUE(shot.loadFile(picture));
    EXPECT_EQ(shot.width, kFrameWidth);
    EXPECT_EQ(shot.height, kFrameHeight);
    EXPECT_EQ(mHost->getApplication().clipboard(), "text\nhttps://quilmora.example/info/");

    // A page the system cannot open is no share: the screen is given back, nothing is earned.
    done = false;
    SNSShare::share("share", "text", "no address", false, [&] { done = true; });
    frames(5);
    EXPECT_FALSE(done);
    EXPECT_FALSE(LockManager::getInstance()->isLock(LWFHelperNode::currentJobCategoryName()));
}

TEST_F(ShareAndAds, WallsOpenAtTheDefaultPlacementAndTheirCloseReachesTheGame) {
    int closes = 0;
    ApplilinkConnect::addCloseEvent(nullptr, [&] { ++closes; });
    sendCommand(R"({"command": [{"method": "openRecommend", "params": {"location": ""}}]})");
    frames(1);
    CMWebView* wall = HouseAds::view(AdSurface::RECOMMEND_WALL);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getURL().rfind(QM_URLV + "ad/recommend/ADL_TOP?uid=", 0), 0u) << wall->getURL();
    EXPECT_TRUE(ApplilinkConnect::isWaitRecommend());
    fromPage(wall, R"({"command": [{"method": "closeAd", "params": {"surface": "recommend"}}]})");
    frames(2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ApplilinkConnect::isWaitRecommend());
    EXPECT_FALSE(wall->isVisible());

    // The partner's offer page is addressed with the page token: the plain user id stays home.
    sendCommand(R"({"command": [{"method": "openCA", "params": {"location": ""}}]})");
    frames(1);
    CMWebView* offer = HouseAds::view(AdSurface::REWARD_OFFER);
    ASSERT_NE(offer, nullptr);
    const std::string address = offer->getURL();
    EXPECT_EQ(address.rfind(QM_URLV + "ad/offer?uid=", 0), 0u) << address;
    EXPECT_NE(address.find("&location=ADL_TOP"), std::string::npos) << address;
    EXPECT_EQ(address.find(UserData::getUid()), std::string::npos) << address;
}

TEST_F(ShareAndAds, TheWallsStateComesFromTheService) {
    // The account's creation told the network the user id: the state of the walls came.
    ASSERT_TRUE(runUntil([] { return ApplilinkConnect::is_openRecommendAppliView(); }));
    EXPECT_EQ(ApplilinkConnect::unReadCount(), 0);
    ASSERT_FALSE(publishChart().empty());
    ApplilinkConnect::initialize(false, false, UserData::getUid());
    ASSERT_TRUE(runUntil([] { return ApplilinkConnect::unReadCount() == 1; }));
    EXPECT_TRUE(ApplilinkConnect::is_openRewardAppliView());
    EXPECT_FALSE(ApplilinkConnect::is_rewardAllInstall());
    EXPECT_EQ(ApplilinkConnect::unReadCount(), 1);
    // The banner above the footer sits on it and is the size asked for.
    ApplilinkConnect::openAdArea("ADL_OTHER", 400, 120);
    frames(1);
    CMWebView* banner = HouseAds::view(AdSurface::BANNER);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getFrame().size, engine::Size(400, 120));
    EXPECT_EQ(banner->getURL().rfind(QM_URLV + "ad/banner/ADL_OTHER?uid=", 0), 0u) << banner->getURL();
    ApplilinkConnect::closeAdArea();
    EXPECT_FALSE(banner->isVisible());
}

}  // namespace
