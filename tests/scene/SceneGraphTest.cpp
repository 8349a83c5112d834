// The scene graph, the director's scene switches and transitions, and the scheduler.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"
#include "scene/FrameFixture.h"

using namespace engine;
using enginetest::Counted;

namespace {

using Log = std::vector<std::string>;

// A scene that records its life callbacks.
struct RecordingScene : Scene {
    // The scene comes back autoreleased, so the director or a transition must retain it before the
    // pool is drained. The log pointer has to be set here because every callback, and the
    // destructor, writes through it without a check.
    static RecordingScene* create(const std::string& name, Log* log) {
        auto* s = new RecordingScene();
        s->init();
        s->mLabel = name;
        s->mLog = log;
        s->autorelease();
        return s;
    }
    // This entry marks the moment the last reference goes, which lets the tests place destruction
    // among the other callbacks.
    ~RecordingScene() override { mLog->push_back(mLabel + " destroyed"); }
    void onEnter() override {
        // The base call comes first in each callback, so an entry is written once the scene has
        // finished that step itself.
        Scene::onEnter();
        mLog->push_back(mLabel + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        mLog->push_back(mLabel + " enterDone");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        mLog->push_back(mLabel + " exitStart");
    }
    void onExit() override {
        Scene::onExit();
        mLog->push_back(mLabel + " exit");
    }
    std::string mLabel;
    Log* mLog = nullptr;
};

// A node that records when it is drawn.
struct DrawRecorder : Node {
    static DrawRecorder* create(const std::string& name, Log* log) {
        auto* n = new DrawRecorder();
        n->mLabel = name;
        n->mLog = log;
        n->autorelease();
        return n;
    }
    // Nothing reaches the renderer; the order of entries is the order in which the scene graph
    // visits the nodes.
    void draw(Renderer&, const Mat4&) override { mLog->push_back(mLabel); }
    std::string mLabel;
    Log* mLog = nullptr;
};

class SceneGraphTest : public enginetest::FrameFixture {
  protected:
    Log log;  // outlives the scenes, which are torn down after the test body
};

TEST_F(SceneGraphTest, ReplacedSceneExitsAndNewSceneEntersInOrderAtTheNextFrame) {
    // replaceScene only notes the next scene; the switch takes place inside the following
    // mainLoop. The fixture's own scene is replaced here, so the scene member must not be used
    // afterwards.
    director->replaceScene(RecordingScene::create("A", &log));
    EXPECT_TRUE(log.empty()) << "nothing happens before the frame";
    step();
    EXPECT_EQ(log, (Log{"A enter", "A enterDone"}));
    Scene* a = director->getRunningScene();
    log.clear();

    director->replaceScene(RecordingScene::create("B", &log));
    EXPECT_EQ(director->getRunningScene(), a);
    step();
    // The old scene exits and is destroyed before the new one enters, so the two never run side by
    // side in a plain replacement.
    EXPECT_EQ(log, (Log{"A exitStart", "A exit", "A destroyed", "B enter", "B enterDone"}));
    EXPECT_TRUE(director->getRunningScene()->isRunning());
    EXPECT_FALSE(log.empty());
}

TEST_F(SceneGraphTest, TransitionFadeSwapsAtHalfTimeAndFinishes) {
    director->replaceScene(RecordingScene::create("A", &log));
    step();
    log.clear();
    Scene* b = RecordingScene::create("B", &log);
    auto* fade = TransitionFade::create(1.0f, b, Color3B::WHITE);
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    // Only frames that logged something are kept, with their number, so the comparison also proves
    // that the frames in between were silent.
    std::vector<std::pair<int, Log>> byFrame;
    // The last expected event falls on frame 61; one more step would reveal a callback that came
    // late or twice.
    for (int i = 1; i <= 62; ++i) {
        log.clear();
        step();
        if (!log.empty()) byFrame.emplace_back(i, log);
    }
    // Frame 1 starts the transition; its 60 frames of time run from frame 2.
    ASSERT_EQ(byFrame.size(), 3u);
    // A is told at once that it is leaving but stays until the screen is fully covered. Half of 60
    // frames after frame 1 is frame 31, where A goes and B enters; B learns that the transition is
    // over at frame 61.
    EXPECT_EQ(byFrame[0], (std::pair<int, Log>{1, {"A exitStart"}}));
    EXPECT_EQ(byFrame[1], (std::pair<int, Log>{31, {"A exit", "A destroyed", "B enter"}}));
    EXPECT_EQ(byFrame[2], (std::pair<int, Log>{61, {"B enterDone"}}));
    // The transition has handed over to its target: the running scene is B itself and no longer
    // the fade that wrapped it.
    EXPECT_EQ(director->getRunningScene(), b);
}

TEST_F(SceneGraphTest, TransitionFadeCurtainRisesThenFalls) {
    director->replaceScene(RecordingScene::create("A", &log));
    step();
    auto* fade = TransitionFade::create(1.0f, RecordingScene::create("B", &log), Color3B::BLACK);
    director->replaceScene(fade);
    step();  // the transition becomes the running scene
    // Held: the transition and its curtain are gone once the fade has finished.
    RefPtr<LayerColor> curtain(static_cast<LayerColor*>(fade->getChildren().at(0)));
    std::vector<int> opacity;
    for (int i = 0; i < 60; ++i) {
        step();
        opacity.push_back(curtain->getOpacity());
    }
    // Entry i is read after i + 1 frames of the fade. Entry 14 is 15 / 60 = 0.25 s, half of the
    // 0.5 s rise, so 127.5 rounds to 128.
    EXPECT_EQ(opacity[14], 128);  // a quarter: half way to the colour
    EXPECT_EQ(opacity[29], 255);  // half time: full colour, scenes swap
    // 45 of 60 frames is half way down again, at 127.5; the tolerance of 1 allows rounding to
    // either side.
    EXPECT_NEAR(opacity[44], 128, 1);
    EXPECT_EQ(opacity[59], 0);
    EXPECT_NE(director->getRunningScene(), fade);
}

TEST_F(SceneGraphTest, ChildrenOrderByZThenArrivalAndDrawAroundTheParent) {
    Node* root = DrawRecorder::create("root", &log);
    scene->addChild(root);
    root->addChild(DrawRecorder::create("a", &log), 1);
    root->addChild(DrawRecorder::create("b", &log), -1);
    root->addChild(DrawRecorder::create("c", &log), 1, 42);
    root->addChild(DrawRecorder::create("d", &log), 0, std::string("dee"));
    root->addChild(DrawRecorder::create("e", &log), -1);
    step();
    // Children with negative z are drawn before their parent, those with zero or more after it.
    // Equal z keeps the order of adding, hence b before e and a before c.
    EXPECT_EQ(log, (Log{"b", "e", "root", "d", "a", "c"}));

    EXPECT_EQ(static_cast<DrawRecorder*>(root->getChildByTag(42))->mLabel, "c");
    EXPECT_EQ(static_cast<DrawRecorder*>(root->getChildByName("dee"))->mLabel, "d");
    EXPECT_EQ(root->getChildByTag(7), nullptr);

    // Reordering moves a child behind its new equals; invisible subtrees are skipped.
    Node* b = root->getChildren().at(0);
    // These indices rely on the step above having sorted the children to b, e, d, a, c.
    Node* a = root->getChildren().at(3);
    // b now shares z = 1 with a and c and goes behind both, although it was added before c.
    root->reorderChild(b, 1);
    a->setVisible(false);
    log.clear();
    step();
    EXPECT_EQ(log, (Log{"e", "root", "d", "c", "b"}));
}

TEST_F(SceneGraphTest, OpacityAndColourCascadeWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    child->addChild(grandChild);
    child->setOpacity(128);
    grandChild->setOpacity(255);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "no cascade by default";

    parent->setCascadeOpacityEnabled(true);
    // A node's flag decides whether it passes its opacity on to its children, so reaching the
    // grandchild takes the flag on both parent and child. Switching it on takes effect at once,
    // without a frame.
    child->setCascadeOpacityEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 = 64. The grandchild is opaque
    // itself and simply takes on those 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 64);
    parent->setOpacity(0);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 0);
    EXPECT_EQ(child->getOpacity(), 128) << "own opacity is kept";
    parent->setOpacity(255);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 128);

