// The play screen's GL layer on real GL: set-up projections, plain colour without a texture,
// digit-font prints, textures from files, pixels and text, the texture table and the camera.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "Classes/DDSystem/FontTexture.h"
#include "Classes/DDSystem/ddFont.h"
#include "Classes/DDSystem/dvCamera.h"
#include "Classes/DDSystem/dvTexture.h"
#include "Classes/Game/ddGame.h"
#include "GameGL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace {

using gamegl::GameGL;
using gamegl::Pixel;

// The subclass adds nothing to the fixture; its own name groups these tests apart from others
// built on the same base.
class Rendering : public GameGL {};

// The virtual screen is at least 320 x 480 and keeps the frame's aspect. 1080 x 1920 is taller
// than 2:3, so the width stays 320 and the height becomes 568.9; 1024 x 768 is wider, so the
// height stays 480 and the width becomes 640.
TEST_F(Rendering, SetupProjectionShowsTheVirtualScreenForTallAndWideFrames) {
    const struct {
        float w, h, scrW, scrH;
    } frames[] = {
        {1080, 1920, 320, 1920 * 320 / 1080.0f}, {1024, 768, 1024 * 480 / 768.0f, 480}, {320, 480, 320, 480}};
    for (const auto& f : frames) {
        ddViewSetFrameSize(f.w, f.h);
        RuraZizoredor::ddSetDesignResolutionSize();
        ASSERT_NEAR(gScrW, f.scrW, 1e-3);
        ASSERT_NEAR(gScrH, f.scrH, 1e-3);
        for (int which = 0; which < 2; ++which) {
            // A wrong matrix is left on the stack first, so the corner checks fail if a set-up
            // draw multiplies into the projection instead of replacing it.
            engine::MatrixStacks::get().load(engine::MatrixStackType::PROJECTION,
                                             engine::Mat4::scaling(3, 3, 3));
            if (which == 0) {
                DVDraw2DO().dvdDraw();
            } else {
                DVDraw2DA().dvdDraw();
            }
            const engine::Mat4& p = engine::MatrixStacks::get().top(engine::MatrixStackType::PROJECTION);
            // The visible field's top-left corner is the clip space's top-left, y growing down.
            const engine::Vec3 tl = p.transformPoint(engine::Vec3(160 - gScrW_2, 240 - gScrH_2, 0));
            // The field stays centred on (160, 240) whatever its size. For the 1024 x 768 frame,
            // 640 units wide, x runs from 160 - 320 = -160 to 160 + 320 = 480.
            const engine::Vec3 br = p.transformPoint(engine::Vec3(160 + gScrW_2, 240 + gScrH_2, 0));
            EXPECT_NEAR(tl.x, -1, 1e-5);
            EXPECT_NEAR(tl.y, 1, 1e-5);
            EXPECT_NEAR(br.x, 1, 1e-5);
            EXPECT_NEAR(br.y, -1, 1e-5);
            EXPECT_TRUE(engine::MatrixStacks::get().top(engine::MatrixStackType::MODELVIEW).isIdentity());
        }
    }
}

TEST_F(Rendering, RectWithNoTextureShowsPlainDiffuse) {
    struct Rect : DVDraw {
        Rect() : DVDraw(20) {}
        int dvdDraw() override {
            DDGLHelper::getInstance()->drawRect(10, 20, 30, 40, DDColor(0x20C0F0FFu));
            return 1;
        }
    };
    // The pointer is not kept: constructing a DVDraw is enough for drawFrame to reach it.
    new Rect();
    const engine::Image frame = drawFrame();
    const Pixel inside = gamegl::at(frame, 25, 40);
    EXPECT_NEAR(inside.r, 0x20, 1);
    EXPECT_NEAR(inside.g, 0xC0, 1);
    EXPECT_NEAR(inside.b, 0xF0, 1);
    // The rectangle spans x 10 to 40 and y 20 to 60, so x = 45 lies just right of it and y = 65
    // just below it.
    EXPECT_EQ(gamegl::at(frame, 45, 40).g, 0);
    EXPECT_EQ(gamegl::at(frame, 25, 65).g, 0);
}

