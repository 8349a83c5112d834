// The pictures of a card go out together from a vertex buffer. A busy frame of the densest minute
// (every note kind, hit effects, the header's digits and timer pie) and a frame of long trace
// ribbons drawn batched must look the same as the frames drawn one picture per draw call, in
// fewer calls. The frames are written to screenshots/ in the test's working folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddRandom.h"
#include "Classes/GameBM/Note/bmNoteFlick.h"
#include "engine/backends/headless/HeadlessGL.h"
#include "engine/core/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "notes_test_util.h"
#include "support/DenseChart.h"

namespace {

struct DrawnFrame {
    engine::Image image;
    int drawCalls = 0;
};

// Six traces of six rows each, zigzagging over the lanes, with a tap beside each.
std::string traceChart() {
    static const int kLanes[] = {76, 230, 384, 537, 691};
    std::string text;
    for (int k = 0; k < 6; ++k) {
        const int start = 1500 + k * 900;
        for (int i = 0; i < 6; ++i)
            text += "4 " + std::to_string(start + i * 150) + " " + std::to_string(kLanes[(k + i) % 5]) + " " +
                    (i == 5 ? "1" : "0") + "\n";
        text += "1 " + std::to_string(start + 800) + " " + std::to_string(k % 2 ? 76 : 691) + " 0\n";
    }
    return text + "0 8000 0 0\n";
}

// Plays the chart to the play time and returns the frame drawn there.
DrawnFrame drawFrame(const std::string& chart, bool batching, float playTime, const std::string& name) {
    engine::TextureCache::getInstance();  // outlives the context, which empties it when it goes
    std::unique_ptr<engine::headless::HeadlessGL> gl = engine::headless::HeadlessGL::create(540, 960);
    if (!gl) return {};
    gl->makeCurrent();
    engine::LogCapture log;
    // The background random stream and the side offset of curve notes carry over from play to
    // play: both runs start from the same.
    dcRandSetSeed(0);
    BMNoteCurve::mRandomOffsetX = 0;
    BMPlayHarness::Options o;
    o.draw = true;
    o.screenWidth = gl->width();
    o.screenHeight = gl->height();
    DrawnFrame frame;
    {
        BMPlayHarness play(chart, o);
        play.setAutoplay(true);
        DDGLHelper::getInstance()->setBatching(batching);
        play.stepUntil(playTime - 0.01f);
        engine::Renderer::getInstance().render();  // starts the count of draw calls afresh
        play.step();
        engine::Renderer::getInstance().render();
        frame.drawCalls = engine::Renderer::getInstance().lastFrameDrawCalls();
        frame.image = gl->readPixels();
    }
    engine::FileUtils::getInstance().createDirectory("screenshots");
    frame.image.savePNG("screenshots/" + name + ".png");
    return frame;
}

struct Difference {
    int pixels = 0, largest = 0;
    std::string where;
};

// Compares the rows from firstRow down.
Difference compare(const DrawnFrame& single, const DrawnFrame& batched, const std::string& name, int firstRow = 0) {
    Difference d;
    int firstX = -1, firstY = -1;
    for (int y = firstRow; y < single.image.height; ++y)
        for (int x = 0; x < single.image.width; ++x) {
            const size_t i = (size_t(y) * single.image.width + x) * 4;
            int most = 0;
            for (int c = 0; c < 4; ++c)
                most = std::max(most, std::abs(single.image.pixels[i + c] - batched.image.pixels[i + c]));
            if (most == 0) continue;
            if (d.pixels++ == 0) firstX = x, firstY = y;
            d.largest = std::max(d.largest, most);
        }
    d.where = "first at " + std::to_string(firstX) + "," + std::to_string(firstY) + " (screenshots/" + name +
              "_one_by_one.png, screenshots/" + name + "_batched.png)";
    std::printf("%s from row %d, batched: %d draw calls, one by one: %d; %d pixels differ, by at most %d\n",
                name.c_str(), firstRow, batched.drawCalls, single.drawCalls, d.pixels, d.largest);
    return d;
}

// Draws the frame both ways, the random streams left as they were found for the tests after.
std::pair<DrawnFrame, DrawnFrame> drawBothWays(const std::string& chart, float playTime, const std::string& name) {
    const uint32_t seed = dcRandomSeed;
    const float offset = BMNoteCurve::mRandomOffsetX;
    std::pair<DrawnFrame, DrawnFrame> frames{drawFrame(chart, false, playTime, name + "_one_by_one"),
                                             drawFrame(chart, true, playTime, name + "_batched")};
    dcRandomSeed = seed;
    BMNoteCurve::mRandomOffsetX = offset;
    return frames;
}

TEST(PictureBatch, BusyFrameEqualsTheOneByOneDrawingInAFewDrawCalls) {
    const auto [single, batched] = drawBothWays(gDenseMinuteChart(), 6.0f, "dense_frame");
    ASSERT_GT(single.image.width, 0) << "no headless GL context";
    ASSERT_EQ(single.image.width, batched.image.width);
    ASSERT_EQ(single.image.height, batched.image.height);
    // The notes and pictures keep their corners exactly; the digits and effects, turned and
    // scaled on the CPU now instead of by the transform upload, may land a last bit apart, which
    // moves a colour channel by one step at most on a few of their edge pixels.
    const Difference d = compare(single, batched, "dense_frame");
    EXPECT_LE(d.largest, 1) << d.where;
    EXPECT_LE(d.pixels, single.image.width * single.image.height / 2000) << d.where;
    EXPECT_GT(single.drawCalls, 100) << "the frame is busy";
    EXPECT_LE(batched.drawCalls, 40);
}

TEST(PictureBatch, TraceRibbonsAsQuadsEqualTheirStripsDrawnOneByOne) {
    // 3.3 s in: three ribbons on the field, one held and cut where the finger is, with their heads.
    const auto [single, batched] = drawBothWays(traceChart(), 3.3f, "trace_frame");
    ASSERT_GT(single.image.width, 0) << "no headless GL context";
    ASSERT_EQ(single.image.pixels.size(), batched.image.pixels.size());
    // The ribbons keep every vertex and triangle: the field below the header comes out bit for
    // bit the same. (The header's digits, placed on the CPU, are the dense frame's case.)
    const int belowHeader = single.image.height / 8;
    const Difference field = compare(single, batched, "trace_frame", belowHeader);
    EXPECT_EQ(field.pixels, 0) << field.where;
    EXPECT_LT(batched.drawCalls, single.drawCalls);
}

}  // namespace
