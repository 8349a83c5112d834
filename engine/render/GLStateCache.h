#pragma once
// Avoids redundant GL state changes and lets code that calls GL directly resynchronise.
#include "engine/render/GL.h"

namespace engine {
namespace GLStateCache {

// The name the cache holds when it does not know the binding; binding it forgets the binding
// without calling GL, so the next real bind always reaches GL.
constexpr GLuint kUnknownName = 0xFFFFFFFFu;

void useProgram(GLuint program);
void bindTexture2D(GLuint texture);  // on texture unit 0
void deleteTexture(GLuint texture);  // forgets it if it was bound
void setBlending(bool enabled);
// The colour channels blend with source/destination; the alpha channel always with
// ONE/ONE_MINUS_SRC_ALPHA.
void blendFunc(GLenum source, GLenum destination);
void setDepthTest(bool enabled);
// The cached bindings; kUnknownName when not known.
GLuint currentProgram();
GLuint currentTexture2D();
// Forgets every cached value (after a context change or foreign GL code).
void invalidate();

// Called before any of the functions above changes or forgets GL state (nullptr: none). A layer
// that holds back draws to send them together (a quad batch) sends them here, while the state
// they were queued under still holds.
void setBeforeChange(void (*hook)());
// Calls that hook: the held-back draws go out now (the renderer asks after every command, so none
// outlives the command that queued it).
void sendHeldDraws();

}  // namespace GLStateCache
}  // namespace engine
