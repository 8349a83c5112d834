/*
 * Provides containers the size of the design area and a rectangle filled with one colour.
 * LayerColor draws in two steps: draw stores the corners, colours and transform in members and
 * queues mCommand, and onDraw issues the GL calls when the renderer runs that command. The queue
 * gets a pointer to a member, so the layer has to stay alive until the frame is rendered.
 */
#include "engine/scene/Layer.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/QuadColors.h"

namespace engine {

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    // The position then names the bottom-left corner, while rotation and scaling still turn about
    // the middle set below.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Read once: a design resolution set later does not resize existing layers.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create() {
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size& win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return autoreleasedOrNull(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init() {
    const Size& win = Director::getInstance()->getWinSize();
    // Fully transparent, so nothing shows until an opacity is set.
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Replaces the design size that Layer::init has just set, so it has to come after it.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    mCommand.func = [this] { onDraw(); };
    return true;
}

void LayerColor::draw(Renderer& renderer, const Mat4& transform) {
    const float w = mContentSize.width, h = mContentSize.height;
    const float quad[8] = {0, 0, w, 0, 0, h, w, h};  // a triangle strip
    std::copy(quad, quad + 8, mVertices);
    // Uses the displayed values, which include what cascades from the parent; an opacity of 51
    // becomes an alpha of 0.2.
    Color4F c(mDisplayedColor, mDisplayedOpacity / 255.0f);
    fillQuadColors(mColors, c);
    mCommand.init(mGlobalZOrder, transform);
    renderer.addCommand(&mCommand);
}

void LayerColor::onDraw() {
    GLProgram* program = GLProgram::builtinColor();
    if (!program) return;
    program->use();
    // onDraw runs after the tree has been visited, so the transform comes from the command, where
    // draw stored it.
    program->setUniformMVP(MatrixStacks::get().top(MatrixStackType::PROJECTION) * mCommand.getModelView());
    GLStateCache::setBlending(true);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Client-side arrays: game code may have left a buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_COLOR);
    // This drawing supplies no texture coordinates, and an array left enabled would be read
    // through an old pointer.
    glDisableVertexAttribArray(GLProgram::ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, mVertices);
    glVertexAttribPointer(GLProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, mColors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Renderer::getInstance().countDrawCall();
}

}  // namespace engine
