/*
 * Turns UTF-8 text into positioned glyphs with FreeType, either to size them or to blend them into
 * a pixel buffer. Both paths take the same steps in order: get the face at the style's size,
 * decode, measure the advances, lay out the lines. Measured and drawn text therefore break alike.
 * The advances and lines live in the shared Impl and are overwritten by the next call, while
 * opened faces stay cached until releaseFonts(). Positions are in 26.6 fixed point, 64 units to a
 * pixel, until a glyph is placed.
 */
#include "engine/text/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

// The lead byte gives the length and the first bits, and each following byte adds six more. For E2
// 82 AC, cp goes 0x2, 0x82, 0x20AC. One sequence gives one code point, so the result never has
// more elements than the text has bytes.
std::u32string decodeUTF8(const std::string& text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const auto lead = uint8_t(text[i]);
        int length = 0;
        char32_t cp = 0, minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up, cannot start a sequence.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Checked before the loop, which then never reads past the end of a cut-off sequence.
        bool ok = i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            const auto next = uint8_t(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // The minimum rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80.
        ok = ok && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.push_back(cp);
            i += length;
        } else {
            // Only the lead byte is replaced; what follows is decoded afresh.
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

namespace {

// Outlines only: the font's embedded bitmaps would give one-bit glyphs at small sizes.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP;

// One laid-out line: a range of the decoded text and its advance width in 26.6 units.
struct Line {
    // Indices into the decoded text, and equally into advances; end is exclusive.
    size_t begin = 0, end = 0;
    long width = 0;
};

}  // namespace

struct TextRenderer::Impl {
    FT_Library library = nullptr;
    std::unordered_map<std::string, FT_Face> faces;  // by font file name; nullptr: failed to open
    std::vector<Line> lines;                         // reused between calls
    std::vector<long> advances;

    // Returns the cached face set to the style's size, or nullptr when FreeType, the file or the
    // size fails. Styles that share a font file share one face, so the size is set again on each
    // call and holds only until the next one.
    FT_Face face(const TextStyle& style) {
        if (!library && FT_Init_FreeType(&library) != 0) {
            log("TextRenderer: FreeType failed to start");
            library = nullptr;
            return nullptr;
        }
        auto it = faces.find(style.fontFile);
        if (it == faces.end()) {
            FT_Face opened = nullptr;
            const std::string path = FileUtils::getInstance().fullPathForFilename(style.fontFile);
            if (path.empty() || FT_New_Face(library, path.c_str(), 0, &opened) != 0) {
                log("TextRenderer: cannot open font %s", style.fontFile.c_str());
                // The failure is cached too, so a missing font is looked up and logged once until
                // releaseFonts() forgets it.
                opened = nullptr;
            } else {
                FT_Select_Charmap(opened, FT_ENCODING_UNICODE);
            }
            it = faces.emplace(style.fontFile, opened).first;
        }
        FT_Face f = it->second;
        if (!f) return nullptr;
        float size = style.fontSize;
        if (!(size >= 1)) size = 1;  // also catches NaN
        if (size > 1024) size = 1024;
        // At 72 dpi a point is one pixel, so a size of 16 is passed as 1024 units and gives 16
        // pixels per em.
        if (FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) != 0) {
            log("TextRenderer: font %s has no size %g", style.fontFile.c_str(), double(size));
            return nullptr;
        }
        return f;
    }

    // Advance widths of the text's characters at the face's current size.
    void measureAdvances(FT_Face f, const std::u32string& text) {
        // One entry per character, so indices match the text. Line breaks and characters that fail
        // to load keep width 0.
        advances.assign(text.size(), 0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\n' || text[i] == U'\r') continue;
            if (FT_Load_Char(f, text[i], kLoadFlags) == 0) advances[i] = f->glyph->advance.x;
        }
    }

    // Breaks the text at '\n' and, with a wrap width, before the character that would overflow.
    void layOut(const std::u32string& text, float wrapWidth) {
        lines.clear();
        // 0 means no wrapping.
        const long limit = wrapWidth > 0 ? long(std::lround(wrapWidth * 64)) : 0;
        Line line;
        size_t lastSpace = std::u32string::npos;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\n') {
                line.end = i;
                lines.push_back(line);
                line = Line{i + 1, i + 1, 0};
                lastSpace = std::u32string::npos;
                continue;
            }
            // The i > line.begin test leaves at least one character on each wrapped line, however
            // narrow the limit. Spaces never cause a break; they may hang over the edge.
            if (limit > 0 && line.width + advances[i] > limit && i > line.begin && text[i] != U' ') {
                size_t breakAt = i;  // the next line starts here
                // Take "ab cd" with advances of 192 and a limit of 640: at 'c' the width would be
                // 768, so the break goes after the space, at index 3. The first line is 384 wide,
                // without its space, and 'c' starts the next.
                if (lastSpace != std::u32string::npos && lastSpace > line.begin) breakAt = lastSpace + 1;
                line.end = breakAt;
                // A space at the break belongs to neither line's width.
                size_t visibleEnd = breakAt;
                while (visibleEnd > line.begin && text[visibleEnd - 1] == U' ') --visibleEnd;
                line.width = widthOf(line.begin, visibleEnd);
                lines.push_back(line);
                // Characters between the break and i move to the new line, so their width is
                // carried over; the current character is added below.
                line = Line{breakAt, breakAt, widthOf(breakAt, i)};
                lastSpace = std::u32string::npos;
            }
            if (text[i] == U' ') lastSpace = i;
            line.width += advances[i];
        }
        // The last line is added even when empty, so a text ending in '\n' counts one more line.
        line.end = text.size();
        lines.push_back(line);
    }

    long widthOf(size_t begin, size_t end) const {
        long w = 0;
        for (size_t i = begin; i < end; ++i) w += advances[i];
        return w;
    }

    static long lineHeight(FT_Face f) { return f->size->metrics.height; }
};

