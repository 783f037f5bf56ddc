// 2D shaders read from shaders/.
#include "engine/ui/canvas_shader.h"

#include <atomic>

#include "engine/scene3d/shader_file.h"

namespace engine {

namespace {
// Makes shaders from a file or from given source text, load() handing what it read to
// from_source(), where each shader takes the next id from this shared atomic counter.
std::atomic<uint64_t> next_shader_id{1};
} // namespace

std::shared_ptr<CanvasShader> CanvasShader::load(const std::string& file, std::string* error) {
    std::string text;
    if (!read_shader_file(file, text)) {
        if (error != nullptr) {
            *error = "cannot read shaders/" + file;
        }
        return nullptr;
    }
    return from_source(file, std::move(text));
}

std::shared_ptr<CanvasShader> CanvasShader::from_source(std::string name, std::string source) {
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<CanvasShader> s(new CanvasShader());
    s->name_ = std::move(name);
    s->source_ = std::move(source);
    s->id_ = next_shader_id++;
    return s;
}

const CanvasShaderValue* CanvasShaderMaterial::get_shader_parameter(const std::string& name) const {
    // The pointer leads into the map and shows later changes to the same parameter.
    const auto it = parameters_.find(name);
    return it == parameters_.end() ? nullptr : &it->second;
}

} // namespace engine
