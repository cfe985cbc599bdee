/*
 * Builds GLSL programs from a vertex and a fragment source and sets their uniforms. Building
 * compiles both stages, links them and only then replaces the program held so far, so a failed
 * build leaves the earlier one in use. Each failure path deletes the GL objects it made and passes
 * the driver's log to the caller. The uniform setters write to whichever program is current in GL,
 * so use() has to come before them.
 */
#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <vector>

namespace engine {
namespace {

// Returns the shader's name, which the caller must delete, or 0 with the log in `error` and
// nothing left to free.
GLuint compile(GLenum type, std::string_view source, std::string_view defines, std::string& error)
{
    GLuint shader = glCreateShader(type);
    // The defines go right after the first line, which holds #version.
    std::size_t split = 0;
    if (!defines.empty()) {
        // For a source starting "#version 330\n" the newline is at 12, so split is 13 and the
        // defines land at the start of the second line. Without defines split stays 0 and the
        // whole source is the third part.
        const std::size_t lineEnd = source.find('\n');
        split = lineEnd == std::string_view::npos ? source.size() : lineEnd + 1;
    }
    const std::string_view parts[] = {source.substr(0, split), defines, source.substr(split)};
    const GLchar* texts[3];
    GLint lengths[3];
    for (int i = 0; i < 3; ++i) {
        // An empty view may hold a null pointer, so GL gets a real empty string instead. Lengths
        // are passed because views need not end in a zero.
        texts[i] = parts[i].empty() ? "" : parts[i].data();
        lengths[i] = static_cast<GLint>(parts[i].size());
    }
    glShaderSource(shader, 3, texts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so that log.data() is a valid empty string when the driver has
        // no log.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlProgram::~GlProgram()
{
    if (program_)
        glDeleteProgram(program_);
}

bool GlProgram::build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error,
                      std::string_view defines)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, defines, error);
    if (!vs)
        return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, defines, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    if (program_)
        glDeleteProgram(program_);
    program_ = program;
    return true;
}

void GlProgram::use() const
{
    glUseProgram(program_);
}

void GlProgram::set(const char* name, int value) const
{
    glUniform1i(glGetUniformLocation(program_, name), value);
}

void GlProgram::set(const char* name, float value) const
{
    glUniform1f(glGetUniformLocation(program_, name), value);
}

void GlProgram::set(const char* name, const glm::vec2& value) const
{
    glUniform2fv(glGetUniformLocation(program_, name), 1, glm::value_ptr(value));
}

void GlProgram::set(const char* name, const glm::vec3& value) const
{
    glUniform3fv(glGetUniformLocation(program_, name), 1, glm::value_ptr(value));
}

void GlProgram::set(const char* name, const glm::vec4& value) const
{
    glUniform4fv(glGetUniformLocation(program_, name), 1, glm::value_ptr(value));
}

void GlProgram::set(const char* name, const glm::mat4& value) const
{
    // GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
    glUniformMatrix4fv(glGetUniformLocation(program_, name), 1, GL_FALSE, glm::value_ptr(value));
}

} // namespace engine
