#pragma once
// A compiled and linked GL program with its attribute bindings and uniform lookup.
#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class GLProgram : public Ref {
  public:
    // Standard attribute slots of the engine's own programs.
    enum { ATTRIB_POSITION = 0, ATTRIB_COLOR = 1, ATTRIB_TEX_COORD = 2 };
    // Names of the standard attributes and uniforms in the engine's shader sources.
    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_SAMPLER = "u_texture";

    // Compiles and links; logs the compiler's text and returns nullptr on failure.
    // The program is returned with the creator's reference (release it when done).
    static GLProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                        const std::unordered_map<std::string, GLuint>& attributes = {});
    // Same, with the sources read from content files; a missing file is logged and gives nullptr.
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile,
                                          const std::unordered_map<std::string, GLuint>& attributes = {});
    // The engine's built-in programs, made once per context and owned by the engine (nullptr
    // while no context can make them; each new reason for that is logged once):
    // textured: a_position, a_texCoord, a_color; texture colour times vertex colour, u_MVPMatrix.
    // colour: a_position, a_color; vertex colour, u_MVPMatrix.
    static GLProgram* builtinTextured();
    static GLProgram* builtinColor();
    // Drops the built-in programs (their context is going away).
    static void releaseBuiltins();

    GLuint getProgram() const { return mProgram; }
    // Location of a uniform (cached); -1 when the program has none of that name.
    GLint getUniformLocation(const std::string& name);
    GLint getAttribLocation(const std::string& name) const;
    // Makes the program current through the state cache.
    void use();
    // Sets the standard uniforms the program has: the sampler to unit 0 (makes it current).
    void updateUniforms();
    // Sets u_MVPMatrix (when present) to projection x model-view; the program must be current.
    void setUniformMVP(const Mat4& mvp);
    ~GLProgram() override;

  private:
    struct Builtin;
    static Builtin sTextured, sColor;
    GLProgram() = default;
    // Compiles and links; on failure gives the reason instead of logging it.
    static GLProgram* build(const std::string& vs, const std::string& fs,
                            const std::unordered_map<std::string, GLuint>& attributes, std::string& error);
    static GLProgram* builtin(Builtin& slot, const char* vs, const char* fs,
                              const std::unordered_map<std::string, GLuint>& attributes);
    bool init(const std::string& vs, const std::string& fs,
              const std::unordered_map<std::string, GLuint>& attributes, std::string& error);
    GLuint mProgram = 0;
    std::unordered_map<std::string, GLint> mUniforms;
};

}  // namespace engine
