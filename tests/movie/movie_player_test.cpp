#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "movie/MovieNode.h"

using namespace engine;
using namespace engine::headless;

namespace {

constexpr int kSize = 200;

// A headless screen of 200 x 200 design units and a folder for the movies a test writes.
class MoviePlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/movie_test_XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        host = HeadlessHost::create(kSize, kSize);
        ASSERT_TRUE(host);
        Director::getInstance()->setDesignResolutionSize(kSize, kSize, ResolutionPolicy::SHOW_ALL);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        host->stepFrame();
    }
    void TearDown() override {
        host.reset();
        std::system(("rm -rf " + dir).c_str());
    }

    // Writes a movie of 200 x 200 at 60 frames per second with these symbols (root is "root").
    std::string write(const std::string& name, const std::string& symbols) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << R"({"format": "quilmora-movie", "stage": {"width": 200, "height": 200},
                                   "frameRate": 60, "root": "root", "symbols": )"
                            << symbols << "}";
        return path;
    }

    MovieNode* add(const std::string& symbols) {
        MovieNode* node = MovieNode::create(write("m.lwf", symbols));
        if (node) scene->addChild(node);
        return node;
    }

    void touch(InputEvent::Kind kind, float x, float yDown) {
        host->queueInput(InputEvent::touch(kind, host->getFrameCount() + 1, 0, Vec2(x, yDown)));
        host->stepFrame();
    }

    uint32_t pixel(int x, int yDown) {
        const Image shot = host->screenshot();
        return shot.pixelRGBA(x, yDown) >> 8;  // 0xRRGGBB
    }

    std::string dir;
    std::unique_ptr<HeadlessHost> host;
    Scene* scene = nullptr;
};

// A clip that loops over ten frames, firing "Tick" at frame 3 and "Late" when "late_mc" appears.
const char* kTimeline = R"({
  "root": {"frames": 10, "labels": {"top": 0},
           "actions": [{"frame": 3, "do": "event", "name": "Tick"}],
           "children": [
             {"type": "clip", "name": "outer_mc", "symbol": "outer"},
             {"type": "clip", "name": "late_mc", "symbol": "lamp", "from": 5}]},
  "outer": {"frames": 1, "children": [{"type": "clip", "name": "inner_mc", "symbol": "lamp"}]},
  "lamp": {"frames": 4, "labels": {"off": 0, "on": 2},
           "actions": [{"frame": 0, "do": "stop"}, {"frame": 2, "do": "event", "name": "LampOn"},
                       {"frame": 3, "do": "stop"}],
           "children": [{"type": "rect", "name": "bulb", "width": 10, "height": 10, "fill": "#FFFFFF"}]}
})";

}  // namespace

TEST_F(MoviePlayer, BrokenMoviesAreRefusedWithTheReasonLogged) {
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    const std::string header =
        R"({"format": "quilmora-movie", "stage": {"width": 10, "height": 10}, "root": "root", )";
    const Case cases[] = {
        {"not JSON", "{ nope", "not JSON"},
        {"other format",
         R"({"format": "lwf", "stage": {"width": 1, "height": 1}, "root": "r", "symbols": {}})",
         "\"format\" must be"},
        {"no stage", R"({"format": "quilmora-movie", "root": "root", "symbols": {"root": {}}})", "stage"},
        {"unknown child type", header + R"("symbols": {"root": {"children": [{"type": "circle"}]}}})",
         "unknown type \"circle\""},
        {"missing symbol",
         header + R"("symbols": {"root": {"children": [{"type": "clip", "symbol": "x"}]}}})",
         "missing symbol \"x\""},
        {"clip inside itself",
         header + R"("symbols": {"root": {"children": [{"type": "clip", "symbol": "root"}]}}})",
         "contains itself"},
        {"label past the end", header + R"("symbols": {"root": {"frames": 2, "labels": {"a": 5}}}})",
         "out of range"},
        {"jump to a missing label",
         header + R"("symbols": {"root": {"actions": [{"frame": 0, "do": "gotoAndPlay", "label": "b"}]}}})",
         "no label \"b\""},
        {"keys out of order",
         header + R"("symbols": {"root": {"frames": 5, "children": [{"type": "rect", "width": 1, "height": 1,
                    "keys": [{"frame": 3, "x": 1}, {"frame": 1, "x": 2}]}]}}})",
         "increasing frame order"},
        {"misspelt key", header + R"("symbols": {"root": {"frame": 5}}})", "unknown key \"frame\""},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/bad.lwf";
        std::ofstream(path) << c.text;
        LogCapture log;
        EXPECT_EQ(MovieNode::create(path), nullptr) << c.what;
        EXPECT_TRUE(log.contains(c.logged)) << c.what << ": " << log.text();
    }
    LogCapture log;
    EXPECT_EQ(MovieNode::create("ui/no_such/movie.lwf"), nullptr);
    EXPECT_TRUE(log.contains("no such movie file"));
}