// A digit sheet whose cells are flat colours: cell i is (40 + 15 i, 250 - 15 i, 7 i).
DVTexture* cellSheet(int columns, int rows, int cell) {
    // The formula fits a byte for up to 15 cells: cell 14 is (250, 40, 98), while cell 15 would
    // need a red of 265 and wrap. The caller receives the creation reference, which rcTexAppend
    // takes over.
    const int w = columns * cell, h = rows * cell;
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Cells count along each row, then down. With 5 columns of 8 pixel cells, pixel (12,
            // 9) gives 1 * 5 + 1 = cell 6.
            const int i = (y / cell) * columns + x / cell;
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            p[0] = (unsigned char)(40 + 15 * i), p[1] = (unsigned char)(250 - 15 * i),
            p[2] = (unsigned char)(7 * i);
            p[3] = 255;
        }
    return new DVTexture(px.data(), PixelFormat::RGBA8888, w, h, engine::Size(float(w), float(h)), 1.0f);
}

// Neighbouring cells differ by 15 in both red and green, so a tolerance of 2 absorbs rounding
// without taking one cell for another. Blue is left out because red and green already settle the
// index.
bool isCell(Pixel p, int i) {
    return std::abs(p.r - (40 + 15 * i)) <= 2 && std::abs(p.g - (250 - 15 * i)) <= 2;
}

TEST_F(Rendering, FontPrintPlacesDigitCellsAndAdvances) {
    DDResourceCommon* table = new DDResourceCommon();
    table->ddResourceInitial();
    // Font 0 takes its cells from slot 77 and font 5 from slot 82, whose sheet has the third row
    // that the timer characters need.
    table->rcTexAppend(77, cellSheet(5, 2, 8));
    table->rcTexAppend(82, cellSheet(5, 3, 8));
    DDFont* digits = new DDFont(0);
    DDFont* timer = new DDFont(5);
    EXPECT_FLOAT_EQ(digits->cellAspect(), 1.0f);

    // Size 20: cells 20 wide, advancing 13 (0.65), the first centred at (20, 110).
    digits->gPringEntry(10, 100, 20, DDColor(0xFFFFFFFFu), "0123");
    digits->gPringEntry(10, 200, 20, DDColor(0xFFFFFFFFu), "7 9");
    timer->gPringEntry(10, 300, 20, DDColor(0xFFFFFFFFu), ";1:");
    // Prints are queued per font and drawn with the next frame, which empties the queue; the count
    // falls from 2 to 0 across drawFrame.
    EXPECT_EQ(digits->printCount(), 2);
    const engine::Image frame = drawFrame();
    EXPECT_EQ(digits->printCount(), 0);
    // Cells overlap, since each is 20 wide but starts 13 after the last. The centres 20, 33, 46
    // and 59 are each covered by one cell only: digit 0 ends at 30 and digit 2 starts at 36,
    // leaving 33 to digit 1.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(isCell(gamegl::at(frame, 20 + 13 * k, 110), k)) << "digit " << k;
    // The fourth cell starts at 10 + 39 = 49 and ends at 69, so x = 70 is the first clear column
    // after it.
    EXPECT_EQ(gamegl::at(frame, 20 + 13 * 3 + 11, 110).g, 0);  // nothing past the last cell
    EXPECT_EQ(gamegl::at(frame, 10 + 20 * 0.5f, 89).g, 0);     // nor above the line
    // The space advances without drawing.
    EXPECT_TRUE(isCell(gamegl::at(frame, 20, 210), 7));
    // The 7 ends at 30 and the 9 starts at 36, so x = 33 shows background only if the space drew
    // no cell.
    EXPECT_EQ(gamegl::at(frame, 33, 210).g, 0);
    EXPECT_TRUE(isCell(gamegl::at(frame, 46, 210), 9));
    // The timer font takes ":" and ";" from its third row, advancing a whole cell.
    EXPECT_TRUE(isCell(gamegl::at(frame, 20, 310), 11));
    // The character codes continue from '9' to ':' and ';', which makes their cells 10 and 11.
    // With an advance of 20 the three centres fall at 20, 40 and 60.
    EXPECT_TRUE(isCell(gamegl::at(frame, 40, 310), 1));
    EXPECT_TRUE(isCell(gamegl::at(frame, 60, 310), 10));
    // A print coloured red tints the cell.
    digits->gPringEntry(100, 400, 20, DDColor(0xFF0000FFu), "0");
    const Pixel tinted = gamegl::at(drawFrame(), 110, 410);
    // The print colour multiplies the texture: cell 0 is (40, 250, 0), and full red with no green
    // leaves (40, 0, 0).
    EXPECT_NEAR(tinted.r, 40, 2);
    EXPECT_EQ(tinted.g, 0);
}

