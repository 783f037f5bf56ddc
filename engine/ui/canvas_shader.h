// A 2D shader: a GLSL file under shaders/ that declares its uniforms and defines
//   vec4 canvas_fragment(vec2 uv, vec4 modulate)
// returning the straight (not premultiplied) colour of a point of the rectangle, uv running 0..1 from the
// top-left corner. Drawn by a control with a CanvasShaderMaterial; the GL back end compiles it on first use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/image/color.h"

namespace engine {

class CanvasShader {
public:
    // Reads shaders/<file>; null with the reason in error when the file is missing.
    static std::shared_ptr<CanvasShader> load(const std::string& file, std::string* error = nullptr);
    static std::shared_ptr<CanvasShader> from_source(std::string name, std::string source);

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    uint64_t id() const { return id_; }

private:
    CanvasShader() = default;
    std::string name_;
    std::string source_;
    uint64_t id_ = 0;
};

using CanvasShaderValue = std::variant<float, int, glm::vec2, glm::vec3, glm::vec4, Color>;

class CanvasShaderMaterial {
public:
    explicit CanvasShaderMaterial(std::shared_ptr<CanvasShader> s) : shader(std::move(s)) {}

    void set_shader_parameter(const std::string& name, CanvasShaderValue value) { parameters_[name] = value; }
    // The value set, or null when none was.
    const CanvasShaderValue* get_shader_parameter(const std::string& name) const;
    const std::map<std::string, CanvasShaderValue>& parameters() const { return parameters_; }

    std::shared_ptr<CanvasShader> shader;

private:
    std::map<std::string, CanvasShaderValue> parameters_;
};

} // namespace engine
