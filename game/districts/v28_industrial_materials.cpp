// QNV28Industrial — the industrial materials and their cache.
#include "game/districts/v28_industrial_materials.h"

#include <array>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/core/log.h"
#include "game/geometry/v14_materials.h"

namespace QNV28Industrial {

namespace {

// The style numbers of industrial.glsl, in its order.
constexpr std::array<std::string_view, 7> KINDS = {"brick", "paving",    "wood",       "paint",
                                                   "metal", "limestone", "white_stone"};

using Key = std::tuple<int, float, float, float, float>;

// Never cleared: an era load keeps the materials it made the last time.
std::map<Key, std::shared_ptr<engine::ShaderMaterial>>& cache() {
    static std::map<Key, std::shared_ptr<engine::ShaderMaterial>> materials;
    return materials;
}

} // namespace

int industrial_style(const std::string& kind) {
    for (size_t i = 0; i < KINDS.size(); ++i) {
        if (KINDS[i] == kind) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool industrial_kind(const std::string& kind) {
    return industrial_style(kind) >= 0;
}

std::shared_ptr<engine::Shader> shader() {
    static const std::shared_ptr<engine::Shader> shared = [] {
        std::string error;
        auto loaded = engine::Shader::load("industrial.glsl", &error);
        if (loaded) {
            return loaded;
        }
        // A missing file must not take the town down: its boxes keep the engine's plain surface.
        engine::log_error(error);
        return engine::Shader::from_source("industrial.glsl", "void surface(inout SurfaceData s) {}\n");
    }();
    return shared;
}

std::shared_ptr<engine::ShaderMaterial> material(const std::string& kind, const engine::Color& tint) {
    const int style = industrial_style(kind);
    if (style < 0) {
        return QNV14Materials::get_mat(kind, tint);
    }
    auto& materials = cache();
    Key key{style, tint.r, tint.g, tint.b, tint.a};
    if (const auto it = materials.find(key); it != materials.end()) {
        return it->second;
    }
    auto m = std::make_shared<engine::ShaderMaterial>(shader());
    m->set_shader_parameter("style", style);
    m->set_shader_parameter("tint", tint);
    materials.emplace(std::move(key), m);
    return m;
}

size_t material_count() {
    return cache().size();
}

} // namespace QNV28Industrial
