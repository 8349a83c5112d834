/*
 * Draws textured quads, strips and fans in one of two ways: at once through mProgram with arrays
 * in client memory, or queued in mBatch and sent by flush() in one indexed draw. The queue holds
 * quads of a single texture and transform, and queueFor sends it when either changes. The direct
 * setters flush before they touch GL, and the state cache calls the same flush through a callback,
 * which keeps the drawing order. A frame runs from beforDraw to afterDraw, which sends what is
 * left.
 */
#include "Classes/DDSystem/ddGLHelper.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Classes/DDSystem/ddSystem.h"
#include "engine/core/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/StreamBuffer.h"

using engine::MatrixStacks;
using engine::MatrixStackType;

DDGLHelper* DDGLHelper::sThis = nullptr;

// The first call needs a current GL context, because init() builds shaders, a texture and buffers.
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
    // Queued quads die with the helper; its context may be going too.
    mBatchCount = 0;
    // Unhooked before the releases below, so that no cache change made during or after them
    // reaches a helper that is being deleted.
    engine::GLStateCache::setBeforeChange(nullptr);
    if (mProgram) mProgram->release();
    if (mBatchProgram) mBatchProgram->release();
    if (mWhite) engine::GLStateCache::deleteTexture(mWhite);
    delete mVertexRing;
    if (mIndexBuffer) glDeleteBuffers(1, &mIndexBuffer);
    delete[] mBatch;
}

void DDGLHelper::flushBeforeStateChange() {
    if (sThis) sThis->flush();
}

void DDGLHelper::init() {
    engine::log("DDGLHelper::init");
    // The GL objects are made once. A repeated init() only selects the program again and sets the
    // attribute arrays and the depth function.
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
        // The default minifying filter needs mipmaps; with level 0 alone the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        // The batch's own program: the same transform, the colour from each vertex.
        mBatchProgram = engine::GLProgram::createWithFilenames(
            "shader/texure_batch.vsh", "shader/texure_batch.fsh",
            {{engine::GLProgram::ATTRIBUTE_NAME_POSITION, engine::GLProgram::ATTRIB_POSITION},
             {engine::GLProgram::ATTRIBUTE_NAME_COLOR, engine::GLProgram::ATTRIB_COLOR},
             {engine::GLProgram::ATTRIBUTE_NAME_TEX_COORD, engine::GLProgram::ATTRIB_TEX_COORD}});
        DD_ABORT_IF(mBatchProgram == nullptr, "shader/texure_batch");
        mBatchProgram->updateUniforms();
        mBatchWVPLocation = mBatchProgram->getUniformLocation("WVP");
        mBatch = new BatchVertex[kBatchQuads * 4];
        std::vector<GLushort> indices(kBatchQuads * 6);
        for (int q = 0; q < kBatchQuads; ++q) {
            // The strip's two triangles, as a strip orders them.
            const GLushort v = GLushort(q * 4);
            // Quad 1 starts at vertex 4 and gives 4, 5, 6 and 6, 5, 7. The second triangle swaps
            // its first two vertices so that both wind the same way. The highest index is 1024 * 4
            // - 1 = 4095, which fits GLushort.
            const GLushort quad[6] = {v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 2), GLushort(v + 1),
                                      GLushort(v + 3)};
            std::copy(quad, quad + 6, indices.begin() + q * 6);
        }
        glGenBuffers(1, &mIndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Room for eight full batches: a vertex is nine floats, so a quad takes 144 bytes.
        mVertexRing = new engine::StreamBuffer(std::size_t(kRingQuads) * 4 * sizeof(BatchVertex));
        // Hooked up last, once the batch, the index buffer and the ring that flush() uses exist.
        engine::GLStateCache::setBeforeChange(flushBeforeStateChange);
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
    // Sent before endFrame so that the last quads are written to the ring within this frame, and
    // while the depth test is still on.
    flush();
    if (mVertexRing) mVertexRing->endFrame();
    engine::GLStateCache::setDepthTest(false);
}

// The matrix calls need no flush: queued quads carry the transform they were queued under, and
// queueFor compares it with the current one. A push and pop that end on an equal matrix therefore
// do not split the batch.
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

// Fills a perspective matrix in column order, as glUniformMatrix4fv takes it. l and r, b and t,
// and n and f must differ, since their differences are divisors. With n 1 and f 3, m[10] is -2 and
// m[14] is -3: z -1 gives -1 / 1 = -1 and z -3 gives 3 / 3 = 1, the two ends of the depth range.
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

// The matrix stacks are left alone, so this transform lasts only until the next setWVP, and
// batched quads do not use it.
void DDGLHelper::glFrustumf(float l, float r, float b, float t, float n, float f) {
    flush();
    engine::Mat4 m;
    createFrustmf(l, r, b, t, n, f, &m);
    mProgram->use();
    glUniformMatrix4fv(mWVP, 1, GL_FALSE, m.m);
}

