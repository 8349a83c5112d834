// Text through FreeType with the build's font: decoding, measuring, alignment and wrapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/text/TextRenderer.h"

using namespace engine;

namespace {

// The box around every pixel with any ink; empty (right < left) when there is none.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long pixels = 0;
    bool empty() const { return right < left; }
};

Ink inkOf(const Image& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if ((image.pixelRGBA(x, y) & 0xFF) == 0) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TextStyle styleOf(float size, TextHAlign h = TextHAlign::LEFT, TextVAlign v = TextVAlign::TOP) {
    TextStyle style;
    style.fontSize = size;
    style.hAlign = h;
    style.vAlign = v;
    return style;
}

const std::string kGameStart = "ゲームスタート";

}  // namespace

TEST(DecodeUTF8, DecodesAndReplacesInvalidBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string expected;
    };
    const std::vector<Case> cases = {
        {"ascii", "Ab1", U"Ab1"},
        {"japanese", "ゲーム", U"ゲーム"},
        {"four bytes", "\xF0\x9F\x8E\xB5", U"\U0001F3B5"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"cut-off sequence", "a\xE3\x82", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead",
         "\xFF"
         "b",
         U"\uFFFD"
         "b"},
        {"lead then ascii",
         "\xE3"
         "abc",
         U"\uFFFD"
         "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUTF8(c.text), c.expected) << c.name;
    }
}

TEST(TextRenderer, JapaneseTextInksWithinItsMeasuredSize) {
    auto& text = TextRenderer::getInstance();
    const TextStyle style = styleOf(32);
    const Size size = text.measure(kGameStart, style);
    // Seven full-width characters at 32 pixels, one line.
    EXPECT_NEAR(size.width, 7 * 32, 8);
    EXPECT_GE(size.height, 32);
    EXPECT_LE(size.height, 48);

    const Image image = text.renderImage(kGameStart, style, int(size.width), int(size.height));
    const Ink ink = inkOf(image);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.pixels, 7 * 40);  // every character leaves marks, not a stray dot
    EXPECT_GE(ink.left, 0);
    EXPECT_LT(ink.right, int(size.width));
    EXPECT_LT(ink.bottom, int(size.height));
    // The ink spans most of the measured width: the seven glyphs really were drawn.
    EXPECT_GT(ink.right - ink.left, int(size.width) * 3 / 4);
    // White ink by default, full coverage somewhere.
    uint32_t strongest = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) strongest = std::max(strongest, image.pixelRGBA(x, y));
    EXPECT_EQ(strongest, 0xFFFFFFFFu);
}

TEST(TextRenderer, AlignmentMovesTheInk) {
    auto& text = TextRenderer::getInstance();
    constexpr int kWidth = 256, kHeight = 96;
    const Size size = text.measure("スタート", styleOf(20));
    struct Case {
        TextHAlign h;
        TextVAlign v;
        float expectedLeft, expectedTop;  // where the text's measured box should sit
    };
    const std::vector<Case> cases = {
        {TextHAlign::LEFT, TextVAlign::TOP, 0, 0},
        {TextHAlign::CENTER, TextVAlign::CENTER, (kWidth - size.width) / 2, (kHeight - size.height) / 2},
        {TextHAlign::RIGHT, TextVAlign::BOTTOM, kWidth - size.width, kHeight - size.height},
        {TextHAlign::RIGHT, TextVAlign::TOP, kWidth - size.width, 0},
    };
    const Ink reference = inkOf(text.renderImage("スタート", styleOf(20), kWidth, kHeight));
    ASSERT_FALSE(reference.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h) * 10 + int(c.v));
        const Ink ink = inkOf(text.renderImage("スタート", styleOf(20, c.h, c.v), kWidth, kHeight));
        ASSERT_FALSE(ink.empty());
        // Same glyphs, moved by the box offset (one pixel of rounding either way).
        EXPECT_NEAR(ink.left - reference.left, c.expectedLeft, 1);
        EXPECT_NEAR(ink.top - reference.top, c.expectedTop, 1);
        EXPECT_EQ(ink.pixels, reference.pixels);
    }
}