TextRenderer& TextRenderer::getInstance() {
    static TextRenderer instance;
    return instance;
}

TextRenderer::TextRenderer() : mImpl(std::make_unique<Impl>()) {}

TextRenderer::~TextRenderer() {
    // The faces belong to the library, so they are closed before it.
    releaseFonts();
    if (mImpl->library) FT_Done_FreeType(mImpl->library);
}

void TextRenderer::releaseFonts() {
    for (auto& [name, face] : mImpl->faces) {
        if (face) FT_Done_Face(face);
    }
    mImpl->faces.clear();
}

Size TextRenderer::measure(const std::string& text, const TextStyle& style) {
    if (text.empty()) return Size::ZERO;
    FT_Face f = mImpl->face(style);
    if (!f) return Size::ZERO;
    const std::u32string decoded = decodeUTF8(text);
    mImpl->measureAdvances(f, decoded);
    mImpl->layOut(decoded, style.wrapWidth);
    long widest = 0;
    for (const Line& line : mImpl->lines) widest = std::max(widest, line.width);
    const long height = Impl::lineHeight(f) * long(mImpl->lines.size());
    // Rounded up to whole pixels: 650 units become 11.
    return Size(std::ceil(widest / 64.0f), std::ceil(height / 64.0f));
}

bool TextRenderer::render(const std::string& text, const TextStyle& style, int width, int height,
                          uint8_t* rgba) {
    FT_Face f = mImpl->face(style);
    // The font is checked before the empty cases, so a missing font gives false even when there is
    // nothing to draw.
    if (!f) return false;
    if (!rgba || width <= 0 || height <= 0 || text.empty()) return true;
    const std::u32string decoded = decodeUTF8(text);
    mImpl->measureAdvances(f, decoded);
    mImpl->layOut(decoded, style.wrapWidth);

    const long lineHeight = Impl::lineHeight(f);
    const long blockHeight = lineHeight * long(mImpl->lines.size());
    const long boxWidth = long(width) * 64, boxHeight = long(height) * 64;
    // May go negative when the lines are taller than the box: with a box of 1280 units and a block
    // of 2048, centring gives -384, so 6 pixels are cut at the top and at the bottom.
    long top = 0;
    if (style.vAlign == TextVAlign::CENTER) top = (boxHeight - blockHeight) / 2;
    if (style.vAlign == TextVAlign::BOTTOM) top = boxHeight - blockHeight;

    for (size_t l = 0; l < mImpl->lines.size(); ++l) {
        const Line& line = mImpl->lines[l];
        long pen = 0;
        if (style.hAlign == TextHAlign::CENTER) pen = (boxWidth - line.width) / 2;
        if (style.hAlign == TextHAlign::RIGHT) pen = boxWidth - line.width;
        const long baseline = top + long(l) * lineHeight + f->size->metrics.ascender;
        for (size_t i = line.begin; i < line.end; ++i) {
            const char32_t c = decoded[i];
            if (c == U'\n' || c == U'\r') continue;
            if (c != U' ' && FT_Load_Char(f, c, kLoadFlags | FT_LOAD_RENDER) == 0 &&
                f->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                const FT_Bitmap& bitmap = f->glyph->bitmap;
                // Adding 32 rounds to the nearest pixel: a pen at 100 units lands on pixel 2.
                // bitmap_top counts upwards from the baseline while rows count downwards, so it is
                // subtracted below.
                const int originX = int((pen + 32) >> 6) + f->glyph->bitmap_left;
                const int originY = int((baseline + 32) >> 6) - f->glyph->bitmap_top;
                for (unsigned row = 0; row < bitmap.rows; ++row) {
                    const int y = originY + int(row);
                    if (y < 0 || y >= height) continue;
                    // Rows are pitch bytes apart, which can differ from the bitmap's width.
                    const uint8_t* coverage = bitmap.buffer + long(row) * bitmap.pitch;
                    for (unsigned col = 0; col < bitmap.width; ++col) {
                        const int x = originX + int(col);
                        if (x < 0 || x >= width || coverage[col] == 0) continue;
                        uint8_t* p = rgba + (size_t(y) * width + x) * 4;
                        // Coverage 128 with a colour alpha of 128 gives ink 64. Over an existing
                        // alpha of 100 the result is 64 + 74 = 138; the sum cannot pass 255.
                        const unsigned ink = unsigned(coverage[col]) * style.color.a / 255;
                        // Overlapping glyphs add coverage as if drawn one over the other.
                        p[0] = style.color.r;
                        p[1] = style.color.g;
                        p[2] = style.color.b;
                        p[3] = uint8_t(ink + p[3] * (255 - ink) / 255);
                    }
                }
            }
            // Uses the advance that layOut() summed, so the pen keeps to the line width used for
            // alignment.
            pen += mImpl->advances[i];
        }
    }
    return true;
}

Image TextRenderer::renderImage(const std::string& text, const TextStyle& style, int width, int height) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    // Starts transparent and stays so when the font cannot be used, since the result of render()
    // is not passed on.
    image.pixels.assign(size_t(width) * height * 4, 0);
    render(text, style, width, height, image.pixels.data());
    return image;
}

}  // namespace engine
