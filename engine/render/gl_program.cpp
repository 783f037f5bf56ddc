// Shader sources and program building shared by the GL passes.
#include "engine/render/gl_program.h"

#include <algorithm>

#include "engine/scene3d/shader_file.h"

namespace engine {

namespace {

// Returns 0 on failure after deleting the shader object, so the caller has nothing to free; on
// success the caller owns the shader. The error text is written on failure alone.
GLuint compile(GLenum kind, const std::string& source, std::string* error) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // A driver may report a log length of 0, so the buffer is given at least one byte to write
        // into.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        *error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

std::string read_gl_shader(const std::string& file, std::string* error) {
    std::string text;
    if (!read_shader_file(file, text)) {
        *error = "cannot read shaders/" + file;
    }
    return text;
}

GLuint link_gl_program(const std::string& vertex, const std::string& fragment, std::string* error,
                       std::initializer_list<AttributeLocation> attributes) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) {
        return 0;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        // The vertex shader has already compiled here and would leak if the fragment one fails.
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at the next link, so they have to be bound before
    // glLinkProgram.
    for (const AttributeLocation& a : attributes) {
        glBindAttribLocation(program, a.location, a.name);
    }
    glLinkProgram(program);
    // A deleted shader that is still attached lives on until its program goes, so from here on the
    // program id is the one thing left to release.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        *error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace engine