TEST(TextRenderer, WrapsAtTheBoxWidthAndAtNewlines) {
    auto& text = TextRenderer::getInstance();
    const TextStyle one = styleOf(20);
    const float lineHeight = text.measure("A", one).height;
    ASSERT_GT(lineHeight, 0);

    // Japanese has no spaces: the break falls between characters.
    TextStyle wrapped = styleOf(20);
    wrapped.wrapWidth = 20 * 3.5f;
    const Size japanese = text.measure(kGameStart, wrapped);
    EXPECT_LE(japanese.width, wrapped.wrapWidth);
    EXPECT_EQ(japanese.height, 3 * lineHeight);  // 3 + 3 + 1 characters

    // Words break at the last space; the space itself adds no width.
    wrapped.wrapWidth = text.measure("hello world", one).width - 1;
    const Size words = text.measure("hello world", wrapped);
    EXPECT_EQ(words.height, 2 * lineHeight);
    EXPECT_EQ(words.width, std::max(text.measure("hello", one).width, text.measure("world", one).width));

    EXPECT_EQ(text.measure("a\nb\n\nc", one).height, 4 * lineHeight);
    EXPECT_EQ(text.measure("", one), Size::ZERO);

    // Wrapped lines are drawn below each other inside the box.
    wrapped.wrapWidth = 20 * 3.5f;
    const Image image = text.renderImage(kGameStart, wrapped, int(japanese.width), int(japanese.height));
    const Ink ink = inkOf(image);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.bottom, int(2 * lineHeight));
}

TEST(TextRenderer, ColourInvalidBytesAndMissingFont) {
    auto& text = TextRenderer::getInstance();
    TextStyle red = styleOf(24);
    red.color = Color4B(255, 0, 0, 128);
    const Image image = text.renderImage("ゲーム", red, 96, 32);
    uint32_t strongest = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) strongest = std::max(strongest, image.pixelRGBA(x, y));
    EXPECT_EQ(strongest, 0xFF000080u);

    // Invalid bytes draw the replacement glyph and never stop the rest of the text.
    const Size clean = text.measure("ab", styleOf(24));
    const Size broken = text.measure(
        "a\xFF\xC0"
        "b",
        styleOf(24));
    EXPECT_GT(broken.width, clean.width);
    EXPECT_FALSE(inkOf(text.renderImage("\xFF\xFE\x80", styleOf(24), 96, 32)).empty());

    LogCapture capture;
    TextStyle missing = styleOf(24);
    missing.fontFile = "fonts/none.ttf";
    EXPECT_EQ(text.measure("abc", missing), Size::ZERO);
    Image blank = text.renderImage("abc", missing, 16, 16);
    EXPECT_TRUE(inkOf(blank).empty());
    EXPECT_TRUE(capture.contains("cannot open font fonts/none.ttf")) << capture.text();

    // A text far larger than its buffer is clipped to it: the guard bytes around stay untouched.
    std::vector<uint8_t> guarded(3 * 3 * 4 + 8, 0xAB);
    std::fill(guarded.begin() + 4, guarded.end() - 4, 0);
    EXPECT_TRUE(text.render(kGameStart, styleOf(300, TextHAlign::CENTER, TextVAlign::CENTER), 3, 3,
                            guarded.data() + 4));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(guarded[i], 0xAB);
        EXPECT_EQ(guarded[guarded.size() - 1 - i], 0xAB);
    }
    // Sizes below one pixel (and NaN) are drawn at one pixel rather than failing.
    EXPECT_GT(text.measure(kGameStart, styleOf(0)).width, 0);
    EXPECT_GT(text.measure(kGameStart, styleOf(std::nanf(""))).width, 0);
}
