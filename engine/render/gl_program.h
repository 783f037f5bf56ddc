// Shader sources and program building shared by the GL passes.
#pragma once

#include <initializer_list>
#include <string>

#include <epoxy/gl.h>

namespace engine {

// Reads shaders/<file>; empty with the reason in error when it cannot.
std::string read_gl_shader(const std::string& file, std::string* error);

// An attribute the program must find at a fixed location (for vertex arrays set up before it links).
struct AttributeLocation {
    GLuint location;
    const char* name;
};

// Compiles and links the pair; 0 with the compiler's or linker's log in error when they fail.
GLuint link_gl_program(const std::string& vertex, const std::string& fragment, std::string* error,
                       std::initializer_list<AttributeLocation> attributes = {});

} // namespace engine
