// The generated pictures are drawn with straight alpha and linear filtering, quad by quad or cell
// by cell. Two things keep their rectangles from showing: every cell's outermost pixels are clear,
// and a clear pixel carries the colour of its visible neighbours, so filtering across the edge of
// a glow mixes in no black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Pictures.h"
#include "engine/core/FileUtils.h"

namespace {

struct Pixels {
    int w, h;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

Pixels paint(const artgen::Picture& picture, float scale) {
    artgen::Canvas canvas(picture.width, picture.height, scale);
    picture.draw(canvas);
    return {canvas.pixelsWide(), canvas.pixelsHigh(), canvas.toRGBA8()};
}

class PictureEdges : public ::testing::TestWithParam<float> {
  protected:
    static void SetUpTestSuite() {
        // The text in the pictures needs the font the build copies into its resource tree.
        engine::FileUtils::getInstance().setResourceRoots({QUILMORA_BUILD_RESOURCES});
        ASSERT_FALSE(engine::FileUtils::getInstance().fullPathForFilename("fonts/font.ttf").empty());
    }
};

// Whether a pixel row or column is read by a linear sample on one of the lines the game cuts
// `cells` cells along `pixels` at (fractions of the picture, the borders included).
bool onACut(int index, int pixels, int cells) {
    for (int k = 0; k <= cells; ++k)
        if (std::fabs(index + 0.5f - float(pixels) * k / cells) < 1.0f) return true;
    return false;
}

TEST_P(PictureEdges, EveryCellsBorderIsClear) {
    for (const artgen::Picture& picture : artgen::gamePictures()) {
        if (picture.reachesBorder) continue;
        const Pixels px = paint(picture, GetParam());
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < px.h; ++y)
            for (int x = 0; x < px.w; ++x)
                if ((onACut(x, px.w, picture.columns) || onACut(y, px.h, picture.rows)) &&
                    px.at(x, y)[3] > worst) {
                    worst = px.at(x, y)[3];
                    worstX = x;
                    worstY = y;
                }
        EXPECT_EQ(worst, 0) << picture.folder << "/" << picture.name << " pixel " << worstX << "," << worstY
                            << " at " << GetParam() << " pixels per unit";
    }
}

TEST_P(PictureEdges, ClearPixelsCarryTheirVisibleNeighboursColour) {
    for (const artgen::Picture& picture : artgen::gamePictures()) {
        const Pixels px = paint(picture, GetParam());
        int faults = 0;
        for (int y = 0; y < px.h; ++y)
            for (int x = 0; x < px.w; ++x) {
                if (px.at(x, y)[3] != 0) continue;
                // Within the range of the visible neighbours' colours, channel by channel.
                int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, visible = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= px.w || ny >= px.h || px.at(nx, ny)[3] == 0) continue;
                        ++visible;
                        for (int ch = 0; ch < 3; ++ch) {
                            lo[ch] = std::min(lo[ch], int(px.at(nx, ny)[ch]));
                            hi[ch] = std::max(hi[ch], int(px.at(nx, ny)[ch]));
                        }
                    }
                for (int ch = 0; visible && ch < 3; ++ch)
                    if (px.at(x, y)[ch] < lo[ch] - 1 || px.at(x, y)[ch] > hi[ch] + 1) ++faults;
            }
        EXPECT_EQ(faults, 0) << picture.folder << "/" << picture.name << " at " << GetParam()
                             << " pixels per unit";
    }
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, PictureEdges, ::testing::Values(1.6875f, 3.375f));

TEST(CanvasBleed, AGlowsColourReachesEveryClearPixel) {
    // A red glow in one corner of an otherwise empty canvas: the clear rest is red, not black, so a
    // filtered sample halfway between the last faint pixel and a clear one keeps the glow's hue.
    artgen::Canvas canvas(32, 32, 1);
    canvas.glow(artgen::circle(6, 6, 2), artgen::RGBA(1, 0, 0, 0.8f), 2);
    const std::vector<unsigned char> px = canvas.toRGBA8();
    int clear = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 3] != 0) continue;
        ++clear;
        EXPECT_EQ(px[i], 255);
        EXPECT_EQ(px[i + 1], 0);
        EXPECT_EQ(px[i + 2], 0);
    }
    EXPECT_GT(clear, 32 * 32 / 2);
}

TEST(CanvasBleed, AnEmptyCanvasStaysClearBlack) {
    artgen::Canvas canvas(4, 4, 1);
    const std::vector<unsigned char> px = canvas.toRGBA8();
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](unsigned char v) { return v == 0; }));
}

TEST(CanvasFrame, AGlowInOneCellLeavesTheNextCellClear) {
    // Two cells side by side; a strong glow touching the shared edge stays in its own cell.
    artgen::Canvas canvas(40, 20, 2);
    canvas.setFrame(0, 0, 20, 20);
    canvas.glow(artgen::circle(16, 10, 3), artgen::RGBA(1, 1, 1, 1), 3);
    canvas.resetFrame();
    const std::vector<unsigned char> px = canvas.toRGBA8();
    const int w = canvas.pixelsWide();
    for (int y = 0; y < canvas.pixelsHigh(); ++y) {
        EXPECT_EQ(px[(size_t(y) * w + 39) * 4 + 3], 0) << "last column of the first cell, row " << y;
        for (int x = 40; x < w; ++x) ASSERT_EQ(px[(size_t(y) * w + x) * 4 + 3], 0) << x << "," << y;
    }
}

}  // namespace