TEST_F(Rendering, FontCharacterOutsideItsRangeIsReportedAndSkipped) {
    DDResourceCommon* table = new DDResourceCommon();
    table->ddResourceInitial();
    table->rcTexAppend(77, cellSheet(5, 2, 8));
    DDFont* digits = new DDFont(0);
    // The capture covers both the queueing and the frame, so the report is caught whichever of the
    // two prints it.
    testing::internal::CaptureStdout();
    digits->gPringEntry(10, 100, 20, DDColor(0xFFFFFFFFu), "1A2");
    const engine::Image frame = drawFrame();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Font 0 Error 0x41 in 1A2"), std::string::npos);
    EXPECT_TRUE(isCell(gamegl::at(frame, 20, 110), 1));
    // The unknown character still takes up its advance: the 2 is centred two steps of 13 after the
    // 1, at 46, not at 33.
    EXPECT_TRUE(isCell(gamegl::at(frame, 20 + 26, 110), 2));
}

TEST_F(Rendering, FileTextureSizesFollowTheDeviceScale) {
    const std::string path = (std::filesystem::temp_directory_path() / "render_game_1080x1920.png").string();
    engine::Image big;
    big.width = 1080;
    big.height = 1920;
    big.pixels.assign(size_t(1080) * 1920 * 4, 255);
    ASSERT_TRUE(big.savePNG(path));
    ddViewSetFrameSize(1080, 1920);
    DVTexture* t = DVTexture::newImageFile(path);
    ASSERT_NE(t, nullptr);
    // The scale is frame pixels per virtual unit, 1080 / 320 = 3.375, and the design size is the
    // picture's pixels divided by it: 1080 / 3.375 = 320 and 1920 / 3.375 = 568.9.
    EXPECT_FLOAT_EQ(t->scale(), 3.375f);
    EXPECT_NEAR(t->designSize().width, 320, 1e-3);
    EXPECT_NEAR(t->designSize().height, 568.9f, 0.05f);
    EXPECT_TRUE(t->fromFile());
    t->release();
    ddViewSetFrameSize(540, 960);
    // The same picture loaded after the frame was halved takes the new scale, 540 / 320 = 1.6875,
    // so its 1080 pixels now span 640 units. The scale must therefore not be remembered with the
    // path.
    t = DVTexture::newImageFile(path);
    EXPECT_FLOAT_EQ(t->scale(), 1.6875f);
    EXPECT_NEAR(t->designSize().width, 640, 1e-3);
    t->release();
    EXPECT_EQ(DVTexture::newImageFile("no_such_picture.png"), nullptr);
    // The shared cache is keyed by path, so the entry is dropped along with the file to keep later
    // tests from finding a picture that no longer exists on disk.
    engine::TextureCache::getInstance().removeTextureForKey(path);
    std::filesystem::remove(path);
}

TEST_F(Rendering, EveryTableSlotLoadsFromTheGeneratedPictures) {
    loadTable();
    const int slots[] = {1,  2,  3,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 64,
                         65, 66, 67, 68, 69, 70, 71, 72, 77, 78, 79, 80, 81, 82, 84};
    for (int slot : slots) EXPECT_NE(ddTex(slot), nullptr) << "slot " << slot;
    // A slot outside the list gives null, which shows that the non-null checks above really tell
    // filled slots from unfilled ones.
    EXPECT_EQ(ddTex(32), nullptr);
    EXPECT_FALSE(mLog.contains("cannot load"));
    // The digits rendered from the font make one row of ten equal cells.
    DDFont* fontDigits = new DDFont(7);
    EXPECT_GT(fontDigits->cellWidth(), 0);
    // With a single row of cells, one cell is as tall as the whole sheet in slot 84.
    EXPECT_NEAR(fontDigits->cellHeight(), ddTex(84)->designSize().height, 1e-4);
}

