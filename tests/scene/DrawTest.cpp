// Nodes drawn on the headless GL context: colour layers and sprites land where the design
// coordinates and the resolution policy put them; labels render their text once per change.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "scene/FrameFixture.h"

using namespace engine;

namespace {

class DrawTest : public enginetest::FrameFixture {
  protected:
    // The colour at a point of the frame, counted from its bottom-left like design coordinates.
    uint32_t pixelAt(int x, int yFromBottom) {
        Image image = gl->readPixels();
        return image.pixelRGBA(x, image.height - 1 - yFromBottom);
    }
    // A texture of 2x2 pixels: red, green on the top row; blue, white on the bottom row.
    Texture2D* quadrantTexture() {
        const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        Texture2D* texture = Texture2D::createWithPixels(pixels, 2, 2);
        texture->setAliasTexParameters();
        return texture;
    }
};

constexpr uint32_t kBlack = 0x000000FF, kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF,
                   kWhite = 0xFFFFFFFF;

TEST_F(DrawTest, ColourLayerFillsItsRectangleWithOneDrawCall) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100, 50);
    layer->setPosition(20, 30);
    scene->addChild(layer);
    step();
    EXPECT_EQ(pixelAt(21, 31), kRed);
    EXPECT_EQ(pixelAt(118, 78), kRed);
    EXPECT_EQ(pixelAt(18, 31), kBlack);
    EXPECT_EQ(pixelAt(21, 82), kBlack);
    EXPECT_EQ(Renderer::getInstance().lastFrameDrawCalls(), 1);

    layer->setOpacity(128);
    step();
    EXPECT_EQ(pixelAt(50, 50) >> 8, 0x800000u) << "half over black (alpha is the framebuffer's business)";
    layer->setVisible(false);
    step();
    EXPECT_EQ(pixelAt(50, 50), kBlack);
    EXPECT_EQ(Renderer::getInstance().lastFrameDrawCalls(), 0);
}

TEST_F(DrawTest, SpriteShowsItsTextureCentredOnItsPositionAndFlips) {
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(50);  // 100 x 100 pixels
    sprite->setPosition(200, 300);
    scene->addChild(sprite);
    step();
    EXPECT_EQ(pixelAt(175, 325), kRed);    // top-left
    EXPECT_EQ(pixelAt(225, 325), kGreen);  // top-right
    EXPECT_EQ(pixelAt(175, 275), kBlue);
    EXPECT_EQ(pixelAt(225, 275), kWhite);
    EXPECT_EQ(pixelAt(145, 300), kBlack);
    EXPECT_EQ(pixelAt(255, 300), kBlack);

    sprite->setFlippedX(true);
    step();
    EXPECT_EQ(pixelAt(175, 325), kGreen);
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    step();
    EXPECT_EQ(pixelAt(175, 325), kBlue);

    // Only the right column of the texture: the sprite becomes one texel wide.
    sprite->setFlippedY(false);
    sprite->setTextureRect(Rect(1, 0, 1, 2));
    step();
    EXPECT_EQ(sprite->getContentSize(), Size(1, 2));
    EXPECT_EQ(pixelAt(200, 325), kGreen);
    EXPECT_EQ(pixelAt(200, 275), kWhite);
    EXPECT_EQ(pixelAt(170, 300), kBlack);
}

TEST_F(DrawTest, SpriteTintAndBlendModes) {
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
    sprite->setScale(50);
    sprite->setPosition(200, 300);
    sprite->setColor(Color3B(255, 0, 0));
    scene->addChild(sprite);
    step();
    EXPECT_EQ(pixelAt(225, 275), kRed) << "white texel tinted red";

    sprite->setColor(Color3B::WHITE);
    sprite->setOpacity(128);
    step();
    EXPECT_EQ(pixelAt(225, 275) >> 8, 0x808080u) << "straight alpha over black";
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    step();
    EXPECT_EQ(pixelAt(225, 275) >> 8, 0x808080u) << "premultiplied: the tint is premultiplied as well";
}