TEST_F(MoviePlayer, LabelsPlayOnNestedClipsAndWaitForClipsThatAppearLater) {
    MovieNode* movie = add(kTimeline);
    ASSERT_TRUE(movie);
    Movie* root = movie->getRootMovie();
    // By single name anywhere below, and by full path.
    movie->gotoAndPlay("on", "inner_mc");
    EXPECT_EQ(root->findClip("outer_mc/inner_mc")->getCurrentLabel(), "on");
    movie->gotoAndPlay("off", "outer_mc/inner_mc");
    EXPECT_EQ(root->findClip("inner_mc")->getCurrentLabel(), "off");

    // "late_mc" exists from the root's frame 5 on: the label waits for it, the latest one wins.
    ASSERT_EQ(root->findClip("late_mc"), nullptr);
    movie->gotoAndPlay("off", "late_mc");
    movie->gotoAndPlay("on", "late_mc");
    int lampOn = 0;
    movie->setEventHandler("LampOn", [&] { ++lampOn; });
    host->runFrames(6);  // the first tick shows frame 0
    ASSERT_EQ(root->getCurrentFrame(), 5);
    ASSERT_NE(root->findClip("late_mc"), nullptr);
    EXPECT_EQ(root->findClip("late_mc")->getCurrentLabel(), "on");
    EXPECT_EQ(lampOn, 1);

    // A label the clip lacks changes nothing and says so.
    LogCapture log;
    movie->gotoAndPlay("blink", "late_mc");
    EXPECT_TRUE(log.contains("no label \"blink\""));
    EXPECT_EQ(root->findClip("late_mc")->getCurrentLabel(), "on");
}

