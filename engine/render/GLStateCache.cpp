#include "engine/render/GLStateCache.h"

namespace engine {
namespace GLStateCache {

namespace {
// "Unknown" for every value so that the first request after invalidate() always reaches GL.
enum class Tri { Unknown, Off, On };

struct State {
    GLuint program = kUnknownName;
    GLuint texture = kUnknownName;
    Tri blending = Tri::Unknown;
    GLenum blendSource = GL_NONE, blendDestination = GL_NONE;
    bool blendFuncKnown = false;
    Tri depthTest = Tri::Unknown;
};
State state;
void (*beforeChange)() = nullptr;

inline void willChange() {
    if (beforeChange) beforeChange();
}

Tri tri(bool on) {
    return on ? Tri::On : Tri::Off;
}
}  // namespace

void setBeforeChange(void (*hook)()) {
    beforeChange = hook;
}

void sendHeldDraws() {
    willChange();
}

void useProgram(GLuint program) {
    if (state.program == program) return;
    willChange();
    state.program = program;
    glUseProgram(program);
}

void bindTexture2D(GLuint texture) {
    if (state.texture == texture) return;
    willChange();
    state.texture = texture;
    // The "unknown" name is how callers say "forget the binding" without touching GL.
    if (texture == kUnknownName) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void deleteTexture(GLuint texture) {
    if (texture == 0) return;
    willChange();
    if (state.texture == texture) state.texture = kUnknownName;
    glDeleteTextures(1, &texture);
}

void setBlending(bool enabled) {
    if (state.blending == tri(enabled)) return;
    willChange();
    state.blending = tri(enabled);
    if (enabled) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

void blendFunc(GLenum source, GLenum destination) {
    if (state.blendFuncKnown && state.blendSource == source && state.blendDestination == destination) return;
    willChange();
    state.blendFuncKnown = true;
    state.blendSource = source;
    state.blendDestination = destination;
    // Alpha always composes "over" (premultiplied): an opaque framebuffer stays opaque under
    // translucent draws, and a transparent one ends with the coverage a compositor expects.
    glBlendFuncSeparate(source, destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void setDepthTest(bool enabled) {
    if (state.depthTest == tri(enabled)) return;
    willChange();
    state.depthTest = tri(enabled);
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

GLuint currentProgram() {
    return state.program;
}
GLuint currentTexture2D() {
    return state.texture;
}

void invalidate() {
    willChange();
    state = State();
}

}  // namespace GLStateCache
}  // namespace engine
