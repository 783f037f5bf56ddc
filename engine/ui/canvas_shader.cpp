// 2D shaders read from shaders/.
#include "engine/ui/canvas_shader.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include "engine/core/assets.h"

namespace engine {

namespace {
std::atomic<uint64_t> next_shader_id{1};
} // namespace

std::shared_ptr<CanvasShader> CanvasShader::load(const std::string& file, std::string* error) {
    std::ifstream in(asset_path("shaders/" + file), std::ios::binary);
    if (!in) {
        if (error != nullptr) {
            *error = "cannot read shaders/" + file;
        }
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return from_source(file, text.str());
}

std::shared_ptr<CanvasShader> CanvasShader::from_source(std::string name, std::string source) {
    std::shared_ptr<CanvasShader> s(new CanvasShader());
    s->name_ = std::move(name);
    s->source_ = std::move(source);
    s->id_ = next_shader_id++;
    return s;
}

const CanvasShaderValue* CanvasShaderMaterial::get_shader_parameter(const std::string& name) const {
    const auto it = parameters_.find(name);
    return it == parameters_.end() ? nullptr : &it->second;
}

} // namespace engine