TEST_F(Rendering, AppendReleasesThePreviousTextureAndDisposeReleasesAll) {
    DDResourceCommon* table = new DDResourceCommon();
    table->ddResourceInitial();
    DVTexture* first = cellSheet(1, 1, 4);
    DVTexture* second = cellSheet(1, 1, 4);
    // The extra references keep both textures alive after the table lets go, so their counts can
    // still be read. Each now stands at 2: one for the table to take over and one for the test.
    first->retain();
    second->retain();
    table->rcTexAppend(5, first);
    // Appending takes over the creation reference without adding one; replacing the slot's texture
    // then releases it, and the count drops to 1.
    EXPECT_EQ(first->referenceCount(), 2);
    table->rcTexAppend(5, second);
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(table->rcTex(5), second);
    table->rcTexRemove(5);
    EXPECT_EQ(table->rcTex(5), nullptr);
    EXPECT_EQ(second->referenceCount(), 1);
    // This append hands over the test's last reference, so the retain after it is needed for the
    // texture to outlive ddResourceDispose.
    table->rcTexAppend(6, second);
    second->retain();
    table->ddResourceDispose();
    EXPECT_EQ(second->referenceCount(), 1);
    EXPECT_EQ(DDResourceCommon::sThis, nullptr);
    delete table;
    first->release();
    second->release();
}

TEST_F(Rendering, JapaneseTextRendersNonEmptyPixelsOfTheMeasuredSize) {
    const std::string text = "バーの上でタップ!";
    const engine::Size measured = FontTexture::getSizeWithFont(text, "fonts/font.ttf", 44);
    ASSERT_GT(measured.width, 44 * 5);
    ASSERT_GT(measured.height, 40);
    const int w = 512, h = 64;
    // The buffer starts filled with a non-zero value, so any pixel that makeTexture leaves
    // untouched outside the measured size would count as ink there.
    std::vector<unsigned char> px(size_t(w) * h * 4, 0xAB);
    ASSERT_TRUE(FontTexture::makeTexture(text, 1, "fonts/font.ttf", 44, measured, w, h, px.data()));
    int inked = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = px[(size_t(y) * w + x) * 4 + 3];
            if (a == 0) continue;
            ++inked;
            if (x >= measured.width || y >= measured.height) ++outside;
        }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(outside, 0);

    DVTexture* t = DVTexture::newStringAutoSize(text, 1, "fonts/font.ttf", 22);
    // The text is drawn at twice the requested size, 44 pixels for size 22. The content size is in
    // pixels, and the design size is half of it.
    EXPECT_EQ(t->contentSize(), measured);
    EXPECT_EQ(t->pixelsWide(), 512);
    EXPECT_EQ(t->pixelsHigh(), 64);
    EXPECT_FLOAT_EQ(t->designSize().width, measured.width / 2);
    EXPECT_TRUE(mLog.contains("newStringAutoSize wid = "));
    struct Shown : DVDraw {
        explicit Shown(DVTexture* t_) : DVDraw(30), t(t_) {}
        int dvdDraw() override {
            t->drawAtPoint(160, 240);
            return 1;
        }
        DVTexture* t;
    };
    new Shown(t);
    const engine::Image frame = drawFrame();
    int lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) lit += gamegl::at(frame, x, y).r > 128;
    EXPECT_GT(lit, 200);
    // Shown holds a plain pointer without a reference, so the texture is released only after the
    // frame that draws it.
    t->release();
}

TEST_F(Rendering, WidthClampShrinksLongTextsAndEmptyTextBecomesASpace) {
    const std::string text = "矢印の方向にフリック!";
    DVTexture* wide = DVTexture::newStringAutoSizeWidthClamp(text, 1, "fonts/font.ttf", 22, 100);
    // The limit is in design units, so 100 allows 200 pixels, plus one for rounding. The lower
    // bound of 170 catches a clamp that shrinks the text much further than needed.
    EXPECT_LE(wide->contentSize().width, 100 * 2 + 1);
    EXPECT_GT(wide->contentSize().width, 100 * 2 * 0.85f);
    wide->release();
    DVTexture* empty = DVTexture::newStringAutoSizeWidthClamp("", 1, "fonts/font.ttf", 22, 100);
    EXPECT_EQ(empty->contentSize(), FontTexture::getSizeWithFont(" ", "fonts/font.ttf", 44));
    EXPECT_GT(empty->contentSize().height, 0);
    empty->release();
}

