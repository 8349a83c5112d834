/*
 * Compiles, links and caches OpenGL ES shader programs. The public creators and the two built-in
 * programs all go through build() and init(), which pass a failure up as text so that each caller
 * decides whether to log it. Built-ins are made on first request and kept in static slots until
 * releaseBuiltins(). At draw time updateUniforms() comes before setUniformMVP(), because uniform
 * values go to whichever program is in use. The GL calls need a current context on the calling
 * thread.
 */
#include "engine/render/GLProgram.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/GLStateCache.h"

namespace engine {

namespace {

// The attribute names here must match the ones builtinTextured() binds to fixed locations.
const char* const kTexturedVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// The vertex colour multiplies the texel, so opaque white leaves the texture unchanged.
const char* const kTexturedFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

const char* const kColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const kColorFragment = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte, so text.data() is a valid empty string when GL has no log. A
    // reported length of 1 is just the terminator.
    std::vector<char> text(length > 1 ? length : 1, '\0');
    if (length > 1) glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(length > 1 ? length : 1, '\0');
    if (length > 1) glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    // Longer text is cut to 255 characters, so this suits short messages; shader logs are joined
    // as std::string instead.
    char text[256];
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Returns 0 and sets error on failure, with no shader object left behind; on success the caller
// must delete the shader.
GLuint compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        error = format("GLProgram: glCreateShader failed (0x%x)", glGetError());
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string("GLProgram: ") + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader failed to compile: " + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// A built-in program, made on first use in a context. Without a usable context every frame asks
// again, so the reason it failed is logged only when it differs from the last one.
struct GLProgram::Builtin {
    // The slot keeps the reference made by build() until releaseBuiltins() drops it.
    GLProgram* program = nullptr;
    std::string lastFailure;
};
GLProgram::Builtin GLProgram::sTextured, GLProgram::sColor;

GLProgram* GLProgram::build(const std::string& vertexSource, const std::string& fragmentSource,
                            const std::unordered_map<std::string, GLuint>& attributes, std::string& error) {
    auto* program = new GLProgram();
    if (!program->init(vertexSource, fragmentSource, attributes, error)) {
        // Nobody else has seen the object yet, so it is deleted directly rather than released.
        delete program;
        return nullptr;
    }
    return program;
}

// Returns the slot's program, building it if needed. A failure leaves the slot empty, so the next
// call tries again, and an unchanged error text is not logged twice.
GLProgram* GLProgram::builtin(Builtin& slot, const char* vs, const char* fs,
                              const std::unordered_map<std::string, GLuint>& attributes) {
    if (slot.program) return slot.program;
    std::string error;
    slot.program = build(vs, fs, attributes, error);
    if (slot.program) {
        // Forgotten on success, so a later failure would be logged even with the same text.
        slot.lastFailure.clear();
    } else if (error != slot.lastFailure) {
        logLine(error);
        slot.lastFailure = error;
    }
    return slot.program;
}

// The result is not autoreleased here: the caller receives the reference it was created with, or
// nullptr after the error is logged.
GLProgram* GLProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                        const std::unordered_map<std::string, GLuint>& attributes) {
    std::string error;
    GLProgram* program = build(vertexSource, fragmentSource, attributes, error);
    if (!program) logLine(error);
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile,
                                          const std::unordered_map<std::string, GLuint>& attributes) {
    auto& files = FileUtils::getInstance();
    const std::string vs = files.getStringFromFile(vertexFile);
    const std::string fs = files.getStringFromFile(fragmentFile);
    // An empty file counts as unreadable. When both are empty, the message names the vertex file.
    if (vs.empty() || fs.empty()) {
        log("GLProgram: cannot read shader source %s", (vs.empty() ? vertexFile : fragmentFile).c_str());
        return nullptr;
    }
    return createWithSources(vs, fs, attributes);
}

GLProgram* GLProgram::builtinTextured() {
    return builtin(sTextured, kTexturedVertex, kTexturedFragment,
                   {{ATTRIBUTE_NAME_POSITION, ATTRIB_POSITION},
                    {ATTRIBUTE_NAME_COLOR, ATTRIB_COLOR},
                    {ATTRIBUTE_NAME_TEX_COORD, ATTRIB_TEX_COORD}});
}

GLProgram* GLProgram::builtinColor() {
    return builtin(sColor, kColorVertex, kColorFragment,
                   {{ATTRIBUTE_NAME_POSITION, ATTRIB_POSITION}, {ATTRIBUTE_NAME_COLOR, ATTRIB_COLOR}});
}

void GLProgram::releaseBuiltins() {
    for (Builtin* slot : {&sTextured, &sColor}) {
        // Dropping the last reference runs the destructor, which calls glDeleteProgram in the
        // context current at that moment.
        if (slot->program) slot->program->release();
        // A failure in the next context is news.
        *slot = Builtin();
    }
}

bool GLProgram::init(const std::string& vs, const std::string& fs,
                     const std::unordered_map<std::string, GLuint>& attributes, std::string& error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vs, error);
    if (!vertex) return false;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!fragment) {
        // The vertex shader has compiled by now and would leak on this early return.
        glDeleteShader(vertex);
        return false;
    }
    mProgram = glCreateProgram();
    glAttachShader(mProgram, vertex);
    glAttachShader(mProgram, fragment);
    // Bindings take effect at the next link, so they must come before glLinkProgram.
    for (const auto& [name, location] : attributes) glBindAttribLocation(mProgram, location, name.c_str());
    glLinkProgram(mProgram);
    // The linked program keeps what it needs; the shader objects can go now.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log is read before the program is deleted, as it goes with it.
        error = "GLProgram: failed to link: " + programLog(mProgram);
        glDeleteProgram(mProgram);
        // Zero makes the destructor skip a program that is already deleted.
        mProgram = 0;
        return false;
    }
    return true;
}

GLProgram::~GLProgram() {
    if (!mProgram) return;
    // GL may give the same number to a later program, so the cache must not go on naming this one
    // as current.
    if (GLStateCache::currentProgram() == mProgram) GLStateCache::invalidate();
    glDeleteProgram(mProgram);
}

GLint GLProgram::getUniformLocation(const std::string& name) {
    auto it = mUniforms.find(name);
    if (it != mUniforms.end()) return it->second;
    GLint location = glGetUniformLocation(mProgram, name.c_str());
    // A missing uniform is stored as -1 too, so GL is asked once per name. Locations stay valid
    // because the program is linked only in init().
    mUniforms.emplace(name, location);
    return location;
}

// Asks GL on each call, unlike getUniformLocation(), so keep the result if it is needed often.
GLint GLProgram::getAttribLocation(const std::string& name) const {
    return glGetAttribLocation(mProgram, name.c_str());
}

void GLProgram::use() {
    GLStateCache::useProgram(mProgram);
}

void GLProgram::updateUniforms() {
    // glUniform1i writes to the program in use, so this one has to be bound first.
    use();
    GLint sampler = getUniformLocation(UNIFORM_NAME_SAMPLER);
    // The sampler reads texture unit 0. A program without that uniform, such as the plain colour
    // one, gives -1 and is skipped.
    if (sampler >= 0) glUniform1i(sampler, 0);
}

// Does not call use() itself: this program must already be in use, or the matrix goes to another
// one.
void GLProgram::setUniformMVP(const Mat4& mvp) {
    GLint location = getUniformLocation(UNIFORM_NAME_MVP_MATRIX);
    // OpenGL ES 2 accepts only GL_FALSE for transpose, so mvp.m has to be in column-major order.
    if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, mvp.m);
}

}  // namespace engine
