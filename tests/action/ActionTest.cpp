// Actions on virtual time: completion frames, composition, easing, tags and removal safety.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionManager.h"
#include "engine/scene/Node.h"
#include "scene/FrameFixture.h"

using namespace engine;
using enginetest::Counted;

namespace {

// Time moves only through step(), one frame of 1/60 s each, so a duration ends after 60 times its
// seconds: 0.25 s on frame 15. The expected numbers in these tests come from that rule.
class ActionTest : public enginetest::FrameFixture {
  protected:
    // The node goes into the running scene because actions of a node outside it do not advance.
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
    // Frames until the node has no running action (-1 after `limit`).
    int framesUntilIdle(Node* node, int limit = 600) {
        // Looks only after a step, so even an action without duration reports 1 and never 0.
        for (int i = 1; i <= limit; ++i) {
            step();
            if (node->getNumberOfRunningActions() == 0) return i;
        }
        return -1;
    }
};

TEST_F(ActionTest, SequenceOfFadeDelayAndCallCompletesOnTheFramesItsDurationsSay) {
    Node* node = addNode();
    std::vector<int> calls;
    std::vector<int> opacity;
    // The fade takes 30 frames and the delay 15, so the call comes on frame 45. `frame` does not
    // yet count the step in progress when the callback reads it, hence the + 1.
    node->runAction(Sequence::create(FadeOut::create(0.5f), DelayTime::create(0.25f),
                                     CallFunc::create([&] { calls.push_back(frame + 1); })));
    for (int i = 0; i < 50; ++i) {
        step();
        // Index i holds the opacity after frame i + 1, so opacity[29] belongs to frame 30.
        opacity.push_back(node->getOpacity());
    }
    EXPECT_GT(opacity[28], 0) << "frame 29 is still fading";
    EXPECT_EQ(opacity[29], 0) << "0.5 s at 1/60 s ends on frame 30";
    // Half of 255 is 127.5, which ends up as 128.
    EXPECT_EQ(opacity[14], 128) << "half way after 15 frames";
    EXPECT_EQ(calls, std::vector<int>{45});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, DurationsCompleteOnTheExpectedFrame) {
    struct Case {
        const char* name;
        // A factory, so each action is made when its case runs and not when the table is built.
        std::function<Action*()> make;
        int frames;
    };
    // Parts combine by their kind: a spawn lasts as long as its longest part (60 frames, not 90),
    // a sequence adds its parts up (3 x 6), and a repeat multiplies (4 x 12). Calls and zero
    // delays still need the one step that runs them.
    const std::vector<Case> cases = {
        {"fade 0.5", [] { return FadeTo::create(0.5f, 10); }, 30},
        {"move 1", [] { return MoveTo::create(1.0f, Vec2(10, 0)); }, 60},
        {"scale 0.25", [] { return ScaleTo::create(0.25f, 2.0f); }, 15},
        {"delay 1/3", [] { return DelayTime::create(1.0f / 3.0f); }, 20},
        {"spawn of 0.5 and 1",
         [] { return Spawn::create(FadeIn::create(0.5f), MoveBy::create(1.0f, Vec2(1, 1))); }, 60},
        {"sequence of 0.1 x 3",
         [] {
             // 0.1 has no exact float value, so this also checks that rounding at the joints does
             // not cost an extra frame.
             return Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.1f),
                                     DelayTime::create(0.1f));
         },
         18},
        {"repeat 0.2 x 4", [] { return Repeat::create(DelayTime::create(0.2f), 4); }, 48},
        {"eased move 0.5", [] { return EaseSineInOut::create(MoveTo::create(0.5f, Vec2(5, 5))); }, 30},
        {"call alone", [] { return CallFunc::create([] {}); }, 1},
        {"zero delay", [] { return DelayTime::create(0); }, 1},
    };
    for (const Case& c : cases) {
        Node* node = addNode();
        node->runAction(c.make());
        EXPECT_EQ(framesUntilIdle(node), c.frames) << c.name;
        node->removeFromParent();
    }
}

