// QNV14Materials — the world-space materials and their cache.
#include "game/geometry/v14_materials.h"

#include <map>
#include <tuple>
#include <unordered_map>

#include "game/geometry/surface_shaders.h"
#include "game/geometry/visual.h"

namespace QNV14Materials {

namespace {

using Key = std::tuple<std::string, float, float, float, float>;

// Holds the shaders apart from the cached materials, since uses_shader recognises materials by
// shader pointer: clearing the cache must not replace the shaders, or meshes still holding older
// materials would no longer be recognised.
struct Resources {
    std::shared_ptr<engine::Shader> shader;
    std::shared_ptr<engine::Shader> two_sided;
    // Keyed by the kind's text and the exact tint components, so an unknown kind gets its own
    // entry even though it draws as style 1.
    std::map<Key, std::shared_ptr<engine::ShaderMaterial>> cache;
};

Resources& res() {
    static Resources r;
    return r;
}

// These numbers go to the shader as "style", so they cannot be renumbered here alone.
const std::unordered_map<std::string, int>& styles() {
    static const std::unordered_map<std::string, int> table = {
        {"marble", 0},  {"white_stone", 1}, {"limestone", 2},       {"sandstone", 3},
        {"asphalt", 4}, {"paving", 5},      {"glass", 6},           {"paint", 7},
        {"wood", 8},    {"mosaic", 9},      {"linen", 10},          {"white_limestone", 11},
        {"gold", 12},   {"brick", 13},      {"medieval_stone", 14},
    };
    return table;
}

// A tag set to false counts as absent.
bool water_surface(const engine::Node* n) {
    return n->has_meta("water_surface") && engine::to_bool(n->get_meta("water_surface"), true);
}

} // namespace

std::shared_ptr<engine::Shader> shader() {
    auto& r = res();
    if (!r.shader) {
        r.shader = SurfaceShaders::world_space();
    }
    return r.shader;
}

// Derived from shader() with culling disabled, which yields a second pointer that uses_shader has
// to compare as well.
std::shared_ptr<engine::Shader> two_sided_shader() {
    auto& r = res();
    if (!r.two_sided) {
        r.two_sided = shader()->variant(engine::CullMode::Disabled, false);
    }
    return r.two_sided;
}

// Reads the stored pointers without creating the shaders: before the first material is made the
// answer is false, as it is for null.
bool uses_shader(const engine::Material* material) {
    const auto* m = dynamic_cast<const engine::ShaderMaterial*>(material);
    if (m == nullptr || !m->shader) {
        return false;
    }
    const auto& r = res();
    return (r.shader && m->shader == r.shader) || (r.two_sided && m->shader == r.two_sided);
}

int style_of(const std::string& kind) {
    const auto it = styles().find(kind);
    return it == styles().end() ? 1 : it->second;
}

// The result is shared by all users of the same kind and tint, so changing a parameter on it
// changes every one of them.
std::shared_ptr<engine::ShaderMaterial> get_mat(const std::string& kind, const engine::Color& tint) {
    auto& cache = res().cache;
    Key key{kind, tint.r, tint.g, tint.b, tint.a};
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    const bool both_sides = kind == "white_limestone" || kind == "gold";
    auto m = std::make_shared<engine::ShaderMaterial>(both_sides ? two_sided_shader() : shader());
    m->set_shader_parameter("style", style_of(kind));
    m->set_shader_parameter("tint", tint);
    cache.emplace(std::move(key), m);
    return m;
}

engine::MeshInstance3D* box(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                            const std::string& kind, const engine::Color& tint, bool collision) {
    auto* node = QNVisual::box(parent, position, size, engine::Color::white());
    if (node == nullptr) {
        return nullptr;
    }
    node->material_override = get_mat(kind, tint);
    if (collision) {
        // The collider goes under the parent, beside the mesh rather than below it, so both use
        // the same position.
        QNVisual::collider(parent, position, size);
    }
    return node;
}

// Walks the tree with its own stack instead of recursion. A skipped mesh, such as water, still has
// its children visited.
void apply_tree(engine::Node* root, const std::string& kind) {
    if (root == nullptr) {
        return;
    }
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<engine::MeshInstance3D*>(n);
            m != nullptr && m->mesh && !water_surface(m) && !uses_shader(m->material_override.get())) {
            m->material_override = get_mat(kind);
        }
        const auto& children = n->get_children();
        // Pushed last to first so the first child is popped first; the test before the decrement
        // keeps the unsigned index from wrapping on an empty list.
        for (size_t i = children.size(); i-- > 0;) {
            stack.push_back(children[i].get());
        }
    }
}

// Meshes keep their materials alive through their own shared pointers; the next get_mat builds a
// new one.
void clear_cache() {
    res().cache.clear();
}
size_t cache_size() {
    return res().cache.size();
}

} // namespace QNV14Materials