TEST_F(MoviePlayer, EventsFireOnceWhenTheirFrameIsReachedAndNotWhileStopped) {
    MovieNode* movie = add(kTimeline);
    ASSERT_TRUE(movie);
    std::vector<int64_t> ticks;
    movie->setEventHandler("Tick", [&] { ticks.push_back(host->getFrameCount()); });
    const int64_t start = host->getFrameCount();
    host->runFrames(25);
    // The first tick shows frame 0; the ten-frame loop reaches frame 3 at ticks 3, 13 and 23.
    EXPECT_EQ(ticks, (std::vector<int64_t>{start + 4, start + 14, start + 24}));

    movie->getRootMovie()->stop();
    host->runFrames(30);
    EXPECT_EQ(ticks.size(), 3u);
    // Jumping to the event's frame while stopped runs it once, then nothing more.
    movie->getRootMovie()->gotoAndStop("top");
    host->runFrames(20);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(MoviePlayer, FunctionsRunOnAClipNowOrOnceWhenItAppears) {
    MovieNode* movie = add(kTimeline);
    ASSERT_TRUE(movie);
    std::vector<std::string> ran;
    movie->runOnMovie("outer_mc", [&](Movie* m) { ran.push_back("now " + m->getPath()); });
    movie->runOnMovie("late_mc", [&](Movie* m) { ran.push_back("later " + m->getPath()); });
    EXPECT_EQ(ran, (std::vector<std::string>{"now outer_mc"}));
    host->runFrames(30);  // late_mc appears at frame 5 of every loop; the function runs once
    EXPECT_EQ(ran, (std::vector<std::string>{"now outer_mc", "later late_mc"}));
}

TEST_F(MoviePlayer, KeyframesTweenWithTheirEaseAndStepWithout) {
    MovieNode* movie = add(R"({"root": {"frames": 21, "actions": [{"frame": 20, "do": "stop"}], "children": [
        {"type": "rect", "name": "a", "width": 1, "height": 1,
         "keys": [{"frame": 0, "x": 0, "ease": "linear"}, {"frame": 10, "x": 100, "alpha": 0.5}, {"frame": 20, "x": 0}]},
        {"type": "rect", "name": "b", "width": 1, "height": 1, "x": 7,
         "keys": [{"frame": 5, "x": 40, "visible": false, "ease": "in"}, {"frame": 15, "x": 140, "visible": true}]}]}})");
    ASSERT_TRUE(movie);
    Movie* root = movie->getRootMovie();
    struct Case {
        int frame;
        float ax, aAlpha, bx;
        bool bVisible;
    };
    const Case cases[] = {
        {0, 0, 1, 7, true},             // before b's first key: its own values
        {5, 50, 1, 40, false},          // linear half way; b's first key
        {10, 100, 0.5f, 52.5f, false},  // cubic ease-in: 40 + 100 * 0.5^3
        {15, 100, 0.5f, 140, true},     // a's key at 10 has no ease: it holds
        {20, 0, 0.5f, 140, true},
    };
    int at = root->getCurrentFrame();
    for (const Case& c : cases) {
        host->runFrames(c.frame - at + (at == 0 && c.frame == 0 ? 1 : 0));
        at = root->getCurrentFrame();
        ASSERT_EQ(at, c.frame);
        const MovieItem* a = root->findItem("a", MovieChildDef::RECT);
        const MovieItem* b = root->findItem("b", MovieChildDef::RECT);
        EXPECT_NEAR(a->props[MP_X], c.ax, 1e-3) << c.frame;
        EXPECT_NEAR(a->props[MP_ALPHA], c.aAlpha, 1e-3) << c.frame;
        EXPECT_NEAR(b->props[MP_X], c.bx, 1e-3) << c.frame;
        EXPECT_EQ(b->props[MP_VISIBLE] >= 0.5f, c.bVisible) << c.frame;
    }
}

TEST_F(MoviePlayer, ShapesAreDrawnWhereTheStageLaysThemOutWithTheirColour) {
    // Movie coordinates start at the stage's top-left with y down; the node sits at the origin.
    MovieNode* movie = add(R"({"root": {"children": [
        {"type": "rect", "width": 200, "height": 200, "fill": "#000000"},
        {"type": "rect", "x": 20, "y": 10, "width": 40, "height": 30, "fill": "#FF0000"},
        {"type": "rect", "x": 150, "y": 150, "width": 40, "height": 40, "anchor": [0.5, 0.5],
         "fill": "#00FF00", "color": "#FFFFFF", "alpha": 0.5, "rotation": 45},
        {"type": "rect", "x": 100, "y": 100, "width": 60, "height": 20, "stroke": "#0000FF", "lineWidth": 4}]}})");
    ASSERT_TRUE(movie);
    host->stepFrame();
    EXPECT_EQ(pixel(40, 25), 0xFF0000u);
    EXPECT_EQ(pixel(15, 25), 0x000000u);
    EXPECT_EQ(pixel(40, 45), 0x000000u);
    // Rotated by 45 degrees about its centre: the centre and a point past the old corner's
    // diagonal are green at half strength; the unrotated corner is not.
    EXPECT_NEAR(double((pixel(150, 150) >> 8) & 255), 128, 2);
    EXPECT_NEAR(double((pixel(150, 176) >> 8) & 255), 128, 2);
    EXPECT_EQ(pixel(168, 132), 0x000000u);
    // An outline is drawn on the box edge and leaves the inside clear.
    EXPECT_EQ(pixel(130, 100), 0x0000FFu);
    EXPECT_EQ(pixel(130, 110), 0x000000u);
}

