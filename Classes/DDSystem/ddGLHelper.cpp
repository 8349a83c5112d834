#include "Classes/DDSystem/ddGLHelper.h"

#include "Classes/DDSystem/ddSystem.h"
#include "engine/core/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

using engine::MatrixStacks;
using engine::MatrixStackType;

DDGLHelper* DDGLHelper::sThis = nullptr;

DDGLHelper* DDGLHelper::getInstance() {
    if (!sThis) {
        sThis = new DDGLHelper();
        sThis->init();
    }
    return sThis;
}

void DDGLHelper::release() {
    delete sThis;
    sThis = nullptr;
}

DDGLHelper::~DDGLHelper() {
    if (mProgram) mProgram->release();
    if (mWhite) engine::GLStateCache::deleteTexture(mWhite);
}

void DDGLHelper::init() {
    engine::log("DDGLHelper::init");
    if (!mProgram) {
        mProgram = engine::GLProgram::createWithFilenames(
            "shader/texure.vsh", "shader/texure.fsh",
            {{engine::GLProgram::ATTRIBUTE_NAME_POSITION, engine::GLProgram::ATTRIB_POSITION},
             {engine::GLProgram::ATTRIBUTE_NAME_TEX_COORD, engine::GLProgram::ATTRIB_TEX_COORD}});
        DD_ABORT_IF(mProgram == nullptr, "shader/texure");
        mProgram->updateUniforms();
        mWVP = mProgram->getUniformLocation("WVP");
        mDiffuse = mProgram->getUniformLocation("diffuse");
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &mWhite);
        engine::GLStateCache::bindTexture2D(mWhite);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    mProgram->use();
    glEnableVertexAttribArray(engine::GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(engine::GLProgram::ATTRIB_TEX_COORD);
    // Everything of the play field lies at z 0; equal depths must pass.
    glDepthFunc(GL_LEQUAL);
    engine::log("DDGLHelper::init fin");
}

void DDGLHelper::beforDraw() {
    engine::GLStateCache::setDepthTest(true);
}
void DDGLHelper::afterDraw() {
    engine::GLStateCache::setDepthTest(false);
}

void DDGLHelper::pushMatrix() {
    MatrixStacks::get().push(MatrixStackType::MODELVIEW);
}
void DDGLHelper::popMatrix() {
    MatrixStacks::get().pop(MatrixStackType::MODELVIEW);
}
void DDGLHelper::translatef(float x, float y, float z) {
    MatrixStacks::get().multiply(MatrixStackType::MODELVIEW, engine::Mat4::translation(x, y, z));
}
void DDGLHelper::scalef(float x, float y, float z) {
    MatrixStacks::get().multiply(MatrixStackType::MODELVIEW, engine::Mat4::scaling(x, y, z));
}
void DDGLHelper::multMatrixf(const float* m) {
    engine::Mat4 mat;
    for (int i = 0; i < 16; ++i) mat.m[i] = m[i];
    MatrixStacks::get().multiply(MatrixStackType::MODELVIEW, mat);
}

void DDGLHelper::createFrustmf(float l, float r, float b, float t, float n, float f, engine::Mat4* out) {
    engine::Mat4& m = *out;
    for (float& v : m.m) v = 0;
    m.m[0] = 2 * n / (r - l);
    m.m[5] = 2 * n / (t - b);
    m.m[8] = (r + l) / (r - l);
    m.m[9] = (t + b) / (t - b);
    m.m[10] = -(f + n) / (f - n);
    m.m[11] = -1;
    m.m[14] = -2 * f * n / (f - n);
}

void DDGLHelper::glFrustumf(float l, float r, float b, float t, float n, float f) {
    engine::Mat4 m;
    createFrustmf(l, r, b, t, n, f, &m);
    mProgram->use();
    glUniformMatrix4fv(mWVP, 1, GL_FALSE, m.m);
}

void DDGLHelper::setWVP(const engine::Mat4& world) {
    const MatrixStacks& stacks = MatrixStacks::get();
    const engine::Mat4 wvp =
        stacks.top(MatrixStackType::PROJECTION) * stacks.top(MatrixStackType::MODELVIEW) * world;
    mProgram->use();
    glUniformMatrix4fv(mWVP, 1, GL_FALSE, wvp.m);
}

void DDGLHelper::setColor(DDColor color) {
    mProgram->use();
    glUniform4f(mDiffuse, color.r() / 255.0f, color.g() / 255.0f, color.b() / 255.0f, color.a() / 255.0f);
}

void DDGLHelper::setColor(const engine::Color4F& color) {
    mProgram->use();
    glUniform4f(mDiffuse, color.r, color.g, color.b, color.a);
}

void DDGLHelper::setPos(const void* xyz) {
    glVertexAttribPointer(engine::GLProgram::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, xyz);
}
void DDGLHelper::setPos2d(const void* xy) {
    glVertexAttribPointer(engine::GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, xy);
}
void DDGLHelper::setUV(const void* uv) {
    glVertexAttribPointer(engine::GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, uv);
}

void DDGLHelper::unbindTexture() {
    engine::GLStateCache::bindTexture2D(mWhite);
}

void DDGLHelper::drawStrip() {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    engine::Renderer::getInstance().countDrawCall();
}

void DDGLHelper::drawRect(float x, float y, float w, float h, DDColor color) {
    static const float kUV[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    const float pos[8] = {x, y, x, y + h, x + w, y, x + w, y + h};
    unbindTexture();
    setWVP(engine::Mat4());
    setColor(color);
    setPos2d(pos);
    setUV(kUV);
    drawStrip();
    unbindTexture();
    setColor(DDColor(0xFFFFFFFFu));
}
