/*
 * Draws a rectangle of a texture as a tinted quad. Changes of texture, rectangle or flip rebuild
 * the positions and texture coordinates at once in updateQuad(), while the tint is worked out in
 * draw(), which queues mCommand. The GL calls follow in onDraw(), reached through the command's
 * func. The command and the vertex arrays are members, so the sprite has to outlive the queued
 * command.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/QuadColors.h"

namespace engine {

const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

namespace {

// Without a texture the rectangle is empty, which draw() skips.
Rect wholeTexture(const Texture2D* texture) {
    return texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
}

}  // namespace

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    return autoreleasedOrNull(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWithTexture(texture, wholeTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto* sprite = new Sprite();
    return autoreleasedOrNull(sprite, sprite->initWithTexture(texture, rect));
}

Sprite::~Sprite() {
    if (mTexture) mTexture->release();
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect());
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    mCommand.func = [this] { onDraw(); };
    // Retaining before releasing matters when the same texture is passed again: the other order
    // could drop its last reference.
    if (texture) texture->retain();
    if (mTexture) mTexture->release();
    mTexture = texture;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == mTexture) return;
    if (texture) texture->retain();
    if (mTexture) mTexture->release();
    mTexture = texture;
    // The rectangle goes back to the whole picture, so a caller who wants only a part must set it
    // after the texture. Flips are kept.
    setTextureRect(wholeTexture(texture));
}

void Sprite::setTextureRect(const Rect& rect) {
    mRect = rect;
    // The content size follows the rectangle, so the anchor offset and bounding box change with
    // it.
    setContentSize(rect.size);
    updateQuad();
}

void Sprite::setFlippedX(bool flipped) {
    mFlippedX = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    mFlippedY = flipped;
    updateQuad();
}

void Sprite::updateQuad() {
    const float w = mRect.size.width, h = mRect.size.height;
    // Corners run bottom-left, bottom-right, top-left, top-right, the order a triangle strip needs
    // to fill the quad; the texture coordinates below must use the same order.
    const float vertices[8] = {0, 0, w, 0, 0, h, w, h};
    std::copy(vertices, vertices + 8, mVertices);
    if (!mTexture) return;
    // Pixel positions become fractions of the texture: x 32 with width 64 in a texture 256 wide
    // gives left 0.125 and right 0.375. A flip swaps the two and leaves the vertices alone.
    const float tw = float(mTexture->getPixelsWide()), th = float(mTexture->getPixelsHigh());
    // Texture rows start at the top of the picture, so the top edge has the smaller v.
    float left = mRect.getMinX() / tw, right = mRect.getMaxX() / tw;
    float top = mRect.getMinY() / th, bottom = mRect.getMaxY() / th;
    if (mFlippedX) std::swap(left, right);
    if (mFlippedY) std::swap(top, bottom);
    const float coords[8] = {left, bottom, right, bottom, left, top, right, top};
    std::copy(coords, coords + 8, mTexCoords);
}

void Sprite::draw(Renderer& renderer, const Mat4& transform) {
    if (!mTexture || mRect.size.width <= 0 || mRect.size.height <= 0) return;
    Color4F c(mDisplayedColor, mDisplayedOpacity / 255.0f);
    // Premultiplied textures need the tint premultiplied too, or fading brightens them.
    if (mBlend.src == GL_ONE) {
        // At opacity 128 alpha is about 0.5, so a full red of 1 also drops to about 0.5. The other
        // blend modes multiply by source alpha while blending and need the plain colour.
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
    }
    fillQuadColors(mColors, c);
    mCommand.init(mGlobalZOrder, transform);
    renderer.addCommand(&mCommand);
}

void Sprite::onDraw() {
    GLProgram* program = GLProgram::builtinTextured();
    if (!program || !mTexture) return;
    program->use();
    program->updateUniforms();
    // The model-view is the one stored when draw() queued the command, but the projection is read
    // now, so the stack must hold the right one when the command runs.
    program->setUniformMVP(MatrixStacks::get().top(MatrixStackType::PROJECTION) * mCommand.getModelView());
    GLStateCache::bindTexture2D(mTexture->getName());
    GLStateCache::setBlending(true);
    GLStateCache::blendFunc(mBlend.src, mBlend.dst);
    // With a buffer still bound, GL would read the array pointers below as offsets into that
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);  // client-side arrays
    glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, mVertices);
    glVertexAttribPointer(GLProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, mColors);
    glVertexAttribPointer(GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, mTexCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Renderer::getInstance().countDrawCall();
}

}  // namespace engine