// Translucent draws compose alpha "over": an opaque clear colour stays opaque (screenshots and a
// compositor see no hole), a transparent one ends with the drawn coverage and premultiplied colour.
TEST_F(DrawTest, TranslucentDrawsComposeTheFramebufferAlphaOver) {
    struct Case {
        const char* name;
        BlendFunc blend;  // for the sprite
    };
    const Case cases[] = {
        {"straight alpha", BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"premultiplied", BlendFunc::ALPHA_PREMULTIPLIED},
        {"additive", BlendFunc::ADDITIVE},
    };
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    layer->setOpacity(128);
    scene->addChild(layer);
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
    sprite->setScale(50);
    sprite->setPosition(300, 300);
    sprite->setOpacity(128);
    scene->addChild(sprite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setBlendFunc(c.blend);
        director->setClearColor(Color4F(0, 0, 0.5f, 1));
        step();
        EXPECT_EQ(pixelAt(50, 50) & 0xFF, 0xFFu) << "half-transparent layer over an opaque clear colour";
        EXPECT_EQ(pixelAt(325, 275) & 0xFF, 0xFFu) << "half-transparent sprite over an opaque clear colour";

        director->setClearColor(Color4F(0, 0, 0, 0));
        step();
        EXPECT_NEAR(int(pixelAt(50, 50) & 0xFF), 128, 1);
        EXPECT_NEAR(int(pixelAt(50, 50) >> 24), 128, 1) << "colour premultiplied by the coverage";
        EXPECT_NEAR(int(pixelAt(325, 275) & 0xFF), 128, 1);
    }
}

TEST_F(DrawTest, DesignResolutionScalesDrawingIntoTheFrame) {
    // A frame of half the design size: every design unit is half a pixel.
    gl->resize(270, 480);
    director->setFrameSize(270, 480);
    director->setDesignResolutionSize(540, 960, ResolutionPolicy::EXACT_FIT);
    LayerColor* quarter = LayerColor::create(Color4B(0, 0, 255, 255), 270, 480);
    quarter->setPosition(270, 480);
    scene->addChild(quarter);
    step();
    EXPECT_EQ(pixelAt(140, 245), kBlue);
    EXPECT_EQ(pixelAt(269, 479), kBlue);
    EXPECT_EQ(pixelAt(130, 245), kBlack);
    EXPECT_EQ(pixelAt(140, 235), kBlack);
}

TEST_F(DrawTest, LabelRendersItsTextOnlyWhenTextOrStyleChanges) {
    Label* label = Label::create("Hello", "fonts/font.ttf", 32);
    ASSERT_NE(label, nullptr);
    label->setPosition(270, 480);
    scene->addChild(label);
    Size size = label->getContentSize();
    EXPECT_GT(size.width, 40);
    EXPECT_GT(size.height, 20);
    step(3);
    EXPECT_EQ(label->getRenderCount(), 1u);
    Image image = gl->readPixels();
    long ink = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixelRGBA(x, y) != kBlack) {
                ++ink;
                Vec2 design(float(x), float(image.height - 1 - y));
                EXPECT_TRUE(label->getBoundingBox().containsPoint(design)) << x << "," << y;
            }
    EXPECT_GT(ink, 50);

    label->setColor(Color3B(255, 0, 0));  // a tint, no new texture
    label->setOpacity(100);
    step();
    EXPECT_EQ(label->getRenderCount(), 1u);
    label->setString("Hello, world");
    EXPECT_GT(label->getContentSize().width, size.width);
    label->setString("Hello, world!");
    step();
    EXPECT_EQ(label->getRenderCount(), 2u) << "several changes, one rendering";

    label->setDimensions(300, 100);
    label->setAlignment(TextHAlign::CENTER, TextVAlign::CENTER);
    EXPECT_EQ(label->getContentSize(), Size(300, 100));
    step();
    EXPECT_EQ(label->getRenderCount(), 3u);
    EXPECT_EQ(Label::create("x", "fonts/missing.ttf", 12), nullptr);
}

// Without a GL context the built-in programs cannot be made and every frame asks again; the
// reason is logged once per failure state: once while it lasts, again after a context came and went.
TEST(DrawWithoutContext, BuiltinProgramFailureIsLoggedOncePerFailureState) {
    ManualClock clock{0};
    ScopedClock scoped{clock};
    Director* director = Director::getInstance();
    director->reset();
    director->setFrameSize(100, 100);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 50, 50));
    director->runWithScene(scene);
    LogCapture log;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1.0 / 60.0);
            director->mainLoop();
        }
    };
    auto failures = [&] {
        int n = 0;
        for (std::size_t at = log.text().find("glCreateShader failed"); at != std::string::npos;
             at = log.text().find("glCreateShader failed", at + 1))
            ++n;
        return n;
    };
    frames(5);
    EXPECT_EQ(failures(), 1);
    {
        auto gl = headless::HeadlessGL::create(100, 100);
        ASSERT_NE(gl, nullptr);
        gl->makeCurrent();
        frames(1);
        EXPECT_EQ(gl->readPixels().pixelRGBA(10, 90), kRed) << "the program is made once a context exists";
    }
    frames(5);
    EXPECT_EQ(failures(), 2);
    director->reset();
}

}  // namespace
