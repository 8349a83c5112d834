#pragma once
// Text pictures for the game core: renders UTF-8 text (Japanese included) with a content font
// into RGBA pixels and measures it. Desktop and headless builds draw with FreeType through the
// engine's text renderer; the alignment follows the engine's labels: 0 left, 1 centre, 2 right,
// always centred vertically in the area.
#include <string>

#include "engine/core/Math.h"

class FontTexture {
  public:
    // Renders the text into the top-left area.width x area.height pixels of a zeroed RGBA
    // buffer of w x h pixels; false when the font cannot be read (the buffer stays clear).
    static bool makeTexture(const std::string& text, int alignment, const std::string& fontName, float size,
                            engine::Size area, int w, int h, unsigned char* buffer);
    // Width of the widest line and height of all lines, in whole pixels.
    static engine::Size getSizeWithFont(const std::string& text, const std::string& fontName, float size);
};
