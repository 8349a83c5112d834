/*
 * Paints pictures in memory from distance functions and colour functions, then writes them as PNG.
 * A Shape gives the signed distance from a point to an outline, negative inside, and a Paint gives
 * the colour at a point; both work in canvas units, and mScale turns units into pixels. The
 * drawing methods sample them at pixel centres and blend into mPixels, whose colours are stored
 * multiplied by their alpha. Each call draws on top of the earlier ones, so their order shows in
 * the picture. setFrame has to come before the glow, light or text it should limit. Saving divides
 * the alpha out again and gives clear pixels a colour.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"
#include "engine/text/TextRenderer.h"

namespace artgen {

namespace {
constexpr float kPi = 3.14159265358979f;
// The argument order matters for a value that is not a number: max(0, v) then yields 0. Polygon
// edges of length zero and gradients of length zero rely on this.
float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}
}  // namespace

// Takes 0xRRGGBB and ignores higher bits: 0xFF8000 becomes 1, about 0.502 and 0. The alpha is
// separate and not multiplied into the colour.
RGBA RGBA::hex(unsigned rgb, float a) {
    return RGBA(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a);
}

RGBA mix(const RGBA& a, const RGBA& b, float t) {
    // Clamping makes every gradient below hold its end colours beyond its two ends.
    t = clamp01(t);
    return RGBA(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Shape circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape roundRect(float x, float y, float w, float h, float radius) {
    // hx and hy are the half sizes of the box shrunk by the radius. The radius should not exceed
    // half the shorter side; otherwise one of them turns negative and the outline no longer fills
    // the box.
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    return [=](float px, float py) {
        const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // The first term measures outside the shrunk box, rounding the corners, and the second
        // measures inside it. For a 20 by 10 box with radius 2, the centre has qx = -8 and qy =
        // -3, giving -3 - 2 = -5, the distance to the nearest side.
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // t is the nearest place on the line, held between its ends, which rounds the caps. When
        // both ends coincide t is 0 and the shape is a circle.
        const float t = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0;
        return std::hypot(px - dx * t, py - dy * t) - halfWidth;
    };
}

// The list holds x and y in turn, and the last corner is joined to the first. An empty list gives
// a huge positive distance, so nothing is drawn.
Shape polygon(std::vector<float> v) {
    return [v](float x, float y) {
        const size_t n = v.size() / 2;
        float d = 1e30f;
        float sign = 1;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ex = v[2 * j] - v[2 * i], ey = v[2 * j + 1] - v[2 * i + 1];
            const float wx = x - v[2 * i], wy = y - v[2 * i + 1];
            const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            const float bx = wx - ex * t, by = wy - ey * t;
            // Squared distances are compared, so one square root at the end is enough.
            d = std::min(d, bx * bx + by * by);
            const bool c1 = y >= v[2 * i + 1], c2 = y<v[2 * j + 1], c3 = ex * wy> ey * wx;
            // Each edge crossing the point's height on one side of it flips the sign, so an odd
            // number of crossings means inside. The test includes one end of an edge and excludes
            // the other, which keeps a corner at exactly this height from counting twice. Corners
            // may run in either direction.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
}

Shape outline(Shape s, float halfWidth) {
    // The band lies on both sides of the edge: a circle of radius 10 with half width 1 becomes a
    // ring from 9 to 11.
    return [=](float x, float y) { return std::fabs(s(x, y)) - halfWidth; };
}

Shape unite(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape subtract(Shape a, Shape b) {
    // Negating b swaps its inside and outside. A point with a = -3 and b = -1 gives max(-3, 1) =
    // 1, so it is cut away.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape star(float cx, float cy, float outer, float inner, int points, float rotation) {
    std::vector<float> v;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        // The first tip points towards smaller y, and tips alternate with inner corners. Five
        // points make ten corners, 36 degrees apart.
        const float a = rotation - kPi / 2 + kPi * i / points;
        v.push_back(cx + r * std::cos(a));
        v.push_back(cy + r * std::sin(a));
    }
    return polygon(v);
}

Paint solid(RGBA c) {
    return [=](float, float) { return c; };
}

Paint linearY(float y0, RGBA c0, float y1, RGBA c1) {
    // y0 may be larger than y1. If they are equal the gradient becomes a hard step from c0 to c1,
    // as mix clamps the infinite quotient. linearX works the same way.
    return [=](float, float y) { return mix(c0, c1, (y - y0) / (y1 - y0)); };
}

Paint linearX(float x0, RGBA c0, float x1, RGBA c1) {
    return [=](float x, float) { return mix(c0, c1, (x - x0) / (x1 - x0)); };
}

Paint radial(float cx, float cy, float r, RGBA inner, RGBA outer) {
    return [=](float x, float y) { return mix(inner, outer, std::hypot(x - cx, y - cy) / r); };
}

// Sizes are rounded to whole pixels and never fall below one: 10.3 units at scale 2 make 21
// pixels. mPixels is sized from mPW and mPH, so those must stay declared before it in the class.
Canvas::Canvas(float w, float h, float scale)
    : mW(w),
      mH(h),
      mScale(scale),
      mPW(std::max(1, int(std::lround(w * scale)))),
      mPH(std::max(1, int(std::lround(h * scale)))),
      mFrameW(w),
      mFrameH(h),
      mPixels(size_t(mPW) * mPH) {}

// Stores the rectangle, in units, that edgeFade measures from. Pixels already drawn do not change,
// and fill ignores it.
void Canvas::setFrame(float x, float y, float w, float h) {
    mFrameX = x;
    mFrameY = y;
    mFrameW = w;
    mFrameH = h;
}

// c has plain colours and gains its alpha here, while the stored pixel already includes its own.
// Half transparent white over opaque red gives red 0.5 + 0.5 = 1, green 0.5 and alpha 1.
void Canvas::blendOver(int i, const RGBA& c, float coverage) {
    const float a = clamp01(c.a * coverage);
    if (a <= 0) return;
    RGBA& d = mPixels[i];
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

void Canvas::fill(const Shape& s, const Paint& p, float feather) {
    // The soft edge is at least one pixel wide, whatever feather is given, so outlines stay
    // smooth.
    const float aa = std::max(1.0f / mScale, feather);
    for (int j = 0; j < mPH; ++j) {
        for (int i = 0; i < mPW; ++i) {
            const float x = (i + 0.5f) / mScale, y = (j + 0.5f) / mScale;
            const float d = s(x, y);
            // Coverage is one half on the outline, and reaches 1 and 0 half an edge width to
            // either side. At scale 2 without feather the edge is 0.5 units wide, so d = 0.125
            // gives 0.25.
            const float coverage = clamp01(0.5f - d / aa);
            if (coverage > 0) blendOver(j * mPW + i, p(x, y), coverage);
        }
    }
}

float Canvas::falloff(float d, float radius) {
    // exp(-d / r), lowered so that it reaches exactly 0 at 5 r instead of fading forever.
    constexpr float kFloor = 0.006737947f;  // exp(-5)
    // At one radius the light is down to about 0.36, and beyond five radii max holds it at 0.
    return std::max(0.0f, (std::exp(-d / radius) - kFloor) / (1 - kFloor));
}

float Canvas::edgeFade(float x, float y, float width) const {
    // Light dies out before the frame's border, so no picture or cell shows its rectangle: the
    // pixels a linear sample at the border reads are clear (clamp-to-edge repeats the outermost
    // one). The margin is a pixel and a half, as the game cuts cells at fractions of the picture's
    // rounded pixel size, up to half a pixel off the frame in units.
    const float edge =
        std::min(std::min(x - mFrameX, mFrameX + mFrameW - x), std::min(y - mFrameY, mFrameY + mFrameH - y));
    // At scale 2 and width 3 the fade is 0 up to 0.75 units from the border, 0.5 at 2.25 and 1
    // from 3.75 on. Points outside the frame have a negative edge and get 0.
    const float t = clamp01((edge - 1.5f / mScale) / std::max(width, 1.0f / mScale));
    return t * t * (3 - 2 * t);
}

void Canvas::glow(const Shape& s, RGBA c, float radius) {
    for (int j = 0; j < mPH; ++j) {
        for (int i = 0; i < mPW; ++i) {
            const float x = (i + 0.5f) / mScale, y = (j + 0.5f) / mScale;
            // Inside the shape the distance counts as 0, so the glow has full strength there and
            // the shape is usually filled after it.
            const float d = std::max(0.0f, s(x, y));
            blendOver(j * mPW + i, c, falloff(d, radius) * edgeFade(x, y, 1.5f * radius));
        }
    }
}

// Adds colour to what is there instead of covering it, so overlapping lights grow brighter until
// they saturate at 1. Alpha rises by the same k as the colour, which keeps the pixel in its
// multiplied form.
void Canvas::light(const Shape& s, RGBA c, float radius) {
    for (int j = 0; j < mPH; ++j) {
        for (int i = 0; i < mPW; ++i) {
            const float x = (i + 0.5f) / mScale, y = (j + 0.5f) / mScale;
            const float k = c.a * falloff(std::max(0.0f, s(x, y)), radius) * edgeFade(x, y, 1.5f * radius);
            RGBA& d = mPixels[j * mPW + i];
            d.r = std::min(1.0f, d.r + c.r * k);
            d.g = std::min(1.0f, d.g + c.g * k);
            d.b = std::min(1.0f, d.b + c.b * k);
            d.a = std::min(1.0f, d.a + k);
        }
    }
}

// Returns the coverage of the text for every canvas pixel, centred on the given point. Only the
// alpha of the rendered text is used, so the colour comes from the caller. Empty text gives a mask
// of zeros, and parts beyond the canvas are dropped.
std::vector<float> Canvas::textMask(const std::string& utf8, float cx, float cy, float size) const {
    engine::TextStyle style;
    style.fontSize = size * mScale;
    style.hAlign = engine::TextHAlign::CENTER;
    style.vAlign = engine::TextVAlign::CENTER;
    auto& renderer = engine::TextRenderer::getInstance();
    const engine::Size measured = renderer.measure(utf8, style);
    // Truncating and adding 2 leaves at least one spare pixel: a width of 20.7 gives 22.
    const int tw = int(measured.width) + 2, th = int(measured.height) + 2;
    std::vector<float> mask(size_t(mPW) * mPH, 0.0f);
    if (measured.width <= 0) return mask;
    const engine::Image image = renderer.renderImage(utf8, style, tw, th);
    const int ox = int(std::lround(cx * mScale - tw / 2.0f)), oy = int(std::lround(cy * mScale - th / 2.0f));
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            const int px = ox + x, py = oy + y;
            if (px < 0 || py < 0 || px >= mPW || py >= mPH) continue;
            mask[size_t(py) * mPW + px] = image.pixels[(size_t(y) * tw + x) * 4 + 3] / 255.0f;
        }
    }
    return mask;
}

// Each pass blurs rows from a into b, then columns from b back into a, so the result ends in a. A
// running sum makes the cost independent of the radius.
std::vector<float> Canvas::blur(const std::vector<float>& mask, int w, int h, int radius) {
    if (radius <= 0) return mask;
    std::vector<float> a = mask, b(mask.size());
    // Three box passes approximate a Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < w) ? a[size_t(y) * w + x] : 0;
            for (int x = 0; x < w; ++x) {
                // The divisor is the full window even at the border, so the area outside counts as
                // empty.
                b[size_t(y) * w + x] = sum / (2 * radius + 1);
                // The window moves on after the pixel is written: with radius 2 at x = 4, pixel 2
                // leaves and pixel 7 enters.
                const int out = x - radius, in = x + radius + 1;
                if (out >= 0) sum -= a[size_t(y) * w + out];
                if (in < w) sum += a[size_t(y) * w + in];
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -radius; y <= radius; ++y) sum += (y >= 0 && y < h) ? b[size_t(y) * w + x] : 0;
            for (int y = 0; y < h; ++y) {
                a[size_t(y) * w + x] = sum / (2 * radius + 1);
                const int out = y - radius, in = y + radius + 1;
                if (out >= 0) sum -= b[size_t(out) * w + x];
                if (in < h) sum += b[size_t(in) * w + x];
            }
        }
    }
    return a;
}

void Canvas::text(const std::string& utf8, float cx, float cy, float size, const Paint& p, RGBA outlineColor,
                  float outlineWidth, RGBA glowColor, float glowRadius) {
    const std::vector<float> mask = textMask(utf8, cx, cy, size);
    // The blurred halos reach 1.5 times their width beyond the glyphs; they fade out at the frame.
    auto halo = [&](float width, RGBA color, float gain) {
        // Width 4 at scale 2 gives radius 4; three passes reach 12 pixels, which is 6 units.
        const std::vector<float> h = blur(mask, mPW, mPH, std::max(1, int(width * mScale / 2)));
        for (int j = 0; j < mPH; ++j)
            for (int i = 0; i < mPW; ++i) {
                const size_t k = size_t(j) * mPW + i;
                if (h[k] <= 0) continue;
                const float fade = edgeFade((i + 0.5f) / mScale, (j + 0.5f) / mScale, width);
                // Blurring thins the mask, so the gain restores its strength: 0.25 becomes solid
                // with the outline's gain of 4, but 0.625 with the glow's 2.5.
                blendOver(int(k), color, std::min(1.0f, h[k] * gain) * fade);
            }
    };
    // The glow goes down first, then the outline, then the glyphs, so each covers the inner part
    // of the one before.
    if (glowRadius > 0 && glowColor.a > 0) halo(glowRadius, glowColor, 2.5f);
    if (outlineWidth > 0 && outlineColor.a > 0) halo(outlineWidth, outlineColor, 4.0f);
    for (int j = 0; j < mPH; ++j) {
        for (int i = 0; i < mPW; ++i) {
            const float m = mask[size_t(j) * mPW + i];
            if (m > 0) blendOver(j * mPW + i, p((i + 0.5f) / mScale, (j + 0.5f) / mScale), m);
        }
    }
}

namespace {
// Gives every clear pixel (alpha 0) the mean colour of its already coloured neighbours, one ring of
// pixels after the other outwards from the visible ones.
void bleedIntoClearPixels(std::vector<unsigned char>& px, int w, int h) {
    // 0 is clear, 1 coloured and 2 queued in the current ring.
    std::vector<char> coloured(size_t(w) * h);
    std::vector<int> ring;
    for (int i = 0; i < w * h; ++i) coloured[i] = px[size_t(i) * 4 + 3] > 0;
    auto collectRing = [&](const std::vector<int>& from) {
        std::vector<int> next;
        for (int i : from) {
            const int x = i % w, y = i / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int n = ny * w + nx;
                    if (coloured[n]) continue;
                    coloured[n] = 2;  // queued: coloured once this ring is done
                    next.push_back(n);
                }
        }
        return next;
    };
    std::vector<int> visible;
    for (int i = 0; i < w * h; ++i)
        if (coloured[i]) visible.push_back(i);
    // Stops when no clear pixel is left, or at once if nothing is visible. Alpha is not touched;
    // the colours matter when the picture is scaled with a linear filter, which would otherwise
    // mix black into its edges.
    for (ring = collectRing(visible); !ring.empty(); ring = collectRing(ring)) {
        for (int i : ring) {
            const int x = i % w, y = i / w;
            int sum[3] = {0, 0, 0}, count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Queued neighbours are skipped, so the result does not depend on the order
                    // within a ring. The pixel that queued this one is already coloured, so count
                    // is at least 1.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || coloured[ny * w + nx] != 1) continue;
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += px[(size_t(ny) * w + nx) * 4 + ch];
                    ++count;
                }
            // Adding half the count rounds to the nearest value: a sum of 5 over 2 neighbours
            // gives 3.
            for (int ch = 0; ch < 3; ++ch)
                px[size_t(i) * 4 + ch] = (unsigned char)((sum[ch] + count / 2) / count);
        }
        for (int i : ring) coloured[i] = 1;
    }
}
}  // namespace

std::vector<unsigned char> Canvas::toRGBA8() const {
    std::vector<unsigned char> out(mPixels.size() * 4);
    for (size_t i = 0; i < mPixels.size(); ++i) {
        const RGBA& c = mPixels[i];
        const float a = clamp01(c.a);
        // Turns stored colours back into plain ones: 0.25 at alpha 0.5 becomes 0.5, written as
        // 128. Alpha 0 gives a factor of 0 and avoids the division.
        const float inv = a > 0 ? 1.0f / a : 0.0f;
        out[i * 4 + 0] = (unsigned char)std::lround(clamp01(c.r * inv) * 255);
        out[i * 4 + 1] = (unsigned char)std::lround(clamp01(c.g * inv) * 255);
        out[i * 4 + 2] = (unsigned char)std::lround(clamp01(c.b * inv) * 255);
        out[i * 4 + 3] = (unsigned char)std::lround(a * 255);
    }
    // Runs on the finished bytes, so a faint pixel whose alpha rounded to 0 counts as clear and
    // takes its neighbours' colour.
    bleedIntoClearPixels(out, mPW, mPH);
    return out;
}

// The canvas stays unchanged, so drawing can go on after saving; the result is the one savePNG
// returns.
bool Canvas::save(const std::string& path) const {
    engine::Image image;
    image.width = mPW;
    image.height = mPH;
    image.pixels = toRGBA8();
    return image.savePNG(path);
}

}  // namespace artgen
