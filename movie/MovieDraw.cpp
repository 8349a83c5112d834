// Drawing and hit testing of a movie: both walk the clip tree with each child's transform.
#include <cmath>

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/text/TextRenderer.h"
#include "movie/MovieNode.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(float x, float y) const { return Vec2(a * x + c * y + tx, b * x + d * y + ty); }
    // The product applies o first and this transform second, so parent * local takes a child's
    // coordinates into its parent's. With a local scale of 2 and x of 5 under a parent at x 10,
    // the point 3 lands at 3 * 2 + 5 + 10 = 21.
    Affine operator*(const Affine& o) const {
        Affine r;
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        return r;
    }
    bool invert(Affine& out) const {
        // A scale of 0 on either axis makes the determinant 0: there is no inverse, and out is
        // left untouched. out must be another object than this one, whose fields are still read
        // after out.a is written.
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return false;
        out.a = d / det;
        out.b = -b / det;
        out.c = -c / det;
        out.d = a / det;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
};

// Translation, then rotation (clockwise on screen, since movie y points down), then scale.
Affine localTransform(const float* p) {
    const float r = p[MP_ROTATION] * kPi / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    Affine t;
    t.a = cs * p[MP_SCALE_X];
    t.b = sn * p[MP_SCALE_X];
    t.c = -sn * p[MP_SCALE_Y];
    t.d = cs * p[MP_SCALE_Y];
    t.tx = p[MP_X];
    t.ty = p[MP_Y];
    return t;
}

bool isShown(const MovieItem& item) {
    return item.props[MP_VISIBLE] >= 0.5f;
}

// The child's box in its own coordinates, placed by its anchor.
Rect boxOf(const MovieChildDef& def, float width, float height) {
    // An anchor of (0.5, 1) on a 40 by 20 box puts the top left at (-20, -20), so the child's
    // origin is the middle of the bottom edge.
    return Rect(-def.anchor.x * width, -def.anchor.y * height, width, height);
}

// Triangles of one frame, flushed whenever the texture changes.
class Batch {
  public:
    explicit Batch(const Mat4& mvp) : mMvp(mvp) {}
    // Draws what is still waiting, so the last triangles appear only when the batch goes out of
    // scope.
    ~Batch() { flush(); }

    void triangle(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Color4F& c, GLuint texture = 0,
                  const Vec2& t0 = Vec2(), const Vec2& t1 = Vec2(), const Vec2& t2 = Vec2()) {
        // Triangles must be drawn in the order they were added, since later ones cover earlier
        // ones, so a batch can't collect for two textures at once. Texture 0 stands for plain
        // colour.
        if (texture != mTexture) {
            flush();
            mTexture = texture;
        }
        vertex(p0, c, t0);
        vertex(p1, c, t1);
        vertex(p2, c, t2);
    }

    void flush() {
        if (mVertices.empty()) return;
        GLProgram* program = mTexture ? GLProgram::builtinTextured() : GLProgram::builtinColor();
        if (program) {
            program->use();
            if (mTexture) program->updateUniforms();
            program->setUniformMVP(mMvp);
            GLStateCache::setBlending(true);
            GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (mTexture) GLStateCache::bindTexture2D(mTexture);
            // With no buffer bound, the attribute pointers refer to mVertices in memory directly,
            // so the vector must stay unchanged until glDrawArrays has run.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            const GLsizei stride = 8 * sizeof(float);
            glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
            glEnableVertexAttribArray(GLProgram::ATTRIB_COLOR);
            glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                                  mVertices.data());
            glVertexAttribPointer(GLProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                                  mVertices.data() + 2);
            if (mTexture) {
                glEnableVertexAttribArray(GLProgram::ATTRIB_TEX_COORD);
                glVertexAttribPointer(GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                      mVertices.data() + 6);
            } else {
                // An attribute left enabled by an earlier textured flush would keep a pointer to
                // old vertex memory, which the draw could read.
                glDisableVertexAttribArray(GLProgram::ATTRIB_TEX_COORD);
            }
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(mVertices.size() / 8));
            Renderer::getInstance().countDrawCall();
        }
        mVertices.clear();
    }

  private:
    void vertex(const Vec2& p, const Color4F& c, const Vec2& t) {
        const float v[8] = {p.x, p.y, c.r, c.g, c.b, c.a, t.x, t.y};
        mVertices.insert(mVertices.end(), v, v + 8);
    }

    Mat4 mMvp;
    GLuint mTexture = 0;
    std::vector<float> mVertices;
};

