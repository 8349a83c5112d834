/*
 * Checks what a screen shows around its content and the video player behind a play: the loading
 * indicator, the interstitial, content that waits for the shell's views, and a simulated video
 * page driven by the host's clock. The video tests install the page under a service root, point
 * the service addresses at it, and then give the shared YoutubeNode an id, which loads the page.
 * Afterwards they release the node and uninstall the page, because both outlive a single test.
 */
#include <stdlib.h>

#include <string>

#include "HostFixture.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/ViewContext.h"
#include "Classes/scene/VolumeTo.h"
#include "Classes/scene/YoutubeNode.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "Classes/ui/LoadingView.h"
#include "engine/backends/headless/SimulatedYoutubePage.h"

using engine::headless::SimulatedVideoSettings;
using engine::headless::SimulatedYoutubePage;

namespace {

// The service addresses, and so the video page, under `root` (as the setting would put them).
void useServiceRoot(const char* root) {
    // The last argument overwrites an earlier value. The addresses are built from the variable by
    // the call below, so it has to be set first, and it stays set after the test.
    setenv("QUILMORA_SERVICE_ROOT", root, 1);
    QMWebAPI::initBaseAddresses();
}

// A bare screen whose content is a counter, so that a test can see whether and how often
// initContext() ran.
class AdScreen : public ContextLayer {
  public:
    static engine::Scene* createScene(bool ad) {
        engine::Scene* scene = engine::Scene::create();
        auto* layer = new AdScreen();
        // Set before init(), so that the wish for an ad is known by the time the screen is built
        // and entered.
        layer->setShowAdOnEnter(ad);
        layer->init();
        layer->autorelease();
        scene->addChild(layer);
        return scene;
    }
    void initContext() override { ++built; }
    int built = 0;
};

TEST_F(HostFixture, LoadingIndicatorNestsAndForceClosesAtOnce) {
    engine::Director::getInstance()->runWithScene(AdScreen::createScene(false));
    frame();
    ContextLayer* screen = ContextLayer::sContextLayer;
    screen->showLoading(false);
    screen->showLoading(false);
    frame();
    ASSERT_TRUE(screen->getLoadingView());
    EXPECT_EQ(screen->getLoadingCount(), 2);
    // One close takes back one show: the count goes from 2 to 1 and the view stays until the
    // second close.
    screen->closeLoading(false);
    frame();
    EXPECT_TRUE(screen->getLoadingView());
    screen->closeLoading(false);
    frame();
    EXPECT_FALSE(screen->getLoadingView());
    screen->showLoading(true);
    screen->showLoading(true);
    // A forced close drops both shows at once, so the count is 0 and not 1.
    screen->closeLoading(true);
    frame();
    EXPECT_FALSE(screen->getLoadingView());
    EXPECT_EQ(screen->getLoadingCount(), 0);
}

TEST_F(HostFixture, InterstitialOnceWhenEnteredAndClosedThirtySecondsLater) {
    engine::Director::getInstance()->runWithScene(AdScreen::createScene(true));
    frame();
    EXPECT_EQ(ApplilinkConnect::openPlacement(), "ADL_TOP");
    // 30 s are 1800 frames. With the first frame 1799 have run here and the ad is still open;
    // three more pass the limit.
    frame(60 * 30 - 2);
    EXPECT_EQ(ApplilinkConnect::openPlacement(), "ADL_TOP");
    frame(3);
    EXPECT_EQ(ApplilinkConnect::openPlacement(), "");
    EXPECT_EQ(sAdCalls, (std::vector<std::string>{"show ADL_TOP", "hide"}));
}

TEST_F(HostFixture, ContentWaitsForTheShellWhenItRebuildsItsViews) {
    // With the game view behind and rebuilding on, bringing it to the front means new views, and
    // initContext() has to wait for onViewCreated().
    ViewContext::setGameViewFront(false);
    ViewContext::setRebuildOnChange(true);
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new AdScreen();
    layer->initWithInfo(true, engine::Color4B(0, 0, 0, 0));
    layer->autorelease();
    scene->addChild(layer);
    // The scene is never given to the director, so this reference keeps it alive through the frame
    // below; the release() at the end gives it back.
    scene->retain();
    // The switch is static and would otherwise make the screens of later tests wait too.
    ViewContext::setRebuildOnChange(false);
    EXPECT_EQ(layer->built, 0);
    ViewContext::onViewCreated();
    frame();
    EXPECT_EQ(layer->built, 1);
    EXPECT_EQ(lockCount(layer), 0);
    scene->release();
}

TEST_F(HostFixture, SimulatedPagePlaysOnTheClockAndAnswersThePlayer) {
    SimulatedVideoSettings video;
    video.duration = 30;
    SimulatedYoutubePage::install("http://svc/", video);
    useServiceRoot("http://svc/");
    YoutubeNode* node = YoutubeNode::getInstance();
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    node->setYoutubeID("abc", 30);
    frame(30);
    YoutubeWebPlayer* player = node->getPlayer();
    ASSERT_TRUE(SimulatedYoutubePage::current());
    EXPECT_EQ(SimulatedYoutubePage::current()->videoId(), "abc");
    // The page asked to play: the bridge muted the player and started it.
    EXPECT_TRUE(SimulatedYoutubePage::current()->isMuted());
    EXPECT_EQ(player->getPlayerState(), YoutubeWebPlayer::kPlay);
    EXPECT_FLOAT_EQ(player->getLoadedFraction(), 1.0f);
    frame(60);
    // The player's time may differ from the page's own clock, but by no more than about a quarter
    // of a second.
    EXPECT_NEAR(player->getCurrentTime(), SimulatedYoutubePage::current()->position(), 0.26);
    player->pause();
    frame(2);
    EXPECT_EQ(player->getPlayerState(), YoutubeWebPlayer::kPause);
    // Half a second remains of the 30, so the 60 frames below, one second, run past the end.
    player->seek(29.5);
    player->play();
    frame(60);
    EXPECT_EQ(player->getPlayerState(), YoutubeWebPlayer::kEnd);
    // Same id again: no reload, only play.
    SimulatedYoutubePage* page = SimulatedYoutubePage::current();
    node->setYoutubeID("abc", 30);
    frame();
    // The same page object proves that nothing was loaded again.
    EXPECT_EQ(SimulatedYoutubePage::current(), page);
    node->release();
    // peekInstance() looks without making a new node, which getInstance() would do.
    EXPECT_FALSE(YoutubeNode::peekInstance());
    SimulatedYoutubePage::uninstall("http://svc/");
}

TEST_F(HostFixture, BufferingPageStallsAndReportsLoading) {
    SimulatedVideoSettings video;
    video.duration = 100;
    video.loadRate = 0.05;  // 5 s of video per second
    SimulatedYoutubePage::install("http://svc/", video);
    useServiceRoot("http://svc/");
    YoutubeNode* node = YoutubeNode::getInstance();
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    node->setYoutubeID("slow", 100);
    frame(60);
    YoutubeWebPlayer* player = node->getPlayer();
    // After one second 5 of the 100 seconds are loaded, a fraction of 0.05; playback has begun on
    // that part.
    EXPECT_NEAR(player->getLoadedFraction(), 0.05f, 0.01f);
    EXPECT_GT(player->getCurrentTime(), 0.5f);
    node->release();
    SimulatedYoutubePage::uninstall("http://svc/");
}

TEST_F(HostFixture, PlayerErrorEndsThePlayWithStatusThree) {
    SimulatedVideoSettings video;
    video.errorAt = 0.5;
    video.errorCode = 101;
    SimulatedYoutubePage::install("http://svc/", video);
    useServiceRoot("http://svc/");
    start(5);
    YoutubeNode* node = YoutubeNode::getInstance();
    node->setYoutubeID("bad", 60);
    // 1.5 s leave room for the error at 0.5 s, the fade-out and the hand-over.
    frame(90);
    EXPECT_EQ(RuraZizoredorScene::lastHandOver().status, 3);
    EXPECT_EQ(RuraZizoredorScene::lastHandOver().nextScene, "SelectScene");
    node->release();
    SimulatedYoutubePage::uninstall("http://svc/");
}

TEST_F(HostFixture, VolumeFadeSendsStartHalfAndEnd) {
    YoutubeNode* node = YoutubeNode::getInstance();
    YoutubeWebPlayer* player = node->getPlayer();
    player->setVolume(100);
    VolumeTo* fade = VolumeTo::create(0.3f, 0, player);
    // The action's target is the node, while the volume goes to the player given to create().
    fade->startWithTarget(node);
    std::vector<int> volumes;
    for (float t : {0.0f, 0.5f, 1.0f}) {
        // update() takes progress from 0 to 1, not seconds: going from 100 to 0, 0.5 gives 50. No
        // frame has to run for it.
        fade->update(t);
        volumes.push_back(player->getVolume());
    }
    EXPECT_EQ(volumes, (std::vector<int>{100, 50, 0}));
    EXPECT_FLOAT_EQ(fade->clone()->getDuration(), 0.3f);
    node->release();
}

}  // namespace