TEST_F(ActionTest, EndValuesAreExactAndMovesAreRelativeToTheStart) {
    Node* node = addNode();
    node->setPosition(10, 20);
    node->setOpacity(200);
    node->runAction(Spawn::create(MoveBy::create(0.3f, Vec2(5, -5)), FadeTo::create(0.3f, 7),
                                  ScaleTo::create(0.3f, 2.0f, 3.0f)));
    // 0.3 s is 18 frames, so this is the very step on which all three end. The checks are exact
    // because the last step must land on the end value, not near it: (10, 20) moved by (5, -5)
    // gives (15, 15).
    step(18);
    EXPECT_EQ(node->getPosition(), Vec2(15, 15));
    EXPECT_EQ(node->getOpacity(), 7);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
}

TEST_F(ActionTest, EasingsShapeProgress) {
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        // Eased progress after a quarter of the time, and below after half. Cubic in gives 0.25^3
        // = 0.015625, cubic out 1 - 0.75^3 = 0.578125, and in-out at rate 2 gives 0.5 x 0.5^2 =
        // 0.125.
        float atQuarter;
        float atHalf;
    };
    const std::vector<Case> cases = {
        {"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.14645f, 0.5f},
        {"cubic in", [](ActionInterval* a) { return EaseCubicActionIn::create(a); }, 0.015625f, 0.125f},
        {"cubic out", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }, 0.578125f, 0.875f},
        {"in rate 2", [](ActionInterval* a) { return EaseIn::create(a, 2.0f); }, 0.0625f, 0.25f},
        {"in-out rate 2", [](ActionInterval* a) { return EaseInOut::create(a, 2.0f); }, 0.125f, 0.5f},
    };
    for (const Case& c : cases) {
        Node* node = addNode();
        // The long distance makes the check fine: 0.05 of 1000 is an error of 0.00005 in progress.
        node->runAction(c.wrap(MoveTo::create(1.0f, Vec2(1000, 0))));
        step(15);
        EXPECT_NEAR(node->getPositionX(), 1000 * c.atQuarter, 0.05f) << c.name;
        step(15);
        EXPECT_NEAR(node->getPositionX(), 1000 * c.atHalf, 0.05f) << c.name;
        step(30);
        // Whatever the curve, the end is exact.
        EXPECT_EQ(node->getPositionX(), 1000) << c.name;
        node->removeFromParent();
    }
}

// The base the game builds its own timed actions on (a volume fade, for one).
struct Recorder : ActionInterval {
    // Borrowed from the test: it must be set before the first update, which writes through it
    // unchecked, and must outlive the action.
    std::vector<float>* seen = nullptr;
    void update(float t) override { seen->push_back(t); }
};

TEST_F(ActionTest, CustomIntervalActionSeesProgressEndingAtExactlyOne) {
    std::vector<float> seen;
    auto* recorder = new Recorder();
    recorder->initWithDuration(0.1f);
    recorder->seen = &seen;
    // Made with new instead of a create(), so the reference from new is handed to the pool here;
    // the node's run keeps the action alive from then on.
    recorder->autorelease();
    Node* node = addNode();
    node->runAction(recorder);
    // Four steps more than the 6 frames the action needs, so an update after the end would show up
    // as a seventh entry.
    step(10);
    ASSERT_EQ(seen.size(), 6u);
    // The first update already carries one frame of progress; there is none at 0.
    EXPECT_NEAR(seen[0], 1.0f / 6, 1e-5);
    EXPECT_EQ(seen.back(), 1.0f);
}

TEST_F(ActionTest, RepeatForeverRestartsWithoutLosingTime) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }))));
    // A round is 15 frames and the call adds none, so calls fall on 15, 30, 45 and 60. If each
    // restart lost a frame they would fall on 16, 32, 48 and 64, and only 3 would be seen here.
    step(60);
    EXPECT_EQ(calls, 4);
    // Up to frame 74, one short of the fifth call on 75.
    step(14);
    EXPECT_EQ(calls, 4);
    step(1);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Node* node = addNode();
    Action* fade = FadeOut::create(1.0f);
    fade->setTag(7);
    node->runAction(fade);
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    EXPECT_EQ(node->getActionByTag(7), fade);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    step(30);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Caught in the middle of the fade: a fade still running would change it over the next 30
    // steps, while the untagged move goes on to its full 60.
    uint8_t opacityWhenStopped = node->getOpacity();
    step(30);
    EXPECT_EQ(node->getOpacity(), opacityWhenStopped);
    EXPECT_EQ(node->getPositionX(), 60);
}