// A vertex goes through world first, then model-view, then projection. The program is selected
// before the upload because glUniform calls write to the program in use.
void DDGLHelper::setWVP(const engine::Mat4& world) {
    flush();
    const MatrixStacks& stacks = MatrixStacks::get();
    const engine::Mat4 wvp =
        stacks.top(MatrixStackType::PROJECTION) * stacks.top(MatrixStackType::MODELVIEW) * world;
    mProgram->use();
    glUniformMatrix4fv(mWVP, 1, GL_FALSE, wvp.m);
}

void DDGLHelper::setColor(DDColor color) {
    flush();
    mProgram->use();
    glUniform4f(mDiffuse, color.r() / 255.0f, color.g() / 255.0f, color.b() / 255.0f, color.a() / 255.0f);
}

void DDGLHelper::setColor(const engine::Color4F& color) {
    flush();
    mProgram->use();
    glUniform4f(mDiffuse, color.r, color.g, color.b, color.a);
}

// GL keeps only the pointer and reads the array at the draw call, so the array must live until
// then. flush() points the same attributes into the ring, so no quad may be queued between these
// setters and drawStrip().
void DDGLHelper::setPos(const void* xyz) {
    flush();
    glVertexAttribPointer(engine::GLProgram::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, xyz);
}
void DDGLHelper::setPos2d(const void* xy) {
    flush();
    glVertexAttribPointer(engine::GLProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, xy);
}
void DDGLHelper::setUV(const void* uv) {
    flush();
    glVertexAttribPointer(engine::GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, uv);
}

void DDGLHelper::unbindTexture() {
    engine::GLStateCache::bindTexture2D(mWhite);
}

void DDGLHelper::drawStrip() {
    flush();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    engine::Renderer::getInstance().countDrawCall();
}

// The corners follow strip order, like kUV. The white texture and white colour set at the end keep
// the rectangle's colour from tinting later direct drawing.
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

void DDGLHelper::setBatching(bool on) {
    // Empties the queue under the old mode, so quads already queued come before anything drawn in
    // the new one.
    flush();
    mBatching = on;
}

void DDGLHelper::drawQuadNow(GLuint texture, const float* pos, const float* uv, const engine::Color4F& color) {
    engine::GLStateCache::bindTexture2D(texture);
    setPos(pos);
    setUV(uv);
    setWVP(engine::Mat4());
    setColor(color);
    drawStrip();
}

namespace {
engine::Color4F color4F(DDColor c) {
    return engine::Color4F(c.r() / 255.0f, c.g() / 255.0f, c.b() / 255.0f, c.a() / 255.0f);
}
}  // namespace

void DDGLHelper::drawQuad(GLuint texture, const float* pos, const float* uv, DDColor color) {
    drawQuad(texture, pos, uv, color4F(color));
}

void DDGLHelper::queueFor(GLuint texture) {
    const MatrixStacks& stacks = MatrixStacks::get();
    const engine::Mat4 wvp = stacks.top(MatrixStackType::PROJECTION) * stacks.top(MatrixStackType::MODELVIEW);
    // Sent before the two members below are overwritten, because flush() draws with them. Textures
    // in the order A, A, B, A make three batches.
    if (mBatchCount > 0 && (texture != mBatchTexture || !(wvp == mBatchWVP))) flush();
    mBatchTexture = texture;
    mBatchWVP = wvp;
}

DDGLHelper::BatchVertex* DDGLHelper::nextQuad() {
    // A full queue goes out under the texture and transform it was queued for, which stay.
    if (mBatchCount == kBatchQuads) flush();
    // The quad is counted before it is filled, so the caller must write all four vertices before
    // anything can flush. With 3 quads queued this returns vertex 12 and leaves the count at 4.
    return mBatch + 4 * mBatchCount++;
}

void DDGLHelper::drawQuad(GLuint texture, const float* pos, const float* uv, const engine::Color4F& color) {
    if (!mBatching) {
        drawQuadNow(texture, pos, uv, color);
        return;
    }
    queueFor(texture);
    BatchVertex* v = nextQuad();
    for (int i = 0; i < 4; ++i)
        v[i] = {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], uv[i * 2], uv[i * 2 + 1], color.r, color.g, color.b, color.a};
}

