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

Tri tri(bool on) {
    return on ? Tri::On : Tri::Off;
}
}  // namespace

void useProgram(GLuint program) {
    if (state.program == program) return;
    state.program = program;
    glUseProgram(program);
}

void bindTexture2D(GLuint texture) {
    if (state.texture == texture) return;
    state.texture = texture;
    // The "unknown" name is how callers say "forget the binding" without touching GL.
    if (texture == kUnknownName) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void deleteTexture(GLuint texture) {
    if (texture == 0) return;
    if (state.texture == texture) state.texture = kUnknownName;
    glDeleteTextures(1, &texture);
}

void setBlending(bool enabled) {
    if (state.blending == tri(enabled)) return;
    state.blending = tri(enabled);
    if (enabled) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

void blendFunc(GLenum source, GLenum destination) {
    if (state.blendFuncKnown && state.blendSource == source && state.blendDestination == destination) return;
    state.blendFuncKnown = true;
    state.blendSource = source;
    state.blendDestination = destination;
    // Alpha always composes "over" (premultiplied): an opaque framebuffer stays opaque under
    // translucent draws, and a transparent one ends with the coverage a compositor expects.
    glBlendFuncSeparate(source, destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void setDepthTest(bool enabled) {
    if (state.depthTest == tri(enabled)) return;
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
    state = State();
}

}  // namespace GLStateCache
}  // namespace engine