TEST_F(ActionTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    Node* node = Node::create();
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    // These steps must not use up any of the action's time; the 30 after the node enters are its
    // whole 0.5 s.
    step(10);
    EXPECT_EQ(node->getPositionX(), 0);
    scene->addChild(node);
    step(30);
    EXPECT_EQ(node->getPositionX(), 30);
}

TEST_F(ActionTest, NodeRemovingItselfFromItsOwnSequenceIsSafeAndStopsTheRest) {
    using CountedNode = Counted<Node>;
    CountedNode* node = CountedNode::create();
    scene->addChild(node);
    bool lastStepRan = false;
    node->runAction(Sequence::create(DelayTime::create(0.1f),
                                     CallFunc::create([node] { node->removeFromParent(); }),
                                     CallFunc::create([&] { lastStepRan = true; }), FadeOut::create(1.0f)));
    EXPECT_EQ(CountedNode::alive(), 1);
    // The delay ends on the sixth frame and the first call removes the node. The second call has
    // no duration and would follow in the same step, so the sequence has to notice in between that
    // it was stopped.
    step(6);
    EXPECT_FALSE(lastStepRan);
    EXPECT_EQ(CountedNode::alive(), 0) << "released once its actions are gone";
    // Runs on with the node gone, so that anything still holding on to it would be used.
    step(5);
}

TEST_F(ActionTest, NodeRemovedFromOutsideMidActionIsSafe) {
    using CountedNode = Counted<Node>;
    CountedNode* node = CountedNode::create();
    scene->addChild(node);
    node->runAction(
        Sequence::create(FadeOut::create(0.5f), CallFunc::create([] { FAIL() << "ran after removal"; })));
    int stopperCalls = 0;
    Node* other = addNode();
    // Removes the node on frame 12, in the middle of its 30-frame fade, from an action that
    // belongs to another node.
    other->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] {
                                          ++stopperCalls;
                                          node->removeFromParent();
                                      })));
    // Goes past frame 30, where the removed node's call would have fired.
    step(40);
    EXPECT_EQ(stopperCalls, 1);
    EXPECT_EQ(CountedNode::alive(), 0);
}

TEST_F(ActionTest, StoppingAllActionsFromACallbackEndsTheSequence) {
    Node* node = addNode();
    int after = 0;
    // Both calls are due in the same step, so the second one is held back only if the sequence
    // stops at once.
    node->runAction(Sequence::create(CallFunc::create([node] { node->stopAllActions(); }),
                                     CallFunc::create([&] { ++after; })));
    // A second action on the same node, which the callback has to stop as well.
    node->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
    step(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionRunFromACallbackStartsOnTheNextFrame) {
    Node* node = addNode();
    // The move covers 2 units in 2 frames, one per frame. The step that runs the callback must not
    // advance it too, so the positions read 0, 1, 2.
    node->runAction(CallFunc::create([node] { node->runAction(MoveBy::create(2.0f / 60.0f, Vec2(2, 0))); }));
    step();
    EXPECT_EQ(node->getPositionX(), 0);
    step();
    EXPECT_EQ(node->getPositionX(), 1);
    step();
    EXPECT_EQ(node->getPositionX(), 2);
}

TEST_F(ActionTest, FactoriesRefuseMissingParts) {
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    // One null after a valid part refuses the whole sequence instead of giving a shorter one. The
    // cast gives the null the type of a part.
    EXPECT_EQ(Sequence::create(DelayTime::create(1), static_cast<FiniteTimeAction*>(nullptr)), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    // Zero repeats count as a missing part too, even with a valid action.
    EXPECT_EQ(Repeat::create(DelayTime::create(1), 0), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
}

TEST_F(ActionTest, CleanupStopsActionsOfTheWholeSubtree) {
    Node* parent = addNode();
    Node* child = Node::create();
    parent->addChild(child);
    child->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    parent->runAction(FadeOut::create(1.0f));
    // Both actions are 10 frames into 60, so neither can have ended by itself before the removal.
    step(10);
    parent->removeFromParent();
    // The manager is asked, and not the nodes, because they may be gone once the parent has left
    // the scene. Nothing was stopped on the child itself: its action must end with the parent's.
    ActionManager* manager = director->getActionManager();
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(parent), 0u);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(child), 0u);
}

}  // namespace