void DDGLHelper::drawTriangles(GLenum mode, GLuint texture, const float* pos, int dims, const float* uv, int count,
                               DDColor color) {
    if (count < 3) return;
    if (!mBatching) {
        engine::GLStateCache::bindTexture2D(texture);
        if (dims == 2) setPos2d(pos);
        else setPos(pos);
        setUV(uv);
        setWVP(engine::Mat4());
        setColor(color);
        glDrawArrays(mode, 0, count);
        engine::Renderer::getInstance().countDrawCall();
        return;
    }
    const engine::Color4F c = color4F(color);
    // Once before the loop is enough: texture and transform stay the same for the whole shape,
    // even if nextQuad() sends a full queue halfway.
    queueFor(texture);
    const bool strip = mode == GL_TRIANGLE_STRIP;
    // A strip of 5 vertices gives (5 - 1) / 2 = 2 quads, 0 1 2 3 and 2 3 4 4. A fan of 5 gives 3,
    // one for each triangle.
    const int quads = strip ? (count - 1) / 2 : count - 2;
    for (int q = 0; q < quads; ++q) {
        // A strip's quad q is its vertices 2q to 2q + 3 (the last one repeated where the count is
        // odd); a fan's is its centre and the vertices q + 1, q + 2 and q + 2 again.
        const int fan[4] = {0, q + 1, q + 2, q + 2};
        BatchVertex* v = nextQuad();
        for (int k = 0; k < 4; ++k) {
            const int i = strip ? std::min(2 * q + k, count - 1) : fan[k];
            // The step between vertices is dims floats, and p[2] is read only when there are
            // three; in a flat array it would belong to the next vertex.
            const float* p = pos + i * dims;
            v[k] = {p[0], p[1], dims == 3 ? p[2] : 0.0f, uv[i * 2], uv[i * 2 + 1], c.r, c.g, c.b, c.a};
        }
    }
}

void DDGLHelper::drawTriangleStrip(GLuint texture, const float* pos, const float* uv, int count, DDColor color) {
    drawTriangles(GL_TRIANGLE_STRIP, texture, pos, 3, uv, count, color);
}

void DDGLHelper::drawTriangleFan(GLuint texture, const float* pos, const float* uv, int count, DDColor color) {
    drawTriangles(GL_TRIANGLE_FAN, texture, pos, 2, uv, count, color);
}

// Batched, the corners are moved on the CPU, so pictures with different world matrices can share
// one draw call. Unbatched, world goes into the uniform instead.
void DDGLHelper::drawQuad(GLuint texture, const engine::Mat4& world, const float* uv, const engine::Color4F& color) {
    static const float kUnit[12] = {-0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0};
    if (!mBatching) {
        engine::GLStateCache::bindTexture2D(texture);
        setPos(kUnit);
        setUV(uv);
        setWVP(world);
        setColor(color);
        drawStrip();
        return;
    }
    const float* m = world.m;
    float pos[12];
    for (int i = 0; i < 4; ++i) {
        const float x = kUnit[i * 3], y = kUnit[i * 3 + 1];
        // The unit quad has z 0, so the third column is left out, and no w is computed, so world
        // must be affine. With scale 20 x 40 and translation (100, 50), the left top corner
        // becomes (90, 30).
        pos[i * 3] = m[0] * x + m[4] * y + m[12];
        pos[i * 3 + 1] = m[1] * x + m[5] * y + m[13];
        pos[i * 3 + 2] = m[2] * x + m[6] * y + m[14];
    }
    drawQuad(texture, pos, uv, color);
}

void DDGLHelper::flush() {
    if (mBatchCount == 0) return;
    // Emptied first: the state changes below call back into flush().
    const int n = mBatchCount;
    mBatchCount = 0;
    // The attribute pointers below are offsets into the ring's buffer, so this relies on write()
    // leaving that buffer bound to GL_ARRAY_BUFFER.
    const std::size_t offset = mVertexRing->write(mBatch, std::size_t(n) * 4 * sizeof(BatchVertex));
    // The queued quads never touched the cache's bindings: what the one-by-one drawing bound
    // around them is bound again afterwards.
    const GLuint boundProgram = engine::GLStateCache::currentProgram();
    // Both names are read before the batch program and texture replace them in the cache.
    const GLuint boundTexture = engine::GLStateCache::currentTexture2D();
    mBatchProgram->use();
    glUniformMatrix4fv(mBatchWVPLocation, 1, GL_FALSE, mBatchWVP.m);
    engine::GLStateCache::bindTexture2D(mBatchTexture);
    const auto at = [offset](std::size_t member) { return reinterpret_cast<const void*>(offset + member); };
    const GLsizei stride = sizeof(BatchVertex);
    glVertexAttribPointer(engine::GLProgram::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, x)));
    glVertexAttribPointer(engine::GLProgram::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, u)));
    glVertexAttribPointer(engine::GLProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, r)));
    glEnableVertexAttribArray(engine::GLProgram::ATTRIB_COLOR);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    // Indices start at 0 for every batch because the attribute pointers already include the ring
    // offset, so one fixed index buffer serves any region.
    glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
    engine::Renderer::getInstance().countDrawCall();
    // Back to what the one-by-one drawing expects: arrays from client memory.
    glDisableVertexAttribArray(engine::GLProgram::ATTRIB_COLOR);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // When the cache does not know which program was in use, mProgram is selected, the one the
    // direct drawing works with.
    engine::GLStateCache::useProgram(boundProgram == engine::GLStateCache::kUnknownName ? mProgram->getProgram()
                                                                                        : boundProgram);
    engine::GLStateCache::bindTexture2D(boundTexture);
}
