/*
 * Draws text into a caller's RGBA buffer and measures it, both through the shared text renderer
 * with a style built by one helper. makeTexture clears the buffer first, then draws straight into
 * it or by way of a temporary image.
 */
#include "Classes/DDSystem/FontTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/text/TextRenderer.h"

namespace {
engine::TextStyle styleFor(const std::string& fontName, float size, int alignment) {
    engine::TextStyle style;
    style.fontFile = fontName;
    style.fontSize = size;
    style.hAlign = alignment == 0   ? engine::TextHAlign::LEFT
                   : alignment == 2 ? engine::TextHAlign::RIGHT
                                    : engine::TextHAlign::CENTER;
    style.vAlign = engine::TextVAlign::CENTER;
    return style;
}
}  // namespace

bool FontTexture::makeTexture(const std::string& text, int alignment, const std::string& fontName, float size,
                              engine::Size area, int w, int h, unsigned char* buffer) {
    std::memset(buffer, 0, size_t(w) * size_t(h) * 4);
    const int aw = std::min(w, int(std::ceil(area.width)));
    const int ah = std::min(h, int(std::ceil(area.height)));
    // An area with no pixels counts as success and leaves the buffer cleared.
    if (aw <= 0 || ah <= 0) return true;
    if (aw == w)
        return engine::TextRenderer::getInstance().render(text, styleFor(fontName, size, alignment), w, ah,
                                                          buffer);
    // A narrower area has shorter rows than the buffer, so each row is copied to its own offset:
    // with w 256 and aw 100, row 1 starts at byte 400 in the image but at 1024 in the buffer.
    engine::Image image =
        engine::TextRenderer::getInstance().renderImage(text, styleFor(fontName, size, alignment), aw, ah);
    if (image.empty()) return false;
    for (int y = 0; y < ah; ++y)
        std::memcpy(buffer + size_t(y) * w * 4, image.pixels.data() + size_t(y) * aw * 4, size_t(aw) * 4);
    return true;
}

engine::Size FontTexture::getSizeWithFont(const std::string& text, const std::string& fontName, float size) {
    return engine::TextRenderer::getInstance().measure(text, styleFor(fontName, size, 0));
}