Color4F times(const Color4F& a, const Color4F& b) {
    return Color4F(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Points around a (rounded) rectangle, clockwise on screen: each a corner centre and a direction;
// the point at distance rho is centre + rho * direction. Square corners use the diagonal (±1, ±1)
// so that an outline keeps square corners.
struct Outline {
    std::vector<Vec2> centres, directions;
};

Outline outlineOf(const Rect& box, float radius) {
    Outline o;
    // At most half the shorter side, so that neighbouring corners don't overlap: a radius of 30 on
    // a 100 by 20 box becomes 10.
    const float r = std::min(radius, std::min(box.size.width, box.size.height) / 2);
    const float x0 = box.origin.x, y0 = box.origin.y;
    const float x1 = x0 + box.size.width, y1 = y0 + box.size.height;
    const Vec2 centres[4] = {Vec2(x0 + r, y0 + r), Vec2(x1 - r, y0 + r), Vec2(x1 - r, y1 - r),
                             Vec2(x0 + r, y1 - r)};
    const Vec2 squares[4] = {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)};
    // Longer arcs get more pieces, between 3 and 16 per corner: r of 6 gives 3, 30 gives 10 and 90
    // gives 16. 0 marks square corners.
    const int segments = r <= 0 ? 0 : std::max(3, std::min(16, int(r / 3)));
    for (int corner = 0; corner < 4; ++corner) {
        if (segments == 0) {
            o.centres.push_back(centres[corner]);
            o.directions.push_back(squares[corner]);
            continue;
        }
        // Corner 0 is the top left: its arc starts at pi, pointing left, and ends a quarter turn
        // later, pointing up. The next corner starts at the angle where this one stopped, so the
        // order of centres must match.
        const float start = kPi + corner * kPi / 2;
        for (int s = 0; s <= segments; ++s) {
            const float angle = start + (kPi / 2) * float(s) / float(segments);
            o.centres.push_back(centres[corner]);
            o.directions.push_back(Vec2(std::cos(angle), std::sin(angle)));
        }
    }
    return o;
}

// Turns the clip tree into triangles. clip and item call each other down the tree, handing on the
// combined transform and colour; the shape methods put their triangles into the batch in that
// order. node is asked only for texts set by name.
struct Drawer {
    Batch& batch;
    MovieNode& node;

    void clip(Movie& movie, const Affine& parent, const Color4F& colour) {
        for (auto& item : movie.getItems()) {
            if (item && isShown(*item)) this->item(*item, parent, colour);
        }
    }

    void item(MovieItem& item, const Affine& parent, const Color4F& parentColour) {
        const float* p = item.props;
        const Affine m = parent * localTransform(p);
        const Color4F colour = times(parentColour, Color4F(p[MP_RED], p[MP_GREEN], p[MP_BLUE], p[MP_ALPHA]));
        // Colours multiply down the tree, so nothing below a fully transparent item could be seen
        // and the whole branch is left out.
        if (colour.a <= 0) return;
        const MovieChildDef& def = *item.def;
        switch (def.kind) {
            case MovieChildDef::CLIP:
                clip(*item.clip, m, colour);
                break;
            case MovieChildDef::RECT:
                rect(def, m, colour);
                break;
            case MovieChildDef::PICTURE:
                picture(def, m, colour);
                break;
            case MovieChildDef::TEXT:
                text(item, m, colour);
                break;
            case MovieChildDef::BUTTON:
                // A pressed button without "down" parts keeps showing its "up" parts. Parts go
                // through item like children, with the button's transform and colour as their
                // parent's.
                for (auto& part : item.pressed && !item.down.empty() ? item.down : item.up) {
                    if (isShown(*part)) this->item(*part, m, colour);
                }
                break;
        }
    }

    void rect(const MovieChildDef& def, const Affine& m, const Color4F& colour) {
        const Rect box = boxOf(def, def.width, def.height);
        const Outline o = outlineOf(box, def.radius);
        // Must be clamped exactly as in outlineOf, because distances along the directions are
        // measured from corner centres placed with that radius.
        const float r = std::min(def.radius, std::min(box.size.width, box.size.height) / 2);
        const std::size_t n = o.centres.size();
        auto at = [&](std::size_t i, float rho) {
            // The remainder wraps index n back to 0, which closes the ring.
            const Vec2 q = o.centres[i % n] + o.directions[i % n] * rho;
            return m.apply(q.x, q.y);
        };
        if (def.hasFill) {
            const Color4F c = times(colour, def.fill);
            const Vec2 centre =
                m.apply(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
            for (std::size_t i = 0; i < n; ++i) batch.triangle(centre, at(i, r), at(i + 1, r), c);
        }
        if (def.hasStroke && def.lineWidth > 0) {
            const Color4F c = times(colour, def.stroke);
            const float half = def.lineWidth / 2;
            // The line straddles the edge. With r of 10 and a line width of 4 it lies 8 to 12 from
            // the corner centres; with square corners, -2 to 2 along the diagonals. For rounded
            // corners the inner distance stops at 0, below which points would cross the centre.
            const float outer = r + half, inner = r > 0 ? std::max(r - half, 0.0f) : -half;
            for (std::size_t i = 0; i < n; ++i) {
                const Vec2 a0 = at(i, inner), a1 = at(i, outer), b0 = at(i + 1, inner), b1 = at(i + 1, outer);
                batch.triangle(a0, a1, b1, c);
                batch.triangle(a0, b1, b0, c);
            }
        }
    }

    void quad(const Rect& box, const Affine& m, const Color4F& c, GLuint texture) {
        const float x0 = box.origin.x, y0 = box.origin.y;
        const float x1 = x0 + box.size.width, y1 = y0 + box.size.height;
        const Vec2 p00 = m.apply(x0, y0), p10 = m.apply(x1, y0), p01 = m.apply(x0, y1), p11 = m.apply(x1, y1);
        batch.triangle(p00, p10, p11, c, texture, Vec2(0, 0), Vec2(1, 0), Vec2(1, 1));
        batch.triangle(p00, p11, p01, c, texture, Vec2(0, 0), Vec2(1, 1), Vec2(0, 1));
    }

    void picture(const MovieChildDef& def, const Affine& m, const Color4F& colour) {
        Texture2D* texture = TextureCache::getInstance().addImage(def.file);
        if (!texture) return;
        const float w = def.width > 0 ? def.width : float(texture->getPixelsWide());
        const float h = def.height > 0 ? def.height : float(texture->getPixelsHigh());
        quad(boxOf(def, w, h), m, colour, texture->getName());
    }

    void text(MovieItem& item, const Affine& m, const Color4F& colour) {
        const MovieChildDef& def = *item.def;
        // A text set on the node under this name takes precedence over the one in the movie data,
        // even when it is empty.
        const std::string* set = node.findText(def.name);
        const std::string& shown = set ? *set : def.text;
        if (!item.textTexture || shown != item.renderedText) {
            item.renderedText = shown;
            // Dropped before the early returns below, so a text that yields no image doesn't leave
            // the former one on screen.
            item.textTexture.reset();
            // The ink is white; the field's colour tints it when drawn.
            TextStyle style = def.textStyle;
            style.color = Color4B(255, 255, 255, 255);
            TextRenderer& tr = TextRenderer::getInstance();
            const Size measured = tr.measure(shown, style);
            item.textSize = Size(def.width > 0 ? def.width : measured.width,
                                 def.height > 0 ? def.height : measured.height);
            if (shown.empty() || item.textSize.width < 1 || item.textSize.height < 1) return;
            // Images have whole pixels, so 50.3 by 20 is rendered at 51 by 20. The quad below
            // rounds the same way to keep the picture unstretched, while the anchor still works
            // with 50.3.
            const Image image = tr.renderImage(shown, style, int(std::ceil(item.textSize.width)),
                                               int(std::ceil(item.textSize.height)));
            if (image.empty()) return;
            item.textTexture = Texture2D::createWithImage(image);
        }
        if (!item.textTexture) return;
        const Rect box = boxOf(def, item.textSize.width, item.textSize.height);
        quad(Rect(box.origin, Size(std::ceil(item.textSize.width), std::ceil(item.textSize.height))), m,
             times(colour, Color4F(def.textStyle.color)), item.textTexture->getName());
    }
};

// Finds the front-most shown button under a point, walking back to front.
MovieItem* buttonUnder(Movie& movie, const Affine& parent, const Vec2& point) {
    const auto& items = movie.getItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        MovieItem* item = it->get();
        if (!item || !isShown(*item)) continue;
        const Affine m = parent * localTransform(item->props);
        if (item->clip) {
            if (MovieItem* found = buttonUnder(*item->clip, m, point)) return found;
        } else if (item->def->kind == MovieChildDef::BUTTON) {
            Affine inverse;
            if (!m.invert(inverse)) continue;
            // The point is taken into the button's own coordinates, so a rotated or scaled button
            // needs only a plain box test. For a button at x 100 with scale 2, a point at 150
            // becomes (150 - 100) / 2 = 25.
            const Vec2 local = inverse.apply(point.x, point.y);
            if (boxOf(*item->def, item->def->width, item->def->height).containsPoint(local)) return item;
        }
    }
    return nullptr;
}

// The transform from an item's coordinates to the root's, if the item is in the tree.
bool transformOf(Movie& movie, const Affine& parent, const MovieItem* target, Affine& out) {
    // Hidden items are searched too, unlike in buttonUnder. The parts of a button's appearance are
    // not, so a target among them is not found.
    for (auto& item : movie.getItems()) {
        if (!item) continue;
        const Affine m = parent * localTransform(item->props);
        if (item.get() == target) {
            out = m;
            return true;
        }
        if (item->clip && transformOf(*item->clip, m, target, out)) return true;
    }
    return false;
}

}  // namespace

