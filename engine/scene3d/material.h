// Materials: the standard surface (albedo, roughness, metallic, emission, transparency, cull mode) and
// materials over a shader of the game's own (a GLSL file under shaders/ with named parameters).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/image/color.h"
#include "engine/image/texture.h"

namespace engine {

enum class CullMode : uint8_t { Back, Front, Disabled };
enum class Transparency : uint8_t { Disabled, Alpha };
// How a blended surface meets what lies behind it: Mix covers it by alpha; Add adds its colour times alpha
// (glow, which brightens and never darkens).
enum class BlendMode : uint8_t { Mix, Add };

class Material : public std::enable_shared_from_this<Material> {
public:
    Material();
    virtual ~Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // A new material with the same settings (textures and shaders are shared, not copied).
    virtual std::shared_ptr<Material> duplicate() const = 0;
    // Drawn in the sorted transparent pass.
    virtual bool is_transparent() const = 0;
    virtual CullMode cull() const = 0;
    // Unique for the life of the process, for caches keyed by material.
    uint64_t id() const { return id_; }
    std::string resource_name;

private:
    uint64_t id_ = 0;
};

class StandardMaterial final : public Material {
public:
    std::shared_ptr<Material> duplicate() const override;
    std::shared_ptr<StandardMaterial> copy() const;
    bool is_transparent() const override { return transparency != Transparency::Disabled; }
    CullMode cull() const override { return cull_mode; }

    Color albedo_color = Color::white();
    std::shared_ptr<Texture2D> albedo_texture;
    Sampler albedo_sampler;
    glm::vec2 uv_scale{1.0f};
    // The vertex colour multiplies the albedo.
    bool vertex_color_use_as_albedo = false;
    float roughness = 1.0f;
    float metallic = 0.0f;
    bool emission_enabled = false;
    Color emission = Color::black();
    float emission_energy_multiplier = 1.0f;
    Transparency transparency = Transparency::Disabled;
    // Unshaded: the albedo as it is, no light, no shadow.
    bool unshaded = false;
    CullMode cull_mode = CullMode::Back;
    bool no_depth_test = false;
};

// A value for a shader parameter. Colours are given in sRGB and reach the shader in linear light.
struct TextureParam {
    std::shared_ptr<Texture2D> texture;
    Sampler sampler;
};
using ShaderValue =
    std::variant<std::monostate, bool, int, float, glm::vec2, glm::vec3, glm::vec4, Color, TextureParam>;

// A surface shader: a GLSL file under shaders/ that declares its uniforms and defines
//   void surface(inout SurfaceData s)
// reading the interpolated inputs (world position and normal, object normal, uv, uv2, vertex colour) and
// setting albedo, alpha, roughness, metallic, emission and the shading normal; the engine adds lighting, fog and
// tone mapping. It may also define
//   void vertex(inout VertexData v)
// which moves each vertex (and turns its normal) in world space before it is projected; the fragment stage then
// reads the moved position; it may also read the mesh's own a_position and the instance's i_model, to move
// a vertex in the mesh's frame, inside #ifdef VERTEX_STAGE (they exist in that stage only). shaders/forward_data.glsl
// gives both structures.
class Shader {
public:
    struct Uniform {
        std::string name;
        std::string type; // the GLSL type: float, int, bool, vec2, vec3, vec4, sampler2D
    };

    // Reads shaders/<file> under the asset root; null with the reason in error when unreadable.
    static std::shared_ptr<Shader> load(const std::string& file, std::string* error = nullptr);
    static std::shared_ptr<Shader> from_source(std::string name, std::string source);
    // A copy of this shader with other render settings (a two-sided variant, say): a distinct shader.
    std::shared_ptr<Shader> variant(CullMode cull, bool transparent) const;

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    // The uniforms in declaration order.
    const std::vector<Uniform>& uniforms() const { return uniforms_; }
    const Uniform* uniform(const std::string& name) const;
    uint64_t id() const { return id_; }

    // Whether the source defines the vertex function.
    bool has_vertex() const { return has_vertex_; }

    CullMode cull_mode = CullMode::Back;
    bool transparent = false;
    // A transparent surface that still writes depth, as an opaque one does, so that what lies behind it and is
    // drawn after it stays hidden (a liquid). Opaque surfaces always write depth.
    bool depth_write = false;
    bool unshaded = false;
    // An additive shader is drawn in the blended pass, transparent or not.
    BlendMode blend_mode = BlendMode::Mix;
    bool is_blended() const { return transparent || blend_mode == BlendMode::Add; }

private:
    Shader();
    std::string name_;
    std::string source_;
    std::vector<Uniform> uniforms_;
    bool has_vertex_ = false;
    uint64_t id_ = 0;
};

class ShaderMaterial final : public Material {
public:
    ShaderMaterial() = default;
    explicit ShaderMaterial(std::shared_ptr<Shader> s) : shader(std::move(s)) {}
    std::shared_ptr<Material> duplicate() const override;
    bool is_transparent() const override { return shader && shader->is_blended(); }
    CullMode cull() const override { return shader ? shader->cull_mode : CullMode::Back; }

    void set_shader_parameter(const std::string& name, ShaderValue value);
    // The value set, or monostate when none was.
    const ShaderValue& get_shader_parameter(const std::string& name) const;
    const std::map<std::string, ShaderValue>& parameters() const { return parameters_; }
    // A number unique to the set of parameters as it is now (a new material or any set gives a new one), for
    // a renderer that keeps where each value lies.
    uint64_t parameters_revision() const { return parameters_revision_; }

    std::shared_ptr<Shader> shader;

private:
    static uint64_t next_parameters_revision();
    std::map<std::string, ShaderValue> parameters_;
    uint64_t parameters_revision_ = next_parameters_revision();
};

} // namespace engine
