#pragma once
// A small procedural painter for the game's pictures. Shapes are signed distance functions in
// field units (the canvas knows its pixels per unit), so one drawing gives the same picture at
// every resolution, with one-pixel anti-aliased edges, soft glows and gradients.
#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct RGBA {
    float r = 0, g = 0, b = 0, a = 0;
    RGBA() = default;
    RGBA(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // 0xRRGGBB with an alpha.
    static RGBA hex(unsigned rgb, float a = 1);
    RGBA withAlpha(float alpha) const { return RGBA(r, g, b, a * alpha); }
};
RGBA mix(const RGBA& a, const RGBA& b, float t);

// Signed distance in field units: negative inside.
using Shape = std::function<float(float x, float y)>;
// A colour per point (gradients).
using Paint = std::function<RGBA(float x, float y)>;

Shape circle(float cx, float cy, float r);
Shape roundRect(float x, float y, float w, float h, float radius);
Shape segment(float ax, float ay, float bx, float by, float halfWidth);
Shape polygon(std::vector<float> xy);
// A ring: the band of the given half width around a shape's edge.
Shape outline(Shape s, float halfWidth);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape star(float cx, float cy, float outer, float inner, int points, float rotation = 0);

Paint solid(RGBA c);
Paint linearY(float y0, RGBA c0, float y1, RGBA c1);
Paint linearX(float x0, RGBA c0, float x1, RGBA c1);
Paint radial(float cx, float cy, float r, RGBA inner, RGBA outer);

class Canvas {
  public:
    Canvas(float widthUnits, float heightUnits, float pixelsPerUnit);

    float width() const { return mW; }
    float height() const { return mH; }
    int pixelsWide() const { return mPW; }
    int pixelsHigh() const { return mPH; }

    // The rectangle that glows, lights and the text's outline and glow die out in: the whole canvas
    // by default, one cell while a sheet of cells is drawn, so that no cell shows its neighbours'
    // light or a rectangle at its border.
    void setFrame(float x, float y, float w, float h);
    void resetFrame() { setFrame(0, 0, mW, mH); }

    // Fills the inside of a shape (anti-aliased over one pixel, or softened by feather units).
    void fill(const Shape& s, const Paint& p, float feather = 0);
    void fill(const Shape& s, RGBA c, float feather = 0) { fill(s, solid(c), feather); }
    // A glow around (and under) a shape: alpha falls off as exp(-distance / radius).
    void glow(const Shape& s, RGBA c, float radius);
    // Additive light: adds colour without covering (highlights, sparkles).
    void light(const Shape& s, RGBA c, float radius);
    // Text from the game font, centred on (cx, cy), its em size in units, painted, with an optional
    // dark outline of the given width and a glow of the given radius.
    void text(const std::string& utf8, float cx, float cy, float size, const Paint& p,
              RGBA outlineColor = RGBA(), float outlineWidth = 0, RGBA glowColor = RGBA(),
              float glowRadius = 0);

    // Straight-alpha RGBA8, first row at the top. Fully clear pixels carry the colour of their nearest
    // visible neighbours rather than black: the game draws these pictures with straight alpha
    // (source factor SRC_ALPHA) and linear filtering, which would otherwise mix black into the
    // faint edge of every glow.
    std::vector<unsigned char> toRGBA8() const;
    bool save(const std::string& path) const;

  private:
    void blendOver(int i, const RGBA& c, float coverage);
    static float falloff(float d, float radius);
    // 1 well inside the frame, falling smoothly to exactly 0 over `width` units towards its border and
    // staying 0 on its outermost pixels and outside it.
    float edgeFade(float x, float y, float width) const;
    // A mask of the text's coverage at pixel resolution, centred on (cx, cy).
    std::vector<float> textMask(const std::string& utf8, float cx, float cy, float size) const;
    static std::vector<float> blur(const std::vector<float>& mask, int w, int h, int radius);

    float mW, mH, mScale;
    int mPW, mPH;
    float mFrameX = 0, mFrameY = 0, mFrameW, mFrameH;
    // Premultiplied colour.
    std::vector<RGBA> mPixels;
};

}  // namespace artgen