MovieItem* MovieNode::buttonAt(const Vec2& moviePoint) {
    return buttonUnder(*mRoot, Affine(), moviePoint);
}

// Tests one given button, whatever lies in front of it, while buttonAt finds the front-most. A
// button that is no longer in the tree is not hit.
bool MovieNode::hitButton(const MovieItem& button, const Vec2& moviePoint) const {
    Affine m, inverse;
    if (!transformOf(*mRoot, Affine(), &button, m) || !m.invert(inverse)) return false;
    const Vec2 local = inverse.apply(moviePoint.x, moviePoint.y);
    return boxOf(*button.def, button.def->width, button.def->height).containsPoint(local);
}

void MovieNode::draw(Renderer& renderer, const Mat4& transform) {
    // Nothing is drawn yet: the transform is kept in the command, and onDraw takes it from there.
    mCommand.init(mGlobalZOrder, transform);
    renderer.addCommand(&mCommand);
}

void MovieNode::onDraw() {
    const Mat4 mvp = MatrixStacks::get().top(MatrixStackType::PROJECTION) * mCommand.getModelView();
    Batch batch(mvp);
    Drawer drawer{batch, *this};
    // Movie coordinates (y down from the stage's top) into the node's (y up).
    Affine root;
    // With a stage 600 high and no offset, movie y 0 maps to 600 and movie y 600 to 0. Hit testing
    // starts from the identity instead, as its points are already in movie coordinates.
    root.d = -1;
    root.tx = mFitOffset.x;
    root.ty = mData->height + mFitOffset.y;
    const Color4F colour(getDisplayedColor(), getDisplayedOpacity() / 255.0f);
    drawer.clip(*mRoot, root, colour);
}

}  // namespace engine