TEST_F(MoviePlayer, ButtonsFireOnReleaseInsideAndNotWhenTheFingerSlidOff) {
    MovieNode* movie = add(R"({"root": {"children": [
        {"type": "button", "name": "btn_ok", "x": 100, "y": 100, "width": 80, "height": 40, "anchor": [0.5, 0.5],
         "up": [{"type": "rect", "width": 80, "height": 40, "anchor": [0.5, 0.5], "fill": "#0000FF"}],
         "down": [{"type": "rect", "width": 80, "height": 40, "anchor": [0.5, 0.5], "fill": "#FF0000"}],
         "onRelease": [{"do": "event", "name": "Pressed"}]}]}})");
    ASSERT_TRUE(movie);
    int released = 0, events = 0;
    movie->setButtonReleaseHandler("btn_ok", [&] { ++released; });
    movie->setEventHandler("Pressed", [&] { ++events; });

    touch(InputEvent::Kind::TOUCH_DOWN, 110, 95);
    EXPECT_EQ(pixel(100, 100), 0xFF0000u);  // held down
    touch(InputEvent::Kind::TOUCH_MOVE, 130, 110);
    touch(InputEvent::Kind::TOUCH_UP, 130, 110);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(pixel(100, 100), 0x0000FFu);

    // Slid off before lifting: the button looks up again and nothing fires.
    touch(InputEvent::Kind::TOUCH_DOWN, 100, 100);
    touch(InputEvent::Kind::TOUCH_MOVE, 100, 160);
    EXPECT_EQ(pixel(100, 100), 0x0000FFu);
    touch(InputEvent::Kind::TOUCH_UP, 100, 160);
    // Pressed outside the hit area: nothing either.
    touch(InputEvent::Kind::TOUCH_DOWN, 20, 20);
    touch(InputEvent::Kind::TOUCH_UP, 100, 100);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(events, 1);
}

TEST_F(MoviePlayer, TextFieldsShowWhatWasSetIncludingFieldsThatAppearLater) {
    MovieNode* movie = add(R"({"root": {"frames": 3, "actions": [{"frame": 2, "do": "stop"}], "children": [
        {"type": "rect", "width": 200, "height": 200, "fill": "#000000"},
        {"type": "text", "name": "txt_a", "text": "", "size": 40, "width": 200, "height": 60, "x": 0, "y": 0},
        {"type": "text", "name": "txt_b", "text": "", "size": 40, "width": 200, "height": 60, "x": 0, "y": 100,
         "from": 2, "textColor": "#FF0000"}]}})");
    ASSERT_TRUE(movie);
    auto inkIn = [&](int y0, int y1) {
        const Image shot = host->screenshot();
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kSize; ++x) ink += (shot.pixelRGBA(x, y) >> 24) > 128;
        return ink;
    };
    host->stepFrame();
    EXPECT_EQ(inkIn(0, 60), 0);
    movie->setText("txt_a", "HELLO");
    movie->setText("txt_b", "WORLD");
    EXPECT_EQ(movie->getText("txt_a"), "HELLO");
    host->runFrames(3);
    EXPECT_GT(inkIn(0, 60), 100);
    EXPECT_GT(inkIn(100, 160), 100);
    movie->setText("txt_a", "");
    host->stepFrame();
    EXPECT_EQ(inkIn(0, 60), 0);
}

TEST_F(MoviePlayer, FitAndScaleChooseTheLimitingSide) {
    // The stage is 200 x 200; the area decides which side limits.
    MovieNode* movie = add(R"({"root": {}})");
    ASSERT_TRUE(movie);
    movie->fitForWidth(100, 300);  // narrow area: centred down the spare height
    EXPECT_FLOAT_EQ(movie->getScale(), 0.5f);
    EXPECT_NEAR(movie->worldToMovie(Vec2(0, 200)).y, 0, 1e-3);  // stage top 100 below the area's top
    movie->fitForHeight(300, 100);
    EXPECT_FLOAT_EQ(movie->getScale(), 0.5f);
    EXPECT_NEAR(movie->worldToMovie(Vec2(100, 100)).x, 0, 1e-3);  // stage left 100 in from the area's
    movie->scaleForHeight(50);
    EXPECT_FLOAT_EQ(movie->getScale(), 0.25f);
    EXPECT_NEAR(movie->worldToMovie(Vec2(0, 50)).y, 0, 1e-3);
}
