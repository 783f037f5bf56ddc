// QNMaterials — atlas, face and garment materials with their caches.
#include "game/geometry/materials.h"

#include <map>
#include <tuple>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/surface_shaders.h"

namespace QNMaterials {

namespace {

using AtlasKey = std::tuple<int, float, float, float, float, float, bool, float>;

struct Cache {
    // Holding shared pointers means an entry keeps its material alive even when no node uses it,
    // until clear_cache().
    std::map<AtlasKey, std::shared_ptr<engine::ShaderMaterial>> atlas;
    std::map<bool, std::shared_ptr<engine::ShaderMaterial>> faces;
    std::map<std::pair<int, int>, std::shared_ptr<engine::ShaderMaterial>> garments;
};

// Shaders and textures live for the process; the material cache is emptied at every era load.
struct Resources {
    // Each of these stays null until its first request, so a process that never draws a face or
    // garment does not load the sheet.
    std::shared_ptr<engine::Texture2D> atlas;
    std::shared_ptr<engine::Texture2D> sheet;
    std::shared_ptr<engine::Shader> atlas_shader;
    std::shared_ptr<engine::Shader> face_shader;
    std::shared_ptr<engine::Shader> garment_shader;
    Cache cache;
};

// Built on the first call, so no other static's initialisation order matters.
Resources& res() {
    static Resources r;
    return r;
}

// A missing asset must not take the scene down: it draws as plain white instead.
std::shared_ptr<engine::Texture2D> load_texture(const char* relative) {
    // The callers keep whatever comes back, so a failed load is logged once and the white image
    // stays for the rest of the process without another try.
    std::string error;
    auto texture = engine::Texture2D::load(engine::asset_path(relative), &error);
    if (!texture) {
        engine::log_error(error);
        texture = engine::Texture2D::from_image(engine::Image::filled(4, 4, engine::Color::white()));
    }
    return texture;
}

// Clamped so that the atlas tiles never wrap into each other.
engine::TextureParam clamped(std::shared_ptr<engine::Texture2D> texture) {
    return {std::move(texture), engine::Sampler{.linear = true, .mipmaps = true, .repeat = false}};
}

} // namespace

std::shared_ptr<engine::Texture2D> atlas() {
    auto& r = res();
    if (!r.atlas) {
        r.atlas = load_texture("assets/textures/material_atlas.png");
    }
    return r.atlas;
}

// Shared by the face and garment materials, which each read their own part of it.
std::shared_ptr<engine::Texture2D> sheet() {
    auto& r = res();
    if (!r.sheet) {
        r.sheet = load_texture("assets/references/CharacterDesign.png");
    }
    return r.sheet;
}

std::shared_ptr<engine::Shader> atlas_shader() {
    auto& r = res();
    if (!r.atlas_shader) {
        r.atlas_shader = SurfaceShaders::atlas();
    }
    return r.atlas_shader;
}

std::shared_ptr<engine::ShaderMaterial> get_mat(int tile, const engine::Color& tint, float uv_scale, bool world,
                                                float metallic) {
    // Equal arguments return the same object, which lets QNBatching merge the nodes using it.
    // Setting a parameter on a returned material would therefore change every node that shares it,
    // while its key stayed the same.
    auto& cache = res().cache.atlas;
    // Floats are matched exactly, so a tint or scale that differs by a rounding error makes a
    // further material.
    const AtlasKey key{tile, tint.r, tint.g, tint.b, tint.a, uv_scale, world, metallic};
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    auto m = std::make_shared<engine::ShaderMaterial>(atlas_shader());
    m->set_shader_parameter("atlas", clamped(atlas()));
    // Floor modulo so that an out-of-range index still names a tile of the grid.
    const int column = ((tile % 4) + 4) % 4;
    // Taking the column off first makes the division exact: tile 7 gives column 3 and row 1, tile
    // 12 gives column 0 and row 3.
    const int row = (tile - column) / 4;
    m->set_shader_parameter("tile", glm::vec2(static_cast<float>(column), static_cast<float>(row)));
    m->set_shader_parameter("tint", tint);
    m->set_shader_parameter("uv_scale", uv_scale);
    m->set_shader_parameter("world", world);
    m->set_shader_parameter("metal", metallic);
    // Blends from 0.86 at metallic 0 down to 0.37 at 1; the 0.65 of the metal tiles gives about
    // 0.54.
    m->set_shader_parameter("roughness", 0.86f + (0.37f - 0.86f) * metallic);
    cache.emplace(key, m);
    return m;
}

float metallic_of(int tile) {
    return tile == 7 || tile == 12 ? 0.65f : 0.0f;
}

// Hands back the node it was given, so calls can be nested. Null or a node without geometry passes
// through unchanged.
engine::Node* apply(engine::Node* node, int tile, const engine::Color& tint, float uv_scale, bool world) {
    if (auto* geometry = dynamic_cast<engine::GeometryInstance3D*>(node)) {
        geometry->material_override = get_mat(tile, tint, uv_scale, world, metallic_of(tile));
    }
    return node;
}

// Walks the subtree with its own stack instead of recursion and gives tile 3 to cylinders only;
// other meshes keep their material, but their children are still searched.
void tree(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    std::vector<engine::Node*> stack{node};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        // The kit's cone is a cylinder mesh with a top radius of 0, so it counts as one.
        if (auto* m = dynamic_cast<engine::MeshInstance3D*>(n);
            m != nullptr && m->mesh && m->mesh->primitive() == engine::PrimitiveKind::Cylinder) {
            apply(m, 3, engine::Color::white(), 0.65f, true);
            // Whatever hangs below a cylinder is skipped and keeps its materials.
            continue;
        }
        const auto& children = n->get_children();
        // Pushed last to first so that children are popped in their own order.
        for (size_t i = children.size(); i-- > 0;) {
            stack.push_back(children[i].get());
        }
    }
}

