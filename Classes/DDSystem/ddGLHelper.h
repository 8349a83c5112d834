#pragma once
// The play screen's immediate-mode GL layer: one program from "shader/texure.vsh" and
// "shader/texure.fsh" whose uniforms are "WVP" (the whole transform) and "diffuse" (the colour
// the texture is multiplied by), quads as four-vertex triangle strips, and the engine's matrix
// stacks for transforms.
#include "Classes/DDSystem/ddColor.h"
#include "engine/core/Math.h"
#include "engine/render/GL.h"

namespace engine {
class GLProgram;
}

class DDGLHelper {
  public:
    // Created and initialised on first use; release() deletes it (the next call makes a new one).
    static DDGLHelper* getInstance();
    static void release();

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

    engine::GLProgram* program() const { return mProgram; }
    GLint wvpLocation() const { return mWVP; }
    GLint diffuseLocation() const { return mDiffuse; }

  private:
    DDGLHelper() = default;
    ~DDGLHelper();
    engine::GLProgram* mProgram = nullptr;
    GLint mWVP = -1;
    GLint mDiffuse = -1;
    GLuint mWhite = 0;

    static DDGLHelper* sThis;
};