    Node* late = Node::create();
    late->setOpacity(200);
    parent->setOpacity(51);
    parent->addChild(late);
    // 200 * 51 / 255 = 40, worked out while the child is being added.
    EXPECT_EQ(late->getDisplayedOpacity(), 40) << "a child added later takes the cascade";

    parent->setCascadeOpacityEnabled(false);
    // Switching the cascade off restores the child's displayed opacity to its own 128; nothing of
    // the parent's 51 remains.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    // Colours multiply per channel: 255 * 128 / 255 = 128, 128 * 255 / 255 = 128 and 0 * 255 / 255
    // = 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(grandChild->getDisplayedColor(), Color3B::WHITE) << "child does not cascade colour";
}

TEST_F(SceneGraphTest, TransformPlacesTheAnchorAtThePositionUnlessIgnored) {
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(200, 300);
    // The anchor is the middle of the 100 x 50 node, so its lower left corner is at 200 - 50 = 150
    // and 300 - 25 = 275. When the anchor is ignored, that corner sits at the position itself.
    EXPECT_EQ(node->getBoundingBox(), Rect(150, 275, 100, 50));
    node->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(node->getBoundingBox(), Rect(200, 300, 100, 50));
    node->setIgnoreAnchorPointForPosition(false);

    node->setRotation(90);  // clockwise: the local x axis points down
    // The middle of the right edge is 50 units from the anchor; a quarter turn clockwise puts it
    // 50 below, at (200, 250).
    Vec2 right = node->convertToWorldSpace(Vec2(100, 25));
    EXPECT_NEAR(right.x, 200, 1e-3);
    EXPECT_NEAR(right.y, 250, 1e-3);
    node->setRotation(0);
    node->setScale(2);
    // Scaling also works around the anchor: the corner is twice as far away, at 200 - 100 = 100
    // and 300 - 50 = 250.
    Vec2 corner = node->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(corner.x, 100, 1e-3);
    EXPECT_NEAR(corner.y, 250, 1e-3);
    Vec2 back = node->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);

    Layer* layer = Layer::create();
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    // A new layer takes the design size, which is the fixture's 540 x 960 frame.
    EXPECT_EQ(layer->getContentSize(), Size(540, 960));
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, 0, 540, 960));
}

