/*
 * Runs a small interactive scene on the headless host and checks that a scripted run can be
 * repeated exactly. runOnce builds the scene, feeds it an input script, runs a number of frames
 * and returns everything observable as plain values, so that two runs can be compared after their
 * hosts are gone. The tests run the same script twice, feed a run's journal back in as a script,
 * and check touch stamps and the clock. Hosts must not overlap, because create returns null while
 * another one is alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Clock.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace engine::headless;

namespace {

constexpr int kW = 120, kH = 80;

// What one run leaves behind: the last frame, where the square went, what the listeners saw.
struct RunResult {
    Image image;
    Vec2 squarePosition;
    // One line per touch or key release, in order of arrival. The tests compare these lines as
    // text and by index, so a change to their format or order means changing the expected strings
    // too.
    std::vector<std::string> log;
    // The host's own record of the input, in the text form that InputScript::parse reads.
    std::string journal;
    double time = 0;
};

// A square that drifts by an action until a touch, then jumps to every touch; the back key turns it blue.
RunResult runOnce(const InputScript& script, int frames) {
    RunResult result;
    auto host = HeadlessHost::create(kW, kH);
    // EXPECT and an early return stand in for ASSERT, which cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(host);
    if (!host) return result;
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(10, 10, 10, 255)));
    LayerColor* square = LayerColor::create(Color4B(250, 200, 0, 255), 16, 16);
    // One second is 60 frames, so the drift is still under way when the first touch arrives at
    // frame 2.
    square->runAction(MoveBy::create(1.0f, Vec2(30, 10)));
    scene->addChild(square, 1);
    auto* touches = EventListenerTouchAllAtOnce::create();
    auto record = [&result](const char* phase, const std::vector<Touch*>& ts) {
        for (Touch* t : ts) {
            result.log.push_back(std::string(phase) + " " + std::to_string(t->getId()) + " " +
                                 std::to_string(t->getLocation().x) + "," +
                                 std::to_string(t->getLocation().y) + " at " +
                                 std::to_string(std::lround(t->getTime() * 1000)) + "ms");
        }
    };
    touches->onTouchesBegan = [&, square](const std::vector<Touch*>& ts, Event*) {
        record("began", ts);
        // Without this the unfinished MoveBy would go on moving the square, and its final position
        // would no longer be the touched point.
        square->stopAllActions();
        // When several touches arrive together the last in the list wins: at frame 2 the square
        // goes to finger 1, not finger 0.
        square->setPosition(ts.back()->getLocation());
    };
    touches->onTouchesMoved = [&, square](const std::vector<Touch*>& ts, Event*) {
        record("moved", ts);
        square->setPosition(ts.back()->getLocation());
    };
    touches->onTouchesEnded = [&](const std::vector<Touch*>& ts, Event*) { record("ended", ts); };
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&, square](EventKeyboard::KeyCode code, Event*) {
        result.log.push_back("key " + std::to_string(static_cast<int>(code)) + " at " +
                             std::to_string(Clock::current().now()));
        if (code == EventKeyboard::KeyCode::KEY_BACK) square->setColor(Color3B(0, 0, 255));
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(touches, scene);
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keys, scene);
    Director::getInstance()->runWithScene(scene);

    host->setInputScript(script);
    host->runFrames(frames);
    EXPECT_EQ(host->getFrameCount(), frames);
    // Holds only if the run lasts past the script's last event, which for kScript is at frame 9.
    EXPECT_EQ(host->pendingInputCount(), 0u);
    result.image = host->screenshot();
    result.squarePosition = square->getPosition();
    result.journal = host->getJournal().toText();
    result.time = host->getTime();
    return result;
}

// Points count y down from the top, while the scene sees y up: with a height of 80, "10 10"
// arrives as (10, 70). The due frames are 2, 2, 3, 4, 5, 6, 7, 8 and 9, since 50 ms is frame 3 and
// 100 ms is frame 6.
const char* kScript =
    "f2 down 0 10 10\n"
    "f2 down 1 100 70\n"
    "50ms move 1 90 60\n"
    "f4@40ms down 3 20 20\n"  // due at frame 4, happened between frames 2 and 3
    "f5 up 0 10 10\n"
    "100ms up 1 90 60\n"
    "f7 press BACK\n"
    "f8 release BACK\n"
    "f9 down 2 60 40\n";

TEST(HeadlessHost, SameScriptGivesSamePixelsAndState) {
    std::vector<std::string> errors;
    InputScript script = InputScript::parse(kScript, errors);
    ASSERT_TRUE(errors.empty());
    RunResult first = runOnce(script, 30);
    RunResult second = runOnce(script, 30);
    ASSERT_FALSE(first.image.empty());
    EXPECT_EQ(first.image.width, kW);
    EXPECT_EQ(first.image.height, kH);
    EXPECT_TRUE(first.image.pixels == second.image.pixels);
    EXPECT_EQ(first.squarePosition, second.squarePosition);
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.journal, second.journal);
    EXPECT_DOUBLE_EQ(first.time, 30.0 / 60.0);

    // The touches reached the scene at design points (y up), fingers 0 and 1 in one frame, and
    // the back key (code 6) arrived at frame 8 = 8/60 s.
    ASSERT_GE(first.log.size(), 7u);
    EXPECT_EQ(first.log[0], "began 0 10.000000,70.000000 at 33ms");
    EXPECT_EQ(first.log[1], "began 1 100.000000,10.000000 at 33ms");
    EXPECT_EQ(first.log[2], "moved 1 90.000000,20.000000 at 50ms");
    // Index 6 follows from the script: three touches down, one move and two ups are logged first.
    // The press at frame 7 leaves no line, as only releases are listened for.
    EXPECT_EQ(first.log[6], "key 6 at " + std::to_string(8.0 / 60.0));
    // Finger 2 went down at (60, 40) and the square followed; it is drawn blue there.
    EXPECT_EQ(first.squarePosition, Vec2(60, 40));
    // The 16 by 16 square has its lower left corner at (60, 40), so (64, 44) lies inside it. Image
    // rows count from the top, hence 80 - 44 = row 36.
    EXPECT_EQ(first.image.pixelRGBA(64, 80 - 44), 0x0000ffffu);
}

TEST(HeadlessHost, JournalReplaysTheRunExactly) {
    std::vector<std::string> errors;
    RunResult original = runOnce(InputScript::parse(kScript, errors), 20);
    InputScript journal = InputScript::parse(original.journal, errors);
    ASSERT_TRUE(errors.empty());
    RunResult replay = runOnce(journal, 20);
    EXPECT_TRUE(original.image.pixels == replay.image.pixels);
    EXPECT_EQ(original.log, replay.log);
    EXPECT_EQ(replay.journal, original.journal);
    // Events stamped to the millisecond keep their stamp (a replay presses at the same instant);
    // the others are stamped with the frame they reached.
    EXPECT_NE(original.journal.find("50ms move 1 90 60"), std::string::npos) << original.journal;
    EXPECT_NE(original.journal.find("100ms up 1 90 60"), std::string::npos) << original.journal;
    EXPECT_NE(original.journal.find("f7 press BACK"), std::string::npos) << original.journal;
    // Both parts are needed: 40 ms alone would fall due at frame 3, and f4 alone would be stamped
    // 67 ms.
    EXPECT_NE(original.journal.find("f4@40ms down 3 20 20"), std::string::npos) << original.journal;
}

TEST(HeadlessHost, TouchesCarryTheirStampOrTheTimeOfTheFrameTheyReach) {
    std::vector<std::string> errors;
    const RunResult run = runOnce(InputScript::parse(kScript, errors), 20);
    auto seen = [&run](const std::string& prefix) {
        // Takes the first line with the prefix and returns what follows its last space: "began 0
        // 10.000000,70.000000 at 33ms" gives "33ms".
        for (const std::string& line : run.log)
            if (line.rfind(prefix, 0) == 0) return line.substr(line.rfind(' ') + 1);
        return std::string("none");
    };
    EXPECT_EQ(seen("began 0"), "33ms");  // unstamped, at frame 2: 2/60 s
    EXPECT_EQ(seen("moved 1"), "50ms");
    EXPECT_EQ(seen("began 3"), "40ms");  // delivered at frame 4 (67 ms), stamped 40 ms
}

TEST(HeadlessHost, FramesAdvanceTheClockBySixtiethsAndOnlyOneHostRuns) {
    auto host = HeadlessHost::create(kW, kH);
    ASSERT_TRUE(host);
    EXPECT_EQ(HeadlessHost::create(kW, kH), nullptr);
    Director::getInstance()->runWithScene(Scene::create());
    host->runFrames(600);
    // An exact comparison on purpose: a clock that summed 600 rounded steps of 1/60 could drift
    // off 10.0.
    EXPECT_EQ(Clock::current().now(), 10.0);
    EXPECT_EQ(host->getFrameCount(), 600);
    EXPECT_FLOAT_EQ(Director::getInstance()->getDeltaTime(), 1.0f / 60.0f);
}

}  // namespace
