#pragma once
// The play screen's immediate-mode GL layer: one program from "shader/texure.vsh" and
// "shader/texure.fsh" whose uniforms are "WVP" (the whole transform) and "diffuse" (the colour
// the texture is multiplied by), quads as four-vertex triangle strips, and the engine's matrix
// stacks for transforms. The pictures, strips and fans of the play field go through a batch of
// quads in a vertex buffer (drawQuad and the two after it).
#include "Classes/DDSystem/ddColor.h"
#include "engine/core/Math.h"
#include "engine/render/GL.h"

namespace engine {
class GLProgram;
class StreamBuffer;
}

class DDGLHelper {
  public:
    // Created and initialised on first use; release() deletes it (the next call makes a new one).
    static DDGLHelper* getInstance();
    static void release();
    // The instance if there is one (never creates it).
    static DDGLHelper* current() { return sThis; }

    void init();
    // Depth test on / off around the game frame.
    void beforDraw();
    void afterDraw();

    void pushMatrix();
    void popMatrix();
    void translatef(float x, float y, float z);
    void scalef(float x, float y, float z);
    void multMatrixf(const float* m);

    static void createFrustmf(float l, float r, float b, float t, float n, float f, engine::Mat4* out);
    // Uploads the frustum straight into "WVP".
    void glFrustumf(float l, float r, float b, float t, float n, float f);

    // "WVP" := projection x model-view x world.
    void setWVP(const engine::Mat4& world);
    void setColor(DDColor color);
    void setColor(const engine::Color4F& color);
    void setUseColor(bool) {}

    void setPos(const void* xyz);
    void setPos2d(const void* xy);
    void setUV(const void* uv);

    // Binds the 1 x 1 white texture: GLES2 samples an unbound unit as black, so this is how
    // "no texture" shows plain "diffuse".
    void unbindTexture();
    void drawRect(float x, float y, float w, float h, DDColor color);
    // One four-vertex strip from the attribute arrays set last (counted for the frame figures).
    void drawStrip();

    // Draws one picture: a quad of the texture with corners pos (x, y, z each, strip order:
    // left top, left bottom, right top, right bottom, under the current transform), texture
    // coordinates uv (in the same order) and the colour. Consecutive quads of one texture under
    // one transform are queued and go out together, from a vertex buffer, in one draw call; any
    // other drawing or state change through this helper or the GL state cache, and the end of
    // each card or render command, sends them first, so everything keeps its order. The texture
    // bindings of the GL state cache stay as they were.
    void drawQuad(GLuint texture, const float* pos, const float* uv, const engine::Color4F& color);
    void drawQuad(GLuint texture, const float* pos, const float* uv, DDColor color);
    // The same with the unit quad (corners +-0.5) moved by world on the CPU.
    void drawQuad(GLuint texture, const engine::Mat4& world, const float* uv, const engine::Color4F& color);
    // A triangle strip of count vertices (pos x, y, z each; uv) of one texture in one colour,
    // queued as quads: vertices 2k to 2k + 3 make quad k, whose two triangles are the strip's
    // own, vertex for vertex (an odd last vertex closes a quad whose second triangle is empty).
    void drawTriangleStrip(GLuint texture, const float* pos, const float* uv, int count, DDColor color);
    // A triangle fan of count vertices (pos x, y each, at z 0; uv), each of its triangles queued
    // as a quad whose second triangle is empty, so each keeps the fan's own vertex order.
    void drawTriangleFan(GLuint texture, const float* pos, const float* uv, int count, DDColor color);
    // Sends the queued quads.
    void flush();
    // Off: every quad is drawn at once through the program's own uniforms, one draw call each
    // (the reference the batched pictures are compared with).
    void setBatching(bool on);

    engine::GLProgram* program() const { return mProgram; }
    GLint wvpLocation() const { return mWVP; }
    GLint diffuseLocation() const { return mDiffuse; }

  private:
    DDGLHelper() = default;
    ~DDGLHelper();
    static void flushBeforeStateChange();
    void drawQuadNow(GLuint texture, const float* pos, const float* uv, const engine::Color4F& color);
    // A strip or fan (pos of dims coordinates, 2 or 3, a vertex), queued as quads, or with batching
    // off drawn at once from client memory.
    void drawTriangles(GLenum mode, GLuint texture, const float* pos, int dims, const float* uv, int count,
                       DDColor color);
    engine::GLProgram* mProgram = nullptr;
    GLint mWVP = -1;
    GLint mDiffuse = -1;
    GLuint mWhite = 0;

    // The quad batch: vertices waiting in client memory, written into a ring of vertex buffer
    // when sent (so a draw never waits for the rasteriser to finish with a region), and a fixed
    // index buffer of two triangles a quad.
    struct BatchVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    // Sends the queue first unless it holds quads of this texture under the current transform.
    void queueFor(GLuint texture);
    // The four vertices of the next quad in the queue (sent first when full).
    BatchVertex* nextQuad();
    static constexpr int kBatchQuads = 1024;
    static constexpr int kRingQuads = 8 * kBatchQuads;
    engine::GLProgram* mBatchProgram = nullptr;
    GLint mBatchWVPLocation = -1;
    BatchVertex* mBatch = nullptr;
    int mBatchCount = 0;
    GLuint mBatchTexture = 0;
    engine::Mat4 mBatchWVP;
    engine::StreamBuffer* mVertexRing = nullptr;
    GLuint mIndexBuffer = 0;
    bool mBatching = true;

    static DDGLHelper* sThis;
};
