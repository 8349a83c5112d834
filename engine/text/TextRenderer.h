#pragma once
// Text drawn with FreeType into RGBA pixel buffers: UTF-8 in, aligned and optionally wrapped lines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine {

// Code points of a UTF-8 text; every byte that does not start a well-formed sequence (overlong
// forms, surrogates, values past U+10FFFF, cut-off sequences) becomes one U+FFFD.
std::u32string decodeUTF8(const std::string& text);

enum class TextHAlign { LEFT, CENTER, RIGHT };
enum class TextVAlign { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontFile = "fonts/font.ttf";  // content file, looked up through FileUtils
    float fontSize = 16;                      // pixels per em
    TextHAlign hAlign = TextHAlign::LEFT;
    TextVAlign vAlign = TextVAlign::TOP;
    // Lines longer than this many pixels break (at the last space, else between characters);
    // 0 breaks lines only at '\n'.
    float wrapWidth = 0;
    // The colour of the ink; glyph coverage scales its alpha.
    Color4B color{255, 255, 255, 255};
};

class TextRenderer {
  public:
    static TextRenderer& getInstance();
    ~TextRenderer();

    // Width of the widest line and height of all lines, in whole pixels; zero when the font is
    // missing or the text is empty.
    Size measure(const std::string& text, const TextStyle& style);
    // Draws the text over an RGBA8 buffer of width x height (first row at the top), placed in the
    // buffer by the alignments; ink outside the buffer is clipped. False when the font is missing.
    bool render(const std::string& text, const TextStyle& style, int width, int height, uint8_t* rgba);
    // The same into a new transparent image.
    Image renderImage(const std::string& text, const TextStyle& style, int width, int height);
    // Closes the cached fonts.
    void releaseFonts();

  private:
    TextRenderer();
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
