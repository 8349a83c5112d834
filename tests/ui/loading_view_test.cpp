/*
 * Runs the loading view and its movie on a headless screen and checks what a player would see and
 * touch: the climbing counter, the two buttons, the blocked screen below and the clip labels.
 * Input goes in as queued touches and frames are stepped by hand, so a test must run enough frames
 * for the movie to settle before it taps. The fixture supplies the lock category that button
 * handlers run under, and the last test drives the view through the shared play links instead of
 * its own pointer.
 */
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/data/LockManager.h"
#include "Classes/ui/LWFHelperNode.h"
#include "Classes/ui/LoadingView.h"
#include "engine/core/Log.h"
#include "tests/ui/ui_fixture.h"

using namespace engine;
using Kind = engine::headless::InputEvent::Kind;

namespace {

// Where the pop-up movie puts its two buttons (design coordinates, y up).
const Vec2 kButton(540, 1920 - 1285);

// Gives the button handlers a lock category of their own, which a test can hold to imitate a busy
// screen.
class LoadingViewTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        LWFHelperNode::setJobCategorySource([this] { return category; });
    }
    // The source lambda captures this fixture, so it is taken back before the fixture is
    // destroyed. Clearing the category drops holds a test left behind, such as the retain at the
    // end of the button test.
    void TearDown() override {
        LWFHelperNode::setJobCategorySource(nullptr);
        LockManager::getInstance()->clear(category);
        ScreenTest::TearDown();
    }
    // touch() stamps an event for the next frame, so press and release each get a step of their
    // own and arrive in two successive frames.
    void tap(Vec2 at) {
        touch(Kind::TOUCH_DOWN, at);
        host->stepFrame();
        touch(Kind::TOUCH_UP, at);
        host->stepFrame();
    }
    std::string category = "LoadingViewTestLayer";
};

}  // namespace

TEST_F(LoadingViewTest, TheCounterClimbsOnePerFrameToItsTarget) {
    LoadingView* view = LoadingView::create(true, false);
    ASSERT_TRUE(view);
    scene->addChild(view, 1000);
    view->setNum(120);
    host->runFrames(60);
    EXPECT_EQ(view->getNum(), 60);
    host->runFrames(60);
    EXPECT_EQ(view->getNum(), 120);
    host->runFrames(10);
    EXPECT_EQ(view->getNum(), 120);
    // Each digit clip shows its place of the number: 0120.
    Movie* root = view->getMovie()->getRootMovie();
    // loading_num0 is the ones place: 120 reads 0, 2, 1 from there upwards, and the unused
    // thousands place shows 0.
    EXPECT_EQ(root->findClip("loading_num0")->getCurrentLabel(), "num0");
    EXPECT_EQ(root->findClip("loading_num1")->getCurrentLabel(), "num2");
    EXPECT_EQ(root->findClip("loading_num2")->getCurrentLabel(), "num1");
    EXPECT_EQ(root->findClip("loading_num3")->getCurrentLabel(), "num0");
}

TEST_F(LoadingViewTest, ThePopupCallsCancelAndStartFromItsButtons) {
    LoadingView* view = LoadingView::create(true, true);
    ASSERT_TRUE(view);
    int cancels = 0, starts = 0;
    view->setOnCancel([&] { ++cancels; });
    view->setOnStart([&] { ++starts; });
    scene->addChild(view, 1000);
    host->runFrames(80);  // slid in and faded up

    tap(kButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(starts, 0);

    view->setButtonType(LoadingView::BUTTON_START);
    EXPECT_EQ(view->getMovie()->getRootMovie()->getCurrentLabel(), "start");
    host->runFrames(20);
    tap(kButton);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(cancels, 1);

    // A busy screen ignores the buttons.
    LockManager::getInstance()->retain(category);
    tap(kButton);
    EXPECT_EQ(starts, 1);
}

TEST_F(LoadingViewTest, TheViewTakesEveryTouchAwayFromTheScreenBelow) {
    int below = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then returns true, which claims it.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++below, true; };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, scene);
    LoadingView* view = LoadingView::create(false, false);
    ASSERT_TRUE(view);
    scene->addChild(view, 1000);
    tap(Vec2(100, 100));
    EXPECT_EQ(below, 0);
    // With the view gone the same tap must arrive, which shows that the listener worked and that
    // the view was what held the first tap back.
    view->removeFromParent();
    host->stepFrame();
    tap(Vec2(100, 100));
    EXPECT_EQ(below, 1);
}

