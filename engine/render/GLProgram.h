#pragma once
// A compiled and linked GL program with its attribute bindings and uniform lookup.
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class GLProgram : public Ref {
public:
    // Standard attribute slots of the engine's own programs.
    enum { ATTRIB_POSITION = 0, ATTRIB_COLOR = 1, ATTRIB_TEX_COORD = 2 };

    // Compiles and links; logs the compiler's text and returns nullptr on failure.
    static GLProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                        const std::unordered_map<std::string, GLuint>& attributes = {});
    // Same, with the sources read from content files.
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile,
                                          const std::unordered_map<std::string, GLuint>& attributes = {});
    // The engine's built-in programs: position+texcoord textured with a colour, and plain colour.
    static GLProgram* builtinTextured();
    static GLProgram* builtinColor();

    GLuint getProgram() const { return mProgram; }
    // Location of a uniform (cached); -1 when the program has none of that name.
    GLint getUniformLocation(const std::string& name);
    GLint getAttribLocation(const std::string& name) const;
    // Makes the program current through the state cache.
    void use();
    ~GLProgram() override;

private:
    GLProgram() = default;
    bool init(const std::string& vs, const std::string& fs, const std::unordered_map<std::string, GLuint>& attributes);
    GLuint mProgram = 0;
    std::unordered_map<std::string, GLint> mUniforms;
};

}  // namespace engine
