// Reading the shader files packaged under shaders/.
#include "engine/scene3d/shader_file.h"

#include <fstream>
#include <sstream>

#include "engine/core/assets.h"

namespace engine {

bool read_shader_file(const std::string& file, std::string& text) {
    std::ifstream in(asset_path("shaders/" + file), std::ios::binary);
    if (!in) {
        text.clear();
        return false;
    }
    std::ostringstream read;
    read << in.rdbuf();
    text = read.str();
    return true;
}

} // namespace engine