TEST_F(LoadingViewTest, StatusAndButtonTypePlayTheirLabels) {
    LoadingView* view = LoadingView::create(false, true);
    ASSERT_TRUE(view);
    scene->addChild(view);
    Movie* root = view->getMovie()->getRootMovie();
    EXPECT_EQ(root->getCurrentLabel(), "cancel");
    view->setLoadingStatus(LoadingView::LOADING_FINISH);
    EXPECT_EQ(root->findClip("circle_mc")->getCurrentLabel(), "finish");
    EXPECT_EQ(root->findClip("loading_text_mc")->getCurrentLabel(), "finish");
    view->setLoadingStatus(LoadingView::LOADING_NORMAL);
    EXPECT_EQ(root->findClip("circle_mc")->getCurrentLabel(), "normal");
    view->setButtonType(LoadingView::BUTTON_START);
    // Going to start and back makes the last check prove a change of label, since the view already
    // opened on cancel.
    view->setButtonType(LoadingView::BUTTON_CANCEL);
    EXPECT_EQ(root->getCurrentLabel(), "cancel");
}

TEST_F(LoadingViewTest, WidgetHandlersRunUnderTheCurrentScreensLock) {
    LWFHelperNode* node = LWFHelperNode::create("ui/popup_loading/popup_loading.lwf");
    ASSERT_TRUE(node);
    EXPECT_EQ(LWFHelperNode::create("ui/none.lwf"), nullptr);
    EXPECT_FLOAT_EQ(node->getWidth(), 1080);
    EXPECT_FLOAT_EQ(node->getHeight(), 1920);
    scene->addChild(node);
    bool heldWhileRunning = false;
    int runs = 0;
    // A handler that keeps working holds the screen until it releases.
    node->setOnReleaseEvent("btn_cancel", [&] {
        heldWhileRunning = LockManager::getInstance()->isLock(category);
        ++runs;
        // True means the work goes on, so the lock outlives the handler: the second tap is dropped
        // and the third runs after the release.
        return true;
    });
    engine::LogCapture log;
    tap(kButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(heldWhileRunning);
    EXPECT_TRUE(log.contains("// lock::lock → LoadingViewTestLayer.btn_cancel()"));
    tap(kButton);
    EXPECT_EQ(runs, 1);
    LockManager::getInstance()->release(category);
    tap(kButton);
    EXPECT_EQ(runs, 2);

    int loaded = 0;
    // The clip is already there, so the handler runs within this call and no frame is needed
    // before the check.
    node->setEventToMovieClip("circle_mc", [&](Movie* m) { loaded += m->getName() == "circle_mc"; });
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.contains("MovieClip Event circle_mc"));
}

TEST_F(LoadingViewTest, FitAndScaleForInsideUseTheLimitingSide) {
    LWFHelperNode* node = LWFHelperNode::create("ui/loading/loading.lwf");
    ASSERT_TRUE(node);
    struct Case {
        float w, h, scale;
    };
    // The stage is 1080 x 1920.
    const Case cases[] = {{540, 1920, 0.5f}, {1080, 960, 0.5f}, {2160, 3840, 2.0f}, {1080, 1920, 1.0f}};
    // The smaller of the two ratios wins: 540 x 1920 gives 540 / 1080 = 0.5 and 1920 / 1920 = 1,
    // so 0.5. One node serves the whole table, so a new scale must replace the previous one rather
    // than multiply it.
    for (const Case& c : cases) {
        node->FitForInside(c.w, c.h);
        EXPECT_FLOAT_EQ(node->getScale(), c.scale) << c.w << "x" << c.h;
        node->ScaleForInside(c.w, c.h);
        EXPECT_FLOAT_EQ(node->getScale(), c.scale) << c.w << "x" << c.h;
    }
}

TEST_F(LoadingViewTest, TheVideoClockDrivesThePopupThroughItsLink) {
    LoadingView::linkVideoClock();
    ASSERT_TRUE(ddPlayLinks().makeLoadingView);
    int cancels = 0, starts = 0;
    DDLoadingView* link = ddPlayLinks().makeLoadingView([&] { ++cancels; });
    ASSERT_TRUE(link);
    LoadingView* view = nullptr;
    // The link hands back its narrow interface, so the view itself is found among the scene's
    // children.
    for (Node* child : scene->getChildren()) {
        if (auto* v = dynamic_cast<LoadingView*>(child)) view = v;
    }
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getLocalZOrder(), 1000);
    link->setNumber(35);
    host->runFrames(80);
    EXPECT_EQ(view->getNum(), 35);
    tap(kButton);
    EXPECT_EQ(cancels, 1);

    link->setButtonType(1, [&] { ++starts; });
    link->setLoadingStatus(1);
    EXPECT_EQ(view->getMovie()->getRootMovie()->findClip("circle_mc")->getCurrentLabel(), "finish");
    host->runFrames(20);
    tap(kButton);
    EXPECT_EQ(starts, 1);

    link->remove();
    host->stepFrame();
    for (Node* child : scene->getChildren()) EXPECT_EQ(dynamic_cast<LoadingView*>(child), nullptr);
    // The links are shared beyond this test, so the factory is taken out again.
    ddPlayLinks().makeLoadingView = nullptr;
}