TEST_F(SceneGraphTest, ChildrenEnterAndExitWithTheRunningSceneAndAreRetainedByTheirParent) {
    using CountedNode = Counted<Node>;
    CountedNode* child = CountedNode::create();
    Node* parent = Node::create();
    // The parent is autoreleased and not yet in a scene, so without this reference the step below
    // would destroy it together with the child.
    parent->retain();
    parent->addChild(child);
    step();  // drains the pool: the parent keeps the child
    EXPECT_EQ(CountedNode::alive(), 1);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    // Adding to a running parent enters the whole subtree immediately; no frame is needed.
    EXPECT_TRUE(child->isRunning());
    parent->removeChild(child);
    // The parent held the last reference, so the child is destroyed during removeChild and its
    // pointer must not be used again.
    EXPECT_EQ(CountedNode::alive(), 0);
    parent->release();
}

TEST_F(SceneGraphTest, UpdateRunsWhileRunningAndStopsOnCleanup) {
    struct Ticker : Node {
        int ticks = 0;
        float lastDt = 0;
        void update(float dt) override {
            ++ticks;
            lastDt = dt;
        }
    };
    auto* ticker = new Ticker();  // our reference: the scheduler holds none
    // Scheduling outside the running scene is accepted but paused; the updates begin once the node
    // enters.
    ticker->scheduleUpdate();
    step(3);
    EXPECT_EQ(ticker->ticks, 0) << "not in the running scene yet";
    scene->addChild(ticker);
    step(3);
    EXPECT_EQ(ticker->ticks, 3);
    EXPECT_FLOAT_EQ(ticker->lastDt, 1.0f / 60.0f);
    // Without cleanup the schedule survives removal and is only paused, so adding the node again
    // resumes it. The plain removeFromParent further down does clean up, and after it the node
    // stays silent even inside the scene.
    ticker->removeFromParentAndCleanup(false);
    step();
    EXPECT_EQ(ticker->ticks, 3) << "paused outside the scene";
    scene->addChild(ticker);
    step();
    EXPECT_EQ(ticker->ticks, 4) << "resumed on entering again";
    ticker->removeFromParent();
    scene->addChild(ticker);
    step();
    EXPECT_EQ(ticker->ticks, 4) << "cleanup unscheduled it";
    // This gives up only the test's reference; the scene still holds the ticker as a child.
    ticker->release();
}

