#pragma once
#include <glm/glm.hpp>

#include <string>
#include <string_view>

namespace engine {

// A linked GLSL program. Needs a current OpenGL context for every call;
// the handle is the GL name (0: none).
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with the compiler's or linker's log in `error`. `defines`
    // (lines such as "#define TEXTURED\n") go into both stages right after
    // their #version line.
    bool build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error,
               std::string_view defines = {});
    void use() const;
    unsigned int handle() const { return program_; }

    // Uniform setters by name; an unknown name is ignored.
    void set(const char* name, int value) const;
    void set(const char* name, float value) const;
    void set(const char* name, const glm::vec2& value) const;
    void set(const char* name, const glm::vec3& value) const;
    void set(const char* name, const glm::vec4& value) const;
    void set(const char* name, const glm::mat4& value) const;

private:
    unsigned int program_ = 0;
};

} // namespace engine
