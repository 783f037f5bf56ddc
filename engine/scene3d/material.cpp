// Materials and surface shaders.
#include "engine/scene3d/material.h"

#include <atomic>
#include <regex>

#include "engine/core/assets.h"
#include "engine/scene3d/shader_file.h"

namespace engine {

namespace {
// Gives materials and shaders their identity, settings and parameters. Shader::load reads the text
// and hands it to from_source, which scans a comment-free copy for uniforms and a vertex function
// but keeps the text as given. Copies made by duplicate, copy or variant are new objects with ids
// of their own; copied materials share their textures and shader by pointer. Ids and parameter
// revisions come from process-wide atomic counters starting at 1, so two threads do not draw the
// same number.
std::atomic<uint64_t> next_material_id{1};
std::atomic<uint64_t> next_shader_id{1};

// The source without its comments.
std::string code_of(const std::string& source) {
    std::string code;
    code.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            // Stops on the newline without eating it; it is appended below and keeps the next line
            // separate.
            while (i < source.size() && source[i] != '\n') {
                ++i;
            }
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            // Lands on the closing slash, which the loop's own step then passes. An unclosed
            // comment swallows the rest of the source.
            i = end == std::string::npos ? source.size() : end + 1;
            continue;
        }
        if (i < source.size()) {
            code += source[i];
        }
    }
    return code;
}

// Uniform declarations, in order: "uniform <type> <name>[ = default];".
std::vector<Shader::Uniform> parse_uniforms(const std::string& code) {
    // "uniform highp float speed = 1.0;" yields the name speed and the type float: the precision
    // word is skipped and the default is not kept.
    static const std::regex decl(R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+))");
    std::vector<Shader::Uniform> out;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), decl); it != std::sregex_iterator(); ++it) {
        out.push_back({(*it)[2].str(), (*it)[1].str()});
    }
    return out;
}

bool defines_vertex(const std::string& code) {
    static const std::regex vertex(R"(\bvoid\s+vertex\s*\(\s*inout\s+VertexData\b)");
    return std::regex_search(code, vertex);
}
} // namespace

Material::Material() : id_(next_material_id.fetch_add(1)) {}

std::shared_ptr<StandardMaterial> StandardMaterial::copy() const {
    // Material forbids copying, so the settings are carried over by hand: a field added to the
    // class must be added here too, or copies silently get its default.
    auto m = std::make_shared<StandardMaterial>();
    m->resource_name = resource_name;
    m->albedo_color = albedo_color;
    m->albedo_texture = albedo_texture;
    m->albedo_sampler = albedo_sampler;
    m->uv_scale = uv_scale;
    m->vertex_color_use_as_albedo = vertex_color_use_as_albedo;
    m->roughness = roughness;
    m->metallic = metallic;
    m->emission_enabled = emission_enabled;
    m->emission = emission;
    m->emission_energy_multiplier = emission_energy_multiplier;
    m->transparency = transparency;
    m->unshaded = unshaded;
    m->cull_mode = cull_mode;
    m->no_depth_test = no_depth_test;
    return m;
}

std::shared_ptr<Material> StandardMaterial::duplicate() const {
    return copy();
}

Shader::Shader() : id_(next_shader_id.fetch_add(1)) {}

std::shared_ptr<Shader> Shader::load(const std::string& file, std::string* error) {
    std::string text;
    if (!read_shader_file(file, text)) {
        if (error != nullptr) {
            *error = "cannot read shader " + asset_path("shaders/" + file).string();
        }
        return nullptr;
    }
    return from_source(file, std::move(text));
}

std::shared_ptr<Shader> Shader::from_source(std::string name, std::string source) {
    std::shared_ptr<Shader> shader(new Shader());
    shader->name_ = std::move(name);
    // Scanning the stripped text keeps a commented-out uniform or vertex function from being
    // counted. It must happen before source is moved away below.
    const std::string code = code_of(source);
    shader->uniforms_ = parse_uniforms(code);
    shader->has_vertex_ = defines_vertex(code);
    shader->source_ = std::move(source);
    return shader;
}

std::shared_ptr<Shader> Shader::variant(CullMode cull, bool transparent_) const {
    std::shared_ptr<Shader> copy(new Shader());
    copy->name_ = name_;
    copy->source_ = source_;
    // The source is the same, so the scan results are copied rather than worked out again.
    copy->uniforms_ = uniforms_;
    copy->has_vertex_ = has_vertex_;
    copy->cull_mode = cull;
    copy->transparent = transparent_;
    copy->depth_write = depth_write;
    copy->unshaded = unshaded;
    copy->blend_mode = blend_mode;
    return copy;
}

const Shader::Uniform* Shader::uniform(const std::string& n) const {
    for (const auto& u : uniforms_) {
        if (u.name == n) {
            return &u;
        }
    }
    return nullptr;
}

std::shared_ptr<Material> ShaderMaterial::duplicate() const {
    auto m = std::make_shared<ShaderMaterial>(shader);
    m->resource_name = resource_name;
    // This bypasses set_shader_parameter, yet the copy already has a revision of its own, drawn
    // when it was constructed.
    m->parameters_ = parameters_;
    return m;
}

uint64_t ShaderMaterial::next_parameters_revision() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

void ShaderMaterial::set_shader_parameter(const std::string& n, ShaderValue value) {
    // A new revision is drawn even when the value is equal to the old one or the name to erase is
    // absent.
    parameters_revision_ = next_parameters_revision();
    if (std::holds_alternative<std::monostate>(value)) {
        parameters_.erase(n);
    } else {
        parameters_[n] = std::move(value);
    }
}

const ShaderValue& ShaderMaterial::get_shader_parameter(const std::string& n) const {
    // A shared empty value lets a miss return a reference too. A reference to a found value lasts
    // until that parameter is erased or the material is destroyed.
    static const ShaderValue none;
    const auto it = parameters_.find(n);
    return it == parameters_.end() ? none : it->second;
}

} // namespace engine
