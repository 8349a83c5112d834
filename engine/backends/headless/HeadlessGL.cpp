/*
 * Opens an EGL context on a device display, renders into a framebuffer object it owns, and reads
 * the result back as an image. Creation picks a device and a config, makes a context that shares
 * objects with the live ones, and leaves the framebuffer to the resize step. File-level state ties
 * the instances together: the list of live contexts, the one new contexts share with, and the one
 * the state cache describes. Later binds go through one function that resets the cache on a
 * switch. Reading pixels does not bind the context, so it must already be current.
 */
#include "engine/backends/headless/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace headless {

// Declared only by name in the header, which therefore needs no EGL types. The context and surface
// start at EGL's "none" values, which the destructor tests, so a half-built object releases only
// what it obtained.
struct HeadlessGL::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;  // a 1x1 pbuffer only when surfaceless is missing
};

namespace {

// Matches whole space-separated words, because one extension name can be the start of another:
// "EGL_EXT_device_drm" is found inside "EGL_EXT_device_drm_render_node", but the character after
// it is '_', so the search goes on. A null list, which EGL returns when a query fails, has no
// extensions. The name must not be empty, as the scan advances by its length.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// The display of Mesa's software device, or of a GPU's device (one with a DRM node) when asked and
// present. The default surfaceless display is shared with anything else in the process (a web
// view terminates it), so the device platform is used instead.
EGLDisplay openDeviceDisplay(bool preferHardware) {
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExts, "EGL_EXT_platform_device")) {
        log("HeadlessGL: EGL_EXT_platform_device is not available");
        return EGL_NO_DISPLAY;
    }
    // These are extension functions, which the EGL library need not export, so they are looked up
    // at run time.
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto queryDeviceString =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!queryDevices || !queryDeviceString || !getPlatformDisplay) {
        log("HeadlessGL: EGL device functions are missing");
        return EGL_NO_DISPLAY;
    }
    EGLint count = 0;
    if (!queryDevices(0, nullptr, &count) || count <= 0) {
        log("HeadlessGL: no EGL device");
        return EGL_NO_DISPLAY;
    }
    std::vector<EGLDeviceEXT> devices(count);
    queryDevices(count, devices.data(), &count);
    // Pass 0 accepts only hardware devices and pass 1 only software ones. Without the preference
    // the loop starts at 1, so a GPU is never picked by accident.
    for (int pass = preferHardware ? 0 : 1; pass < 2; ++pass) {
        for (EGLint i = 0; i < count; ++i) {
            const char* exts = queryDeviceString(devices[i], EGL_EXTENSIONS);
            const bool software = hasExtension(exts, "EGL_MESA_device_software");
            // A device that reports both extensions counts as software, so the two passes never
            // accept the same device.
            const bool hardware = !software && hasExtension(exts, "EGL_EXT_device_drm");
            if (pass == 0 ? !hardware : !software) continue;
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
            if (display == EGL_NO_DISPLAY) continue;
            // A GPU device that cannot be initialised (no access to its node) gives way to software.
            if (pass == 0 && !eglInitialize(display, nullptr, nullptr)) continue;
            return display;
        }
    }
    log("HeadlessGL: no EGL device with EGL_MESA_device_software among %d", int(count));
    return EGL_NO_DISPLAY;
}

// Every live context of the process shares one object space, so the engine's cached programs
// and textures are valid in all of them.
std::vector<const HeadlessGL*> gLive;
EGLContext gShareWith = EGL_NO_CONTEXT;
// The context the state cache describes; another one made current makes the cache stale.
const HeadlessGL* gCurrent = nullptr;

}  // namespace