TEST_F(SceneGraphTest, NodeRemovingItselfInItsUpdateIsSafe) {
    struct Leaver : Node {
        // The count lives outside the node because the node has been destroyed by the time the
        // test reads it.
        int* ticks = nullptr;
        void update(float) override {
            ++*ticks;
            // Removal must come last in the update: it gives up the parent's reference, so no
            // member may be relied on afterwards.
            removeFromParent();
        }
    };
    int ticks = 0;
    auto* leaver = new Leaver();
    leaver->ticks = &ticks;
    leaver->autorelease();
    scene->addChild(leaver);
    leaver->scheduleUpdate();
    step(3);
    EXPECT_EQ(ticks, 1);
}

TEST_F(SceneGraphTest, TimersFireAfterTheirIntervalDelayAndRepeatCount) {
    Scheduler* scheduler = director->getScheduler();
    // The scheduler uses the target only as a key, so the address of any local will do, provided
    // its timers are gone before it is.
    int target = 0;
    std::vector<int> everyTenth, delayed, everyFrame;
    // The repeat count is in addition to the first call: 0.1 s is 6 frames, and a count of 2 gives
    // three calls, at 6, 12 and 18. The fixture raises frame after mainLoop, so a callback adds 1
    // to name the frame it runs in.
    scheduler->schedule([&](float) { everyTenth.push_back(frame + 1); }, &target, 0.1f, 2, 0.0f, false,
                        "tenth");
    // The delay replaces the first interval: 0.25 s is frame 15, and 0.5 s later is frame 45.
    scheduler->schedule([&](float) { delayed.push_back(frame + 1); }, &target, 0.5f, 1, 0.25f, false,
                        "delayed");
    scheduler->schedule([&](float) { everyFrame.push_back(frame + 1); }, &target, 0.0f, false, "frame");
    step(60);
    EXPECT_EQ(everyTenth, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(delayed, (std::vector<int>{15, 45}));
    EXPECT_EQ(everyFrame.size(), 60u);
    // A timer that has used up its repeats removes itself, while one without a repeat count stays
    // until it is unscheduled.
    EXPECT_FALSE(scheduler->isScheduled("tenth", &target));
    EXPECT_TRUE(scheduler->isScheduled("frame", &target));

    scheduler->pauseTarget(&target);
    EXPECT_TRUE(scheduler->isTargetPaused(&target));
    step(5);
    EXPECT_EQ(everyFrame.size(), 60u);
    scheduler->resumeTarget(&target);
    step();
    EXPECT_EQ(everyFrame.size(), 61u);
    // The callbacks refer to local variables of this test, so they are removed before those go out
    // of scope.
    scheduler->unscheduleAllForTarget(&target);
    step();
    EXPECT_EQ(everyFrame.size(), 61u);
}

TEST_F(SceneGraphTest, UpdatesRunByPriorityAndCallbacksMayUnscheduleThemselves) {
    Scheduler* scheduler = director->getScheduler();
    Log order;
    int a = 0, b = 0, c = 0;
    // Lower priority numbers run first, so b at -5 leads; a and c share 5 and run in the order
    // they were scheduled.
    scheduler->scheduleUpdateFunction(
        &a, [&](float) { order.push_back("a"); }, 5, false);
    scheduler->scheduleUpdateFunction(
        &b, [&](float) { order.push_back("b"); }, -5, false);
    scheduler->scheduleUpdateFunction(
        &c,
        [&](float) {
            order.push_back("c");
            scheduler->unscheduleUpdate(&c);
            // A timer scheduled from inside a callback waits for the next frame, and there it runs
            // after the updates. A repeat count of 0 makes it fire once.
            scheduler->schedule([&](float) { order.push_back("once"); }, &c, 0, 0, 0, false, "once");
        },
        5, false);
    step(3);
    // By frame: b, a, c; then b, a, once; then b, a. c has removed itself and its timer is spent,
    // so only a and b need unscheduling below.
    EXPECT_EQ(order, (Log{"b", "a", "c", "b", "a", "once", "b", "a"}));
    scheduler->unscheduleAllForTarget(&a);
    scheduler->unscheduleAllForTarget(&b);
}

TEST_F(SceneGraphTest, MainThreadFunctionsRunNextFrameInPostingOrderFromAnyThread) {
    Scheduler* scheduler = director->getScheduler();
    Log ran;
    // A function posted while the queue is being run waits for the following frame, so functions
    // that keep posting themselves cannot hold a frame up forever.
    scheduler->runOnMainThread([&] {
        ran.push_back("first");
        scheduler->runOnMainThread([&] { ran.push_back("posted while running"); });
    });
    std::thread worker([&] {
        // Each function keeps its own copy of i, since the loop variable has moved on long before
        // the function runs.
        for (int i = 0; i < 100; ++i)
            scheduler->runOnMainThread([&ran, i] { ran.push_back(std::to_string(i)); });
    });
    // Joining before the step guarantees that all 100 functions are queued. The first was posted
    // before the thread began, which fixes its place at the front.
    worker.join();
    EXPECT_TRUE(ran.empty());
    step();
    // The 101 are the first function and the worker's 100; the nested one is still waiting.
    ASSERT_EQ(ran.size(), 101u);
    EXPECT_EQ(ran[0], "first");
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i + 1], std::to_string(i));
    step();
    EXPECT_EQ(ran.back(), "posted while running");
}

