#pragma once
// An OpenGL ES 2 context with no display: EGL on Mesa's software device (or a hardware device
// when asked and one is present), rendering into an offscreen framebuffer of a chosen size. All contexts of a process share their programs and
// textures; the engine's cached ones are released with the last context.
#include <memory>

#include "engine/render/GL.h"
#include "engine/render/Image.h"

namespace engine {
namespace headless {

class HeadlessGL {
  public:
    enum class Device {
        SOFTWARE,         // Mesa's software device: the same pixels on every machine
        PREFER_HARDWARE,  // a GPU's device when one is present, else the software one
    };
    // nullptr (and a log line saying why) when no EGL device or GLES2 context can be had.
    static std::unique_ptr<HeadlessGL> create(int width, int height, Device device = Device::SOFTWARE);
    ~HeadlessGL();

    // Binds the context and its framebuffer; call at the start of every frame.
    void makeCurrent();
    // Makes the context current again, its bindings as they were, after other code in the
    // process (a toolkit compositing with GL of its own) made another one current.
    void rebind() { bindContext(); }
    void resize(int width, int height);
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    GLuint framebuffer() const { return mFramebuffer; }
    // The framebuffer's pixels, first row at the top.
    Image readPixels();

  private:
    HeadlessGL() = default;
    // Makes this context current; the state cache is reset when another one was.
    void bindContext();
    struct Egl;
    std::unique_ptr<Egl> mEgl;
    GLuint mFramebuffer = 0, mColor = 0, mDepth = 0;
    int mWidth = 0, mHeight = 0;
};

}  // namespace headless
}  // namespace engine