std::shared_ptr<engine::ShaderMaterial> face(bool female) {
    auto& r = res();
    if (const auto it = r.cache.faces.find(female); it != r.cache.faces.end()) {
        return it->second;
    }
    // The shader is kept outside the cache, so after clear_cache() only the material is built
    // again.
    if (!r.face_shader) {
        r.face_shader = SurfaceShaders::face();
    }
    auto m = std::make_shared<engine::ShaderMaterial>(r.face_shader);
    m->set_shader_parameter("sheet", clamped(sheet()));
    m->set_shader_parameter("region_offset", female ? glm::vec2(0.455f, 0.468f) : glm::vec2(0.455f, 0.1554f));
    m->set_shader_parameter("region_size", female ? glm::vec2(0.090f, 0.112f) : glm::vec2(0.091f, 0.110f));
    r.cache.faces.emplace(female, m);
    return m;
}

std::shared_ptr<engine::ShaderMaterial> garment(int part, int era) {
    auto& r = res();
    // Part and era go to the shader unchecked, and each new pair adds an entry.
    const std::pair<int, int> key{part, era};
    if (const auto it = r.cache.garments.find(key); it != r.cache.garments.end()) {
        return it->second;
    }
    if (!r.garment_shader) {
        r.garment_shader = SurfaceShaders::garment();
    }
    auto m = std::make_shared<engine::ShaderMaterial>(r.garment_shader);
    m->set_shader_parameter("sheet", clamped(sheet()));
    m->set_shader_parameter("part", part);
    m->set_shader_parameter("era", era);
    r.cache.garments.emplace(key, m);
    return m;
}

// Nodes already drawn keep their materials through their own pointers. A later request with the
// same arguments builds a new object, so nodes from before and after a clear no longer share a
// batch.
void clear_cache() {
    auto& cache = res().cache;
    cache.atlas.clear();
    cache.faces.clear();
    cache.garments.clear();
}

// Counts materials only, not the textures and shaders; faces add two at most.
size_t cache_size() {
    const auto& cache = res().cache;
    return cache.atlas.size() + cache.faces.size() + cache.garments.size();
}

} // namespace QNMaterials