TEST_F(SceneGraphTest, DesignResolutionPoliciesFitTallAndWideFrames) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        Size win;
        Size visible;
        Vec2 origin;
        float scaleX, scaleY;
        Vec2 screenPoint;  // frame pixels, y down
        Vec2 designPoint;
    };
    // From a 540 x 960 design, a fixed side sets the scale and the other side follows: 2400 / 2 =
    // 1200. Exact fit scales each axis alone, 2 and 2.5. Show all takes the smaller ratio, 1080 /
    // 960 = 1.125. No border takes the larger, 2.5, so 1080 / 2.5 = 432 units are visible,
    // starting at (540 - 432) / 2 = 54.
    const std::vector<Case> cases = {
        {"tall fixed width",
         {1080, 2400},
         ResolutionPolicy::FIXED_WIDTH,
         {540, 1200},
         {540, 1200},
         {0, 0},
         2,
         2,
         {0, 0},
         {0, 1200}},
        {"wide fixed width",
         {2160, 1080},
         ResolutionPolicy::FIXED_WIDTH,
         {540, 270},
         {540, 270},
         {0, 0},
         4,
         4,
         {2160, 1080},
         {540, 0}},
        {"tall exact fit",
         {1080, 2400},
         ResolutionPolicy::EXACT_FIT,
         {540, 960},
         {540, 960},
         {0, 0},
         2,
         2.5f,
         {540, 1200},
         {270, 480}},
        {"wide show all",
         {1920, 1080},
         ResolutionPolicy::SHOW_ALL,
         {540, 960},
         {540, 960},
         {0, 0},
         1.125f,
         1.125f,
         {960, 540},
         {270, 480}},
        {"tall no border",
         {1080, 2400},
         ResolutionPolicy::NO_BORDER,
         {540, 960},
         {432, 960},
         {54, 0},
         2.5f,
         2.5f,
         {0, 2400},
         {54, 0}},
        {"wide fixed height",
         {2160, 1080},
         ResolutionPolicy::FIXED_HEIGHT,
         {1920, 960},
         {1920, 960},
         {0, 0},
         1.125f,
         1.125f,
         {0, 1080},
         {0, 0}},
        // An uneven side is rounded up to whole design units (the last one may be cut by a fraction).
        {"uneven fixed width",
         {1920, 1080},
         ResolutionPolicy::FIXED_WIDTH,
         {540, 304},
         {540, 304},
         {0, 0},
         1920.0f / 540,
         1920.0f / 540,
         {0, 540},
         {0, 152}},
    };
    for (const Case& c : cases) {
        director->setFrameSize(c.frame.width, c.frame.height);
        director->setDesignResolutionSize(540, 960, c.policy);
        EXPECT_EQ(director->getWinSize(), c.win) << c.name;
        EXPECT_EQ(director->getVisibleSize(), c.visible) << c.name;
        EXPECT_EQ(director->getVisibleOrigin(), c.origin) << c.name;
        EXPECT_FLOAT_EQ(director->getScaleX(), c.scaleX) << c.name;
        EXPECT_FLOAT_EQ(director->getScaleY(), c.scaleY) << c.name;
        // The conversion turns y upwards and adds the visible origin: without borders, the frame's
        // bottom left pixel (0, 2400) becomes (54, 0). Converting back must return the starting
        // point.
        Vec2 gl = director->convertToGL(c.screenPoint);
        EXPECT_NEAR(gl.x, c.designPoint.x, 0.01f) << c.name;
        EXPECT_NEAR(gl.y, c.designPoint.y, 0.01f) << c.name;
        Vec2 ui = director->convertToUI(gl);
        EXPECT_NEAR(ui.x, c.screenPoint.x, 0.01f) << c.name;
        EXPECT_NEAR(ui.y, c.screenPoint.y, 0.01f) << c.name;
        // The projection sends the visible design rectangle onto the whole frame.
        Mat4 p = director->getProjection();
        Vec2 o = director->getVisibleOrigin();
        Size v = director->getVisibleSize();
        // Two kinds of case are left out because the design rectangle and the frame do not
        // coincide: show all covers only 540 * 1.125 = 607.5 of 1920 pixels in width, and the
        // rounded height of 304 units comes to 1080.9 pixels in a frame of 1080.
        if (c.policy != ResolutionPolicy::SHOW_ALL && c.win.height != 304) {
            Vec2 lowLeft = p.transformPoint(o),
                 upRight = p.transformPoint(Vec2(o.x + v.width, o.y + v.height));
            EXPECT_NEAR(lowLeft.x, -1, 1e-4) << c.name;
            EXPECT_NEAR(lowLeft.y, -1, 1e-4) << c.name;
            EXPECT_NEAR(upRight.x, 1, 1e-4) << c.name;
            EXPECT_NEAR(upRight.y, 1, 1e-4) << c.name;
        }
    }
}

TEST_F(SceneGraphTest, FramesCountAndDeltaFollowTheClock) {
    // The fixture has already run a frame, so the count is compared with its value here instead of
    // with zero.
    unsigned int before = director->getTotalFrames();
    clock.advance(0.25);
    director->mainLoop();
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.25f);
    EXPECT_EQ(director->getTotalFrames(), before + 1);
    director->reset();
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    // A whole second passes before the next frame, yet that frame reports no time: after a reset,
    // the first frame only sets the starting point for later deltas.
    clock.advance(1);
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after a reset";
}

TEST_F(SceneGraphTest, EndReleasesTheRunningSceneWithItsExitCallbacks) {
    director->replaceScene(RecordingScene::create("A", &log));
    step();
    log.clear();
    // end works immediately, unlike replaceScene: the callbacks and the destruction are complete
    // when it returns, with no further frame.
    director->end();
    EXPECT_EQ(log, (Log{"A exitStart", "A exit", "A destroyed"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

}  // namespace
