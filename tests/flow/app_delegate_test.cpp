// The application's start-up and its reaction to leaving the screen, on the headless backend.
#include "Classes/app/AppDelegate.h"
#include "Classes/platform/PushNotification.h"
#include "Classes/screens/BootScene.h"
#include "engine/app/Application.h"
#include "engine/scene/Director.h"
#include "flow_fixture.h"

namespace {

class AppStart : public FlowFixture {
  protected:
    void TearDown() override {
        PushNotification::setPlayServicesCheck(nullptr);
        FlowFixture::TearDown();
    }
};

TEST_F(AppStart, MissingPlayServicesKeepAnAlertWhoseButtonOpensTheirStorePageAndEnds) {
    PushNotification::setPlayServicesCheck([] { return false; });
    ASSERT_TRUE(AppDelegate::applicationDidFinishLaunching());
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), AppDelegate::kPlayServicesMessage);
    // The logo sequence goes on behind the alert, and the alert stays with it.
    frames(60 * 4);
    ASSERT_TRUE(alert());
    EXPECT_FALSE(mHost->getApplication().endRequested());

    pressAlertButton();
    const auto& app = mHost->getApplication();
    EXPECT_TRUE(app.endRequested());
    ASSERT_EQ(app.openedURLs().size(), 1u);
    EXPECT_EQ(app.openedURLs()[0], "https://play.google.com/store/apps/details?id=com.google.android.gms");
}

TEST_F(AppStart, UsablePlayServicesShowNoAlert) {
    ASSERT_TRUE(AppDelegate::applicationDidFinishLaunching());
    frames(60);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(mHost->getApplication().openedURLs().empty());
}

TEST_F(AppStart, LeavingTheScreenStopsFramesAndMusicUntilItReturns) {
    ASSERT_TRUE(AppDelegate::applicationDidFinishLaunching());
    frames(10);
    engine::Director* director = engine::Director::getInstance();
    const std::string before = screenName();

    engine::Application::reportLeftScreen();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(mHost->getAudio().isBackgroundMusicPaused());
    // Ten seconds away: the boot logo would long have handed over to the title.
    const unsigned int framesBefore = director->getTotalFrames();
    frames(600);
    EXPECT_EQ(director->getTotalFrames(), framesBefore);
    EXPECT_EQ(screenName(), before);

    engine::Application::reportReturned();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(mHost->getAudio().isBackgroundMusicPaused());
    frames(1);
    // The first frame back carries no time: the logo does not jump ahead by the time away.
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_EQ(screenName(), before);
    frames(5);
    EXPECT_GT(director->getTotalFrames(), framesBefore);
}

}  // namespace