TEST_F(Rendering, CameraLooksFromTheGroundEyeAndFitsTheFrameAspect) {
    DVCamera* camera = DVCamera::dvcmCAMERA[0];
    ASSERT_NE(camera, nullptr);
    // The view looks down negative z, so the world origin, 16 units straight ahead of the eye,
    // lands at z = -16.
    const DCvec target = camera->viewMatrix().dcTransform(DCvec(0, 0, 0));
    EXPECT_NEAR(target.z, -16, 1e-5);
    EXPECT_NEAR(target.x, 0, 1e-5);
    // The eye stands on the negative z side with y up, so world +x appears on its left and x
    // changes sign while y is kept.
    const DCvec right = camera->viewMatrix().dcTransform(DCvec(1, 2, 0));
    EXPECT_NEAR(right.x, -1, 1e-5);
    EXPECT_NEAR(right.y, 2, 1e-5);
    camera->dvcUpdate();
    // Half of a 30 degree field at distance 0.1 is tan(15°) * 0.1 = 0.0268. The frustum widens it
    // by 1.25 to 0.0335 across and, for a 320 x 480 frame, by another 1.5 to 0.0502 upwards.
    const float e = std::tan(15 * 3.14159265f / 180) * 0.1f;
    EXPECT_NEAR(camera->frustumRight(), 1.25f * e, 1e-6);
    EXPECT_NEAR(camera->frustumTop(), 1.25f * e * 480 / 320, 1e-6);
    engine::Mat4 f;
    // The matrix is stored by columns. With near 1 and far 10: m[0] = 2 * 1 / 2, m[5] = 2 * 1 / 4,
    // m[10] = -(10 + 1) / (10 - 1) and m[14] = -2 * 10 * 1 / (10 - 1).
    DDGLHelper::createFrustmf(-1, 1, -2, 2, 1, 10, &f);
    EXPECT_FLOAT_EQ(f.m[0], 1);
    EXPECT_FLOAT_EQ(f.m[5], 0.5f);
    EXPECT_FLOAT_EQ(f.m[10], -11.0f / 9);
    EXPECT_FLOAT_EQ(f.m[11], -1);
    EXPECT_FLOAT_EQ(f.m[14], -20.0f / 9);
}

TEST(RenderingDeathTest, BrokenInvariantsAreFatal) {
    // The threadsafe style starts the test program afresh for each death statement instead of only
    // forking, so threads and GL state from earlier tests do not carry into the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A camera index may be taken once; a second camera on index 0 ends the process.
    EXPECT_DEATH(
        {
            DSVision vision;
            new DVCamera(0, 14);
            new DVCamera(0, 14);
        },
        "");
    // The GL context is made first, so that the constructor is stopped by the pixel format and not
    // by a lack of GL.
    EXPECT_DEATH(
        {
            rendertest::context(32, 32);
            unsigned char px[4] = {};
            DVTexture t(px, PixelFormat::RGBA4444, 1, 1, engine::Size(1, 1), 1);
        },
        "");
    // The loop bound is inclusive, so it queues kPrintMax + 1 prints with no frame between them to
    // empty the queue.
    EXPECT_DEATH(
        {
            DSVision vision;
            DDFont font(0);
            for (int i = 0; i <= DDFont::kPrintMax; ++i)
                font.gPringEntry(0, 0, 10, DDColor(0xFFFFFFFFu), "1");
        },
        "");
    EXPECT_DEATH(
        {
            DSVision vision;
            DDFont font(0);
            const std::string longText(128, '1');
            font.gPringEntry(0, 0, 10, DDColor(0xFFFFFFFFu), longText.c_str());
        },
        "");
    // Only one resource table may be initialised at a time; ddResourceDispose has to come before
    // another takes its place.
    EXPECT_DEATH(
        {
            DDResourceCommon* a = new DDResourceCommon();
            DDResourceCommon* b = new DDResourceCommon();
            a->ddResourceInitial();
            b->ddResourceInitial();
        },
        "");
}

}  // namespace
