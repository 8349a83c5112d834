// The pictures of a card go out together from a vertex buffer. A busy frame of the densest minute
// (every note kind, hit effects, the header's digits) drawn batched must look the same as the
// frame drawn one picture per draw call, in far fewer calls. Both frames are written to
// screenshots/ in the test's working folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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

// Plays the dense minute to the play time and returns the frame drawn there.
DrawnFrame drawDenseFrame(bool batching, float playTime, const std::string& name) {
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
        BMPlayHarness play(gDenseMinuteChart(), o);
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

TEST(PictureBatch, BusyFrameEqualsTheOneByOneDrawingInAFewDrawCalls) {
    // The random streams are left as they were found, for the tests after this one.
    const uint32_t seed = dcRandomSeed;
    const float offset = BMNoteCurve::mRandomOffsetX;
    const float t = 6.0f;
    const DrawnFrame single = drawDenseFrame(false, t, "dense_frame_one_by_one");
    const DrawnFrame batched = drawDenseFrame(true, t, "dense_frame_batched");
    dcRandomSeed = seed;
    BMNoteCurve::mRandomOffsetX = offset;
    ASSERT_GT(single.image.width, 0) << "no headless GL context";
    ASSERT_EQ(single.image.width, batched.image.width);
    ASSERT_EQ(single.image.height, batched.image.height);
    // The notes and pictures keep their corners exactly; the digits and effects, turned and
    // scaled on the CPU now instead of by the transform upload, may land a last bit apart, which
    // moves a colour channel by one step at most on a few of their edge pixels.
    int differing = 0, largest = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < single.image.height; ++y)
        for (int x = 0; x < single.image.width; ++x) {
            const size_t i = (size_t(y) * single.image.width + x) * 4;
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(single.image.pixels[i + c] - batched.image.pixels[i + c]));
            if (d == 0) continue;
            if (differing++ == 0) firstX = x, firstY = y;
            largest = std::max(largest, d);
        }
    const std::string where = "first at " + std::to_string(firstX) + "," + std::to_string(firstY) +
                              " (screenshots/dense_frame_one_by_one.png, screenshots/dense_frame_batched.png)";
    EXPECT_LE(largest, 1) << where;
    EXPECT_LE(differing, single.image.width * single.image.height / 2000) << where;
    std::printf("batched: %d draw calls, one by one: %d; %d pixels differ, by at most %d\n", batched.drawCalls,
                single.drawCalls, differing, largest);
    EXPECT_GT(single.drawCalls, 100) << "the frame is busy";
    EXPECT_LE(batched.drawCalls, 40);
}

}  // namespace
