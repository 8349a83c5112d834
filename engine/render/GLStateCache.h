#pragma once
// Avoids redundant GL state changes and lets code that calls GL directly resynchronise.
#include "engine/render/GL.h"

namespace engine {
namespace GLStateCache {

void useProgram(GLuint program);
void bindTexture2D(GLuint texture);  // on texture unit 0
void deleteTexture(GLuint texture);  // forgets it if it was bound
void setBlending(bool enabled);
void blendFunc(GLenum source, GLenum destination);
void setDepthTest(bool enabled);
GLuint currentProgram();
GLuint currentTexture2D();
// Forgets every cached value (after a context change or foreign GL code).
void invalidate();

}  // namespace GLStateCache
}  // namespace engine
