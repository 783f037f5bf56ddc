// Reading the shader files packaged under shaders/.
#pragma once

#include <string>

namespace engine {

// Reads shaders/<file> under the asset root into text; false when the file cannot be opened.
bool read_shader_file(const std::string& file, std::string& text);

} // namespace engine
