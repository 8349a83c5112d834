/*
 * Splits drawing of a textured quad into two steps. A draw call fills the position and colour
 * arrays and queues the node's command, and the command's callback later issues the GL calls from
 * those same arrays. The arrays and the command are members because they must still hold their
 * values when the callback runs.
 */
#include "PictureNode.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"

using namespace engine;

namespace demo {

PictureNode* PictureNode::create(Texture2D* texture) {
    return createAutoreleased<PictureNode>(texture);
}

bool PictureNode::init(Texture2D* texture) {
    if (!texture || !Node::init()) return false;
    mTexture = texture;
    setContentSize(
        Size(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh())));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Texture rows start at the picture's top, which is the quad's top (y up).
    const float texCoords[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    std::copy(texCoords, texCoords + 8, mTexCoords);
    // The callback captures a plain this, so the node must still be alive when a queued command
    // runs.
    mCommand.func = [this] { onDraw(); };
    return true;
}

void PictureNode::draw(Renderer& renderer, const Mat4& transform) {
    const float w = mContentSize.width, h = mContentSize.height;
    // Triangle strip order, matching mTexCoords: a 64x64 texture gives (0,0), (64,0), (0,64),
    // (64,64), and the first corner takes texture coordinate (0,1).
    const float quad[8] = {0, 0, w, 0, 0, h, w, h};
    std::copy(quad, quad + 8, mVertices);
    Color4F c(mDisplayedColor, mDisplayedOpacity / 255.0f);
    for (int i = 0; i < 4; ++i) {
        mColors[i * 4 + 0] = c.r;
        mColors[i * 4 + 1] = c.g;
        mColors[i * 4 + 2] = c.b;
        mColors[i * 4 + 3] = c.a;
    }
    mCommand.init(mGlobalZOrder, transform);
    renderer.addCommand(&mCommand);
}

void PictureNode::onDraw() {
    GLProgram* program = GLProgram::builtinTextured();
    if (!program) return;
    program->use();
    program->setUniformMVP(MatrixStacks::get().top(MatrixStackType::PROJECTION) * mCommand.getModelView());
    GLStateCache::setBlending(true);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateCache::bindTexture2D(mTexture->getName());
    // With no buffer bound, the pointers below are read as client memory addresses; otherwise they
    // would count as offsets into the bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, mVertices);
    glVertexAttribPointer(GLProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, mColors);
    glVertexAttribPointer(GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, mTexCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Renderer::getInstance().countDrawCall();
}

}  // namespace demo