// Each early return destroys the partly built object, and its destructor frees the context and
// surface made so far.
std::unique_ptr<HeadlessGL> HeadlessGL::create(int width, int height, Device device) {
    if (width <= 0 || height <= 0) {
        log("HeadlessGL: invalid size %dx%d", width, height);
        return nullptr;
    }
    std::unique_ptr<HeadlessGL> gl(new HeadlessGL());
    gl->mEgl = std::make_unique<Egl>();
    Egl& egl = *gl->mEgl;

    egl.display = openDeviceDisplay(device == Device::PREFER_HARDWARE);
    if (egl.display == EGL_NO_DISPLAY) return nullptr;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(egl.display, &major, &minor)) {
        log("HeadlessGL: eglInitialize failed (0x%x)", eglGetError());
        egl.display = EGL_NO_DISPLAY;
        return nullptr;
    }
    const bool surfaceless =
        hasExtension(eglQueryString(egl.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("HeadlessGL: eglBindAPI failed (0x%x)", eglGetError());
        return nullptr;
    }

    // With surfaceless contexts the surface mask is 0, which matches any config; leaving the
    // attribute out would mean EGL's default, window support. Depth and stencil are not requested
    // because the framebuffer brings its own renderbuffer for them.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    surfaceless ? 0 : EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(egl.display, configAttribs, &config, 1, &configs) || configs < 1) {
        log("HeadlessGL: no GLES2 config (0x%x)", eglGetError());
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    egl.context =
        eglCreateContext(egl.display, config, gLive.empty() ? EGL_NO_CONTEXT : gShareWith, contextAttribs);
    if (egl.context == EGL_NO_CONTEXT) {
        log("HeadlessGL: eglCreateContext failed (0x%x)", eglGetError());
        return nullptr;
    }
    if (!surfaceless) {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        egl.surface = eglCreatePbufferSurface(egl.display, config, pbufferAttribs);
        if (egl.surface == EGL_NO_SURFACE) {
            log("HeadlessGL: eglCreatePbufferSurface failed (0x%x)", eglGetError());
            return nullptr;
        }
    }
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) {
        log("HeadlessGL: eglMakeCurrent failed (0x%x)", eglGetError());
        return nullptr;
    }
    // Needs the context just made current. It also binds the new framebuffer, which is the one the
    // completeness check below examines.
    gl->resize(width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("HeadlessGL: framebuffer %dx%d is incomplete", width, height);
        return nullptr;
    }
    log("HeadlessGL: %s, %s (EGL %d.%d)", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
        reinterpret_cast<const char*>(glGetString(GL_VERSION)), int(major), int(minor));
    // Registered only once everything has succeeded, so destroying a failed attempt never releases
    // the engine's cached objects.
    gLive.push_back(gl.get());
    if (gShareWith == EGL_NO_CONTEXT) gShareWith = egl.context;
    return gl;
}

HeadlessGL::~HeadlessGL() {
    if (!mEgl) return;
    Egl& egl = *mEgl;
    const auto live = std::find(gLive.begin(), gLive.end(), this);
    const bool wasLive = live != gLive.end();
    if (wasLive) gLive.erase(live);
    if (egl.context != EGL_NO_CONTEXT) {
        // GL deletes act on the current context, so this one is made current first, whichever was
        // in use before.
        eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context);
        // The engine's cached objects go with the last context that can use them.
        if (wasLive && gLive.empty()) {
            TextureCache::getInstance().removeAllTextures();
            GLProgram::releaseBuiltins();
        }
        if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
        if (mColor) glDeleteRenderbuffers(1, &mColor);
        if (mDepth) glDeleteRenderbuffers(1, &mDepth);
        GLStateCache::invalidate();
        gCurrent = nullptr;
        // EGL puts off destroying a context while it is current, so it is released first. No
        // context is current afterwards: another live instance has to be bound again before any GL
        // call.
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(egl.display, egl.context);
        // If A and B are live and A is the one shared with, destroying A passes the role to B,
        // whose object space still holds the shared objects.
        if (gShareWith == egl.context)
            gShareWith = gLive.empty() ? EGL_NO_CONTEXT : gLive.front()->mEgl->context;
    }
    if (egl.surface != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.surface);
    // The device display is shared by every HeadlessGL of the process; terminating it would kill
    // the others' contexts, so it stays initialised.
}

void HeadlessGL::bindContext() {
    // Called even when gCurrent is already this object, because code outside the engine may have
    // switched contexts without updating gCurrent.
    eglMakeCurrent(mEgl->display, mEgl->surface, mEgl->surface, mEgl->context);
    if (gCurrent != this) {
        // Bindings and switches the cache remembers are those of another context.
        GLStateCache::invalidate();
        gCurrent = this;
    }
}

void HeadlessGL::makeCurrent() {
    bindContext();
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, mWidth, mHeight);
}

// A size that is not positive is ignored and the old one stays. Otherwise the storage is allocated
// anew, so the previous pixels are lost, and the framebuffer is left bound with a matching
// viewport.
void HeadlessGL::resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    bindContext();
    // The GL objects are generated once and keep their names through later resizes, so a
    // framebuffer name handed out earlier stays valid.
    if (!mFramebuffer) {
        glGenFramebuffers(1, &mFramebuffer);
        glGenRenderbuffers(1, &mColor);
        glGenRenderbuffers(1, &mDepth);
    }
    mWidth = width;
    mHeight = height;
    glBindRenderbuffer(GL_RENDERBUFFER, mColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
    // One packed renderbuffer serves both depth and stencil. OpenGL ES 2 has no combined
    // attachment point, so it is attached twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    glViewport(0, 0, width, height);
}

Image HeadlessGL::readPixels() {
    Image image;
    image.width = mWidth;
    image.height = mHeight;
    image.pixels.resize(size_t(mWidth) * mHeight * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    // Rows must be packed without padding to fit the buffer. With an alignment of 8, a row 3
    // pixels wide would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL's first row is the bottom one.
    const size_t stride = size_t(mWidth) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and then 1 and 3 change
    // places, and the middle row stays.
    for (int y = 0; y < mHeight / 2; ++y) {
        uint8_t* top = image.pixels.data() + size_t(y) * stride;
        uint8_t* bottom = image.pixels.data() + size_t(mHeight - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    return image;
}

}  // namespace headless
}  // namespace engine
