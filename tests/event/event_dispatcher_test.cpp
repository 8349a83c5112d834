/*
 * Pins down who hears a touch or key event, in what order, and what happens when listeners or
 * nodes go away in the middle of a dispatch. The fixture puts a scene on a headless host; a test
 * registers listeners that append a line to a shared list, feeds touches or keys straight into the
 * dispatcher (one test goes through a timed input script), and compares the list with the exact
 * sequence expected. The dispatcher is a single shared object, so listeners are removed after each
 * test, and tests that loop over cases clean up between passes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/headless/InputScript.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using headless::HeadlessHost;
using KeyCode = EventKeyboard::KeyCode;

namespace {

constexpr int kFrameW = 200, kFrameH = 100;

// A running scene on the headless host; the frame and the design area are the same size, so a
// screen point (x, y) is the design point (x, 100 - y).
class EventTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The host comes first, since the scene is run on it and the frame size fixes how screen
        // points map to design points.
        host = HeadlessHost::create(kFrameW, kFrameH);
        ASSERT_TRUE(host);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One frame is stepped before checking that the director has taken the scene as the
        // running one; scene graph listeners on nodes outside it would hear nothing.
        host->stepFrame();
        ASSERT_EQ(Director::getInstance()->getRunningScene(), scene);
    }
    void TearDown() override {
        // Handlers capture the fixture and often locals of the test body, so none may stay
        // registered in the shared dispatcher once the test is over.
        dispatcher->removeAllEventListeners();
        host.reset();
    }

    // The returned pointer is not an owning one: the node lives on through its parent, and a test
    // that removes it must not use the pointer afterwards unless it holds a reference.
    Node* addNode(Node* parent, int z, const std::string& name) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    // A keyboard listener that appends its name to `calls`.
    EventListenerKeyboard* keyRecorder(const std::string& name) {
        // Only the press handler is set, so a key release adds nothing to the list. The name is
        // captured by value because the listener outlives this call.
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this, name](KeyCode, Event*) { calls.push_back(name); };
        return listener;
    }

    // A one-by-one listener that claims every touch and logs each phase as "<name>:<phase><id>".
    EventListenerTouchOneByOne* touchRecorder(const std::string& name, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // Returning true claims the touch; a listener that returns false here gets no later phase
        // of that touch.
        listener->onTouchBegan = [this, name](Touch* t, Event*) {
            calls.push_back(name + ":began" + std::to_string(t->getId()));
            return true;
        };
        listener->onTouchMoved = [this, name](Touch* t, Event*) {
            calls.push_back(name + ":moved" + std::to_string(t->getId()));
        };
        listener->onTouchEnded = [this, name](Touch* t, Event*) {
            calls.push_back(name + ":ended" + std::to_string(t->getId()));
        };
        listener->onTouchCancelled = [this, name](Touch* t, Event*) {
            calls.push_back(name + ":cancelled" + std::to_string(t->getId()));
        };
        return listener;
    }

    // These helpers send one finger per event, in screen points with y down. Tests that need
    // several fingers in one event call the dispatcher directly.
    static void down(int id, float x, float y) {
        EventDispatcher::getInstance()->handleTouchesBegin({{id, {x, y}}});
    }
    static void move(int id, float x, float y) {
        EventDispatcher::getInstance()->handleTouchesMove({{id, {x, y}}});
    }
    static void up(int id, float x, float y) {
        EventDispatcher::getInstance()->handleTouchesEnd({{id, {x, y}}});
    }

    std::unique_ptr<HeadlessHost> host;
    Scene* scene = nullptr;
    // Taken when the fixture is constructed, before SetUp() creates the host.
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    // The log that recorders write to; tests that dispatch in several rounds clear it between
    // them.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(EventTest, SwallowingListenerHidesItsTouchesFromListenersBehindIt) {
    // When front swallows, neither back nor the all-at-once listener hears any phase, as the only
    // finger has been taken out. When it does not, each phase runs front, back, all.
    struct Case {
        bool swallow;
        Calls expected;
    } cases[] = {
        {true, {"front:began0", "front:moved0", "front:ended0"}},
        {false,
         {"front:began0", "back:began0", "all:began0", "front:moved0", "back:moved0", "all:moved0",
          "front:ended0", "back:ended0", "all:ended0"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        Node* back = addNode(scene, 0, "back");
        // The higher z puts this node in front, so its listener is asked first although it is
        // registered second.
        Node* front = addNode(scene, 1, "front");
        dispatcher->addEventListenerWithSceneGraphPriority(touchRecorder("back", false), back);
        dispatcher->addEventListenerWithSceneGraphPriority(touchRecorder("front", c.swallow), front);
        auto* all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
            calls.push_back("all:began" + std::to_string(t[0]->getId()));
        };
        all->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) {
            calls.push_back("all:moved" + std::to_string(t[0]->getId()));
        };
        all->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) {
            calls.push_back("all:ended" + std::to_string(t[0]->getId()));
        };
        // A positive fixed priority places this listener behind those of the scene graph, where a
        // swallowed touch no longer arrives.
        dispatcher->addEventListenerWithFixedPriority(all, 1);
        down(0, 10, 10);
        move(0, 20, 10);
        up(0, 20, 10);
        EXPECT_EQ(calls, c.expected) << "swallow " << c.swallow;
        // Without this the second case would also hear the listeners of the first, and their nodes
        // would still be in the scene.
        dispatcher->removeAllEventListeners();
        scene->removeAllChildren();
    }
}

TEST_F(EventTest, SwallowingHidesOnlyClaimedTouches) {
    // The front listener claims only the left half of the screen.
    auto* front = touchRecorder("front", true);
    front->onTouchBegan = [this](Touch* t, Event*) {
        // Finger 1 at x = 150 is refused and goes on to the listener behind; finger 0 at x = 50
        // passes this test and is claimed.
        if (t->getLocation().x >= 100) return false;
        calls.push_back("front:began" + std::to_string(t->getId()));
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(front, -1);
    dispatcher->addEventListenerWithSceneGraphPriority(touchRecorder("back", false), scene);
    dispatcher->handleTouchesBegin({{0, {50, 50}}, {1, {150, 50}}});
    dispatcher->handleTouchesEnd({{0, {50, 50}}, {1, {150, 50}}});
    // The claim made at the start decides the end as well: front ends only finger 0 and back only
    // finger 1, though both fingers share each event.
    EXPECT_EQ(calls, (Calls{"front:began0", "back:began1", "front:ended0", "back:ended1"}));
}

TEST_F(EventTest, ListenersRunFixedNegativeThenSceneGraphFrontToBackThenFixedPositive) {
    // The scene graph order is the drawing order reversed. Drawing goes c, scene, a1, a, a2, a3,
    // b, since children with a negative z come before their parent and the others after it;
    // listeners therefore run b, a3, a2, a, a1, scene, c.
    Node* a = addNode(scene, 0, "a");
    Node* a1 = addNode(a, -1, "a1");
    Node* a2 = addNode(a, 0, "a2");
    Node* a3 = addNode(a, 2, "a3");
    Node* b = addNode(scene, 0, "b");   // same z as a, arrived later: in front of a
    Node* c = addNode(scene, -1, "c");  // behind the scene itself
    Node* hidden = addNode(scene, 5, "hidden");
    Node* hiddenChild = addNode(hidden, 0, "hiddenChild");
    // Hiding the parent silences the child's listener too, although the child itself was not
    // hidden.
    hidden->setVisible(false);
    for (Node* node : {a, a1, a2, a3, b, c, hidden, hiddenChild, static_cast<Node*>(scene)}) {
        dispatcher->addEventListenerWithSceneGraphPriority(
            keyRecorder(node == scene ? "scene" : node->getName()), node);
    }
    // The fixed listeners are registered out of order on purpose: 3 before 1 and -1 before -2, so
    // the result can only come from sorting. The two at -1 keep the order in which they were
    // added.
    dispatcher->addEventListenerWithFixedPriority(keyRecorder("+3"), 3);
    dispatcher->addEventListenerWithFixedPriority(keyRecorder("+1"), 1);
    dispatcher->addEventListenerWithFixedPriority(keyRecorder("-1"), -1);
    dispatcher->addEventListenerWithFixedPriority(keyRecorder("-2"), -2);
    dispatcher->addEventListenerWithFixedPriority(keyRecorder("-1 later"), -1);

    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(calls, (Calls{"-2", "-1", "-1 later", "b", "a3", "a2", "a", "a1", "scene", "c", "+1", "+3"}));

    // Reordering the graph reorders the listeners; a node out of the scene gets nothing.
    calls.clear();
    // With b gone and hidden shown again at z 5, the order starts with hiddenChild and hidden,
    // then the family of a. No listener is registered anew for this.
    a->setLocalZOrder(1);
    b->removeFromParent();
    hidden->setVisible(true);
    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(calls, (Calls{"-2", "-1", "-1 later", "hiddenChild", "hidden", "a3", "a2", "a", "a1", "scene",
                            "c", "+1", "+3"}));
}

TEST_F(EventTest, RefusesPriorityZeroAndSecondRegistration) {
    LogCapture log;
    auto* listener = keyRecorder("x");
    // Zero is not accepted as a fixed priority; the call logs and leaves the listener
    // unregistered, so it can still be added with 2 below.
    dispatcher->addEventListenerWithFixedPriority(listener, 0);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_TRUE(log.contains("fixed priority 0 is reserved"));
    dispatcher->addEventListenerWithFixedPriority(listener, 2);
    // The second registration is refused and the first stays as it was: one key press gives one
    // call, and the listener has no node.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, scene);
    EXPECT_TRUE(log.contains("already registered"));
    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(calls, (Calls{"x"}));
    EXPECT_EQ(listener->getSceneGraphNode(), nullptr);
}

TEST_F(EventTest, AllAtOnceListenerGetsEveryFingerOfAPhaseTogether) {
    std::vector<std::vector<Vec2>> began, moved, ended;
    auto* all = EventListenerTouchAllAtOnce::create();
    auto locations = [](const std::vector<Touch*>& touches) {
        // Copies the positions during the call, because the same touches are moved on by later
        // events.
        std::vector<Vec2> out;
        for (Touch* t : touches) out.push_back(t->getLocation());
        return out;
    };
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { began.push_back(locations(t)); };
    all->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) { moved.push_back(locations(t)); };
    all->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { ended.push_back(locations(t)); };
    dispatcher->addEventListenerWithSceneGraphPriority(all, scene);

    dispatcher->handleTouchesBegin({{3, {10, 0}}, {7, {190, 100}}, {9, {50, 25}}});
    // The touches arrive in the order of this event, 7 before 3, not in the order they went down.
    // Finger 42 is left out and does not start a touch.
    dispatcher->handleTouchesMove({{7, {180, 90}}, {3, {20, 10}}, {42, {1, 1}}});  // 42 is not down
    dispatcher->handleTouchesEnd({{9, {50, 25}}, {3, {20, 10}}, {7, {180, 90}}});

    // Screen points are y-down frame pixels; listeners see design points, y up.
    using V = std::vector<Vec2>;
    ASSERT_EQ(began.size(), 1u);
    // Each y is turned over against the height of 100: (10, 0) becomes (10, 100), (190, 100)
    // becomes (190, 0) and (50, 25) becomes (50, 75).
    EXPECT_EQ(began[0], (V{{10, 100}, {190, 0}, {50, 75}}));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], (V{{180, 10}, {20, 90}}));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], (V{{50, 75}, {20, 90}, {180, 10}}));
    EXPECT_TRUE(dispatcher->getActiveTouches().empty());
}

TEST_F(EventTest, ATouchKeepsItsIdentityFromDownToUp) {
    std::vector<Touch*> seen;
    // This reference keeps the touch alive after the finger is lifted, so its positions can still
    // be read and the raw pointers in seen compared.
    RefPtr<Touch> first;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t);
        if (!first) first = t;
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { seen.push_back(t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(t); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, scene);

    down(5, 10, 90);
    move(5, 30, 80);
    // The claim lasts from the accepted down until the up, after which the list is empty again.
    EXPECT_EQ(listener->getClaimedTouches(), std::vector<Touch*>{first.get()});
    move(5, 60, 70);
    up(5, 65, 60);
    ASSERT_EQ(seen.size(), 4u);
    for (Touch* t : seen) EXPECT_EQ(t, first.get());
    EXPECT_EQ(first->getId(), 5);
    EXPECT_EQ(first->getStartLocation(), Vec2(10, 10));
    // The last move went to screen (60, 70), design (60, 30), and the up to (65, 60), design (65,
    // 40), which makes the delta (5, 10). The start stays at the first down, and
    // getLocationInView() gives the y-down point back.
    EXPECT_EQ(first->getPreviousLocation(), Vec2(60, 30));
    EXPECT_EQ(first->getLocation(), Vec2(65, 40));
    EXPECT_EQ(first->getDelta(), Vec2(5, 10));
    EXPECT_EQ(first->getLocationInView(), Vec2(65, 60));
    EXPECT_TRUE(listener->getClaimedTouches().empty());

    // The same finger id later is a new touch that starts afresh.
    seen.clear();
    down(5, 1, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->getStartLocation(), Vec2(1, 99));
}

TEST_F(EventTest, ADownForAFingerAlreadyDownCancelsTheOldTouch) {
    dispatcher->addEventListenerWithSceneGraphPriority(touchRecorder("l", false), scene);
    LogCapture log;
    down(2, 10, 10);
    down(2, 50, 50);  // the platform lost the up
    up(2, 50, 50);
    // The old touch is cancelled before the new one begins, so a listener sees every began closed,
    // and the single up ends only the second touch.
    EXPECT_EQ(calls, (Calls{"l:began2", "l:cancelled2", "l:began2", "l:ended2"}));
    EXPECT_TRUE(log.contains("finger 2 went down again"));
}

TEST_F(EventTest, ListenersAndNodesRemovedDuringDispatchAreSkippedSafely) {
    Node* back = addNode(scene, 0, "back");
    Node* middle = addNode(scene, 1, "middle");
    Node* front = addNode(scene, 2, "front");
    auto* frontListener = keyRecorder("front");
    // Held here because the front listener removes it by pointer. Despite its name it does not
    // remove itself; that is what the listener called once does.
    RefPtr<EventListenerKeyboard> selfRemoving = keyRecorder("self");
    // The front listener removes the middle node (which then dies) and a fixed listener behind.
    bool removed = false;
    frontListener->onKeyPressed = [&](KeyCode, Event*) {
        calls.push_back("front");
        // The handler runs again in the second dispatch, when middle is already destroyed and must
        // not be touched.
        if (removed) return;
        removed = true;
        middle->removeFromParent();
        dispatcher->removeEventListener(selfRemoving.get());
    };
    dispatcher->addEventListenerWithSceneGraphPriority(frontListener, front);
    dispatcher->addEventListenerWithSceneGraphPriority(keyRecorder("middle"), middle);
    dispatcher->addEventListenerWithSceneGraphPriority(keyRecorder("back"), back);
    dispatcher->addEventListenerWithFixedPriority(selfRemoving.get(), 1);
    // A fixed listener that removes itself while it runs; the dispatcher held its only reference.
    auto* once = keyRecorder("once");
    // The pointer is captured by value, as the local is what names the listener. The lambda is
    // part of the listener it removes, so the dispatch has to keep that listener alive until the
    // handler returns.
    once->onKeyPressed = [&, once](KeyCode, Event*) {
        calls.push_back("once");
        dispatcher->removeEventListener(once);
    };
    dispatcher->addEventListenerWithFixedPriority(once, -1);

    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    // The order would have been once, front, middle, back, self; the two removed by front are
    // passed over although they were registered when the dispatch began.
    EXPECT_EQ(calls, (Calls{"once", "front", "back"}));
    calls.clear();
    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(calls, (Calls{"front", "back"}));
}

TEST_F(EventTest, RemovingAListenerDuringATouchDropsItsClaims) {
    auto* first = touchRecorder("first", false);
    RefPtr<EventListenerTouchOneByOne> second = touchRecorder("second", false);
    // Replaces the recorder's handler: on the move it removes a listener directly and another by
    // way of its node, both of which have claimed the touch and are still waiting for this phase.
    first->onTouchMoved = [&](Touch* t, Event*) {
        calls.push_back("first:moved" + std::to_string(t->getId()));
        dispatcher->removeEventListener(second.get());
        scene->removeChildByTag(7);
    };
    Node* owner = addNode(scene, 0, "owner");
    owner->setTag(7);
    dispatcher->addEventListenerWithFixedPriority(first, -1);
    dispatcher->addEventListenerWithFixedPriority(second.get(), 1);
    dispatcher->addEventListenerWithSceneGraphPriority(touchRecorder("node", false), owner);
    down(0, 1, 1);
    move(0, 2, 2);
    up(0, 2, 2);
    // All three begin, ordered by fixed -1, scene graph, fixed 1. After the first listener's move
    // the other two get neither moved nor ended.
    EXPECT_EQ(calls, (Calls{"first:began0", "node:began0", "second:began0", "first:moved0", "first:ended0"}));
    EXPECT_TRUE(second->getClaimedTouches().empty());
}

TEST_F(EventTest, BackKeyCodeSixReachesKeyboardListeners) {
    std::vector<std::string> seen;
    // Has no press handler, so the press passes it by and is heard by the fixed listener alone.
    auto* onNode = EventListenerKeyboard::create();
    onNode->onKeyReleased = [&](KeyCode code, Event* e) {
        seen.push_back("node released " + std::to_string(static_cast<int>(code)));
        // For a scene graph listener the event's current target is the node it was registered
        // with.
        EXPECT_EQ(e->getCurrentTarget(), scene);
    };
    auto* fixed = EventListenerKeyboard::create();
    fixed->onKeyPressed = [&](KeyCode code, Event*) {
        seen.push_back("fixed pressed " + std::to_string(static_cast<int>(code)));
    };
    fixed->onKeyReleased = [&](KeyCode code, Event*) {
        seen.push_back("fixed released " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(onNode, scene);
    dispatcher->addEventListenerWithFixedPriority(fixed, 1);
    EXPECT_EQ(static_cast<int>(KeyCode::KEY_BACK), 6);
    dispatcher->dispatchKey(KeyCode::KEY_BACK, true);
    dispatcher->dispatchKey(KeyCode::KEY_BACK, false);
    EXPECT_EQ(seen, (Calls{"fixed pressed 6", "node released 6", "fixed released 6"}));
}

TEST_F(EventTest, StoppedEventsDisabledAndPausedListenersReachNoOneBehind) {
    Node* front = addNode(scene, 1, "front");
    Node* back = addNode(scene, 0, "back");
    auto* stopper = keyRecorder("front");
    stopper->onKeyPressed = [&](KeyCode code, Event* e) {
        calls.push_back("front");
        // Only Z stops the event, so the same listener lets the A key through in the later steps.
        if (code == KeyCode::KEY_Z) e->stopPropagation();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(stopper, front);
    RefPtr<EventListenerKeyboard> backListener = keyRecorder("back");
    dispatcher->addEventListenerWithSceneGraphPriority(backListener.get(), back);

    dispatcher->dispatchKey(KeyCode::KEY_Z, true);
    EXPECT_EQ(calls, (Calls{"front"}));
    calls.clear();
    stopper->setEnabled(false);
    // With true the pause reaches the nodes below the scene, including back, whose listener is the
    // one that has to fall silent. The front listener is disabled separately.
    dispatcher->pauseEventListenersForTarget(scene, true);
    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_TRUE(calls.empty());
    // Resuming this one node is enough for its listener to be heard again; front adds nothing,
    // since it is still disabled.
    dispatcher->resumeEventListenersForTarget(back);
    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(calls, (Calls{"back"}));
    calls.clear();
    // The listener is detached from both the dispatcher and the node, while the RefPtr above keeps
    // it alive for the checks.
    dispatcher->removeEventListenersForTarget(back);
    EXPECT_FALSE(backListener->isRegistered());
    EXPECT_TRUE(back->getEventListeners().empty());
    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_TRUE(calls.empty());
}

}  // namespace

// A listener held elsewhere outlives the node that registered it, whichever way the node drops
// it; the listener must then belong to no node and be free to register again.
TEST_F(EventTest, AListenerOutlivingItsNodeForgetsTheNode) {
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. The first does nothing, leaving the node's destruction to do the detaching.
        void (*drop)(Node* node, EventListener* listener);
    };
    const Case cases[] = {
        {"node destroyed", [](Node*, EventListener*) {}},
        {"removeEventListener",
         [](Node* node, EventListener* listener) { node->removeEventListener(listener); }},
        {"removeAllEventListeners", [](Node* node, EventListener*) { node->removeAllEventListeners(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        RefPtr<EventListenerKeyboard> listener = keyRecorder("kept");
        {
            // The block ends the last reference to the node: the pool is emptied by the frame, the
            // scene lets go in removeFromParent(), and this RefPtr goes at the closing brace.
            RefPtr<Node> node = Node::create();
            scene->addChild(node.get());
            dispatcher->addEventListenerWithSceneGraphPriority(listener.get(), node.get());
            host->stepFrame();  // empties the autorelease pool: the node lives on its references only
            c.drop(node.get(), listener.get());
            node->removeFromParent();
        }
        // The node is dead by now, so anything but null would be a dangling pointer.
        EXPECT_EQ(listener->getSceneGraphNode(), nullptr);
        EXPECT_FALSE(listener->isRegistered());
        dispatcher->dispatchKey(KeyCode::KEY_A, true);
        EXPECT_TRUE(calls.empty());
        // Removing it again must not reach the dead node.
        dispatcher->removeEventListener(listener.get());
        // The listener is accepted again, which it would not be if it still counted as registered.
        dispatcher->addEventListenerWithFixedPriority(listener.get(), 1);
        dispatcher->dispatchKey(KeyCode::KEY_A, true);
        EXPECT_EQ(calls, (Calls{"kept"}));
        // The next case needs a dispatcher without this listener, or its key press would be
        // recorded too.
        dispatcher->removeEventListener(listener.get());
    }
}

// A node that drops its listener from inside that listener's own handler (and dies there): the
// running dispatch holds both, so the rest of the snapshot is walked safely and the listener
// afterwards belongs to no node.
TEST_F(EventTest, ANodeDroppingTheRunningListenerInItsHandler) {
    // The test keeps its own reference so that the listener can be examined after its node has
    // dropped it.
    RefPtr<EventListenerKeyboard> listener = keyRecorder("self");
    Node* owner = addNode(scene, 1, "owner");
    listener->onKeyPressed = [&](KeyCode, Event*) {
        calls.push_back("self");
        // The listener goes first, while the scene still holds the owner; after removeFromParent()
        // the handler must not use the owner again.
        owner->removeAllEventListeners();
        owner->removeFromParent();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener.get(), owner);
    dispatcher->addEventListenerWithSceneGraphPriority(keyRecorder("behind"), addNode(scene, 0, "behind"));
    // Empties the autorelease pool, so that the pool cannot be what keeps the owner alive during
    // the dispatch.
    host->stepFrame();
    dispatcher->dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(calls, (Calls{"self", "behind"}));
    EXPECT_EQ(listener->getSceneGraphNode(), nullptr);
    EXPECT_FALSE(listener->isRegistered());
}

// The dispatcher reuses its snapshots and touch lists; a dispatch started by a handler must leave
// those of the dispatch it runs inside untouched.
TEST_F(EventTest, ADispatchFromInsideAHandlerLeavesTheOuterDispatchIntact) {
    auto* front = touchRecorder("front", false);
    // A copy of the recording handler, which the replacement calls first so that the outer touch
    // is logged before the inner dispatches.
    auto outerBegan = front->onTouchBegan;
    front->onTouchBegan = [&, outerBegan](Touch* t, Event* e) {
        bool claimed = outerBegan(t, e);
        // Only finger 1 starts the inner dispatches; fingers 2 and 3 come back through this same
        // handler and would otherwise start them again without end.
        if (t->getId() == 1) {
            dispatcher->handleTouchesBegin({{2, {60, 60}}, {3, {70, 70}}});
            dispatcher->dispatchKey(KeyCode::KEY_A, true);
        }
        return claimed;
    };
    dispatcher->addEventListenerWithFixedPriority(front, -1);
    dispatcher->addEventListenerWithSceneGraphPriority(touchRecorder("node", false), addNode(scene, 0, "n"));
    dispatcher->addEventListenerWithFixedPriority(keyRecorder("key"), 1);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* e) {
        // Fingers 2 and 3 give all:23. A ! is added when the event's list is a different object,
        // which makes the comparison at the end fail.
        std::string ids = "all:";
        for (Touch* t : touches) ids += std::to_string(t->getId());
        // The event's list is the one handed to the handler.
        if (&static_cast<EventTouch*>(e)->getTouches() != &touches) ids += "!";
        calls.push_back(ids);
    };
    dispatcher->addEventListenerWithFixedPriority(all, 2);

    dispatcher->handleTouchesBegin({{1, {50, 50}}, {4, {80, 80}}});

    // Finger 1 reaches front, whose handler runs the whole inner event for 2 and 3 and then the
    // key. Only then does the outer event go on: node gets finger 1, both get finger 4, and the
    // last list is still 1 and 4.
    EXPECT_EQ(calls, (Calls{"front:began1", "front:began2", "node:began2", "front:began3", "node:began3",
                            "all:23", "key", "node:began1", "front:began4", "node:began4", "all:14"}));
    EXPECT_EQ(dispatcher->getActiveTouches().size(), 4u);
    // Four fingers are still down in the shared dispatcher and would be carried into the next
    // test.
    dispatcher->cancelAllTouches();
}

namespace {

TEST_F(EventTest, TouchesCarryTheTimeOfTheirEvent) {
    std::vector<double> began, moved;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getTime());
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { moved.push_back(t->getTime()); };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Stamped to the millisecond: between frames 2 (33.3 ms) and 3 (50 ms), it reaches frame 3
    // with its own time; stamped with a frame: the frame's time.
    std::vector<std::string> errors;
    // The script gives finger 0 a down at 37 ms and a move on frame 5, and no up, so the finger is
    // still down for the move sent by hand below.
    host->setInputScript(headless::InputScript::parse("37ms down 0 10 10\nf5 move 0 20 10\n", errors));
    ASSERT_TRUE(errors.empty());
    host->runFrames(5);
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_DOUBLE_EQ(began[0], 0.037);
    // Frame 5 at 60 frames a second is 5 / 60, about 0.083 seconds.
    EXPECT_DOUBLE_EQ(moved[0], 5.0 / 60.0);
    // A point without a time is taken at its delivery.
    dispatcher->handleTouchesMove({{0, Vec2(30, 10)}});
    ASSERT_EQ(moved.size(), 2u);
    // An exact comparison works here because no frame is stepped between the move and this reading
    // of the clock.
    EXPECT_DOUBLE_EQ(moved[1], Clock::current().now());
}

}  // namespace
