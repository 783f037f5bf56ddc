// QNTextures — the completion pass and its two-sided atlas copies.
#include "game/geometry/textures.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/world/v47_rifts.h"

namespace QNTextures {

namespace {

// One instance serves the whole process through res(). The shader is made on first need and kept,
// while clear_cache empties only the map.
struct Resources {
    std::shared_ptr<engine::Shader> two_sided;
    // Keyed by the atlas material's id, which is never reused within the process.
    std::unordered_map<uint64_t, std::shared_ptr<engine::Material>> double_mats;
};

Resources& res() {
    static Resources r;
    return r;
}

// The world's tree comes first, so a root that is not attached yet is still sliced on the tree of
// its world; the current tree is the last resort.
engine::SceneTree* tree_for(engine::Node* root, engine::Node* world_root) {
    if (world_root != nullptr && world_root->get_tree() != nullptr) {
        return world_root->get_tree();
    }
    if (root != nullptr && root->get_tree() != nullptr) {
        return root->get_tree();
    }
    return engine::SceneTree::current();
}

// The colour material of a node the pass may replace, or null.
std::shared_ptr<engine::StandardMaterial> plain_material(engine::Node* node, bool& cylinder) {
    std::shared_ptr<engine::Material> override_material;
    cylinder = false;
    if (auto* m = dynamic_cast<engine::MeshInstance3D*>(node)) {
        override_material = m->material_override;
        // Only a single mesh can report a cylinder. Cylinders drawn through a multi-mesh leave the
        // flag false and get their tile by colour.
        cylinder = m->mesh && m->mesh->primitive() == engine::PrimitiveKind::Cylinder;
    } else if (auto* mm = dynamic_cast<engine::MultiMeshInstance3D*>(node)) {
        override_material = mm->material_override;
    } else {
        return nullptr;
    }
    // A missing override, or one of another class, fails the cast and gives null, so the node
    // keeps its look.
    auto standard = std::dynamic_pointer_cast<engine::StandardMaterial>(override_material);
    if (!standard || standard->transparency != engine::Transparency::Disabled || standard->emission_enabled) {
        return nullptr;
    }
    return standard;
}

void retexture(engine::GeometryInstance3D* node, const engine::StandardMaterial& old, bool cylinder) {
    const engine::Color tint = old.albedo_color;
    QNMaterials::apply(node, tile_for(tint, cylinder), tint.lightened(0.18f), 0.55f, true);
    // The old material is still readable although apply has just replaced the override, because
    // the caller's shared pointer keeps it alive.
    if (old.cull_mode == engine::CullMode::Disabled) {
        node->material_override = double_mat(node->material_override);
    }
}

} // namespace

int tile_for(const engine::Color& albedo, bool cylinder) {
    if (cylinder) {
        return 3;
    }
    // Green is tested before warm, so (0.4, 0.5, 0.1) gives 0 although its red also exceeds 1.3
    // times its blue. (0.5, 0.4, 0.3) gives 4; greys and black pass neither strict test and give
    // 8.
    if (albedo.g > 1.12f * albedo.r) {
        return 0;
    }
    if (albedo.r > 1.3f * albedo.b) {
        return 4;
    }
    return 8;
}

std::shared_ptr<engine::Material> double_mat(const std::shared_ptr<engine::Material>& atlas_material) {
    if (!atlas_material) {
        return nullptr;
    }
    auto& r = res();
    if (const auto it = r.double_mats.find(atlas_material->id()); it != r.double_mats.end()) {
        return it->second;
    }
    if (!r.two_sided) {
        r.two_sided = QNMaterials::atlas_shader()->variant(engine::CullMode::Disabled, false);
    }
    // The atlas material is shared by other nodes, so the shader is swapped on a duplicate;
    // changing the original would make all of them two-sided.
    auto copy = atlas_material->duplicate();
    if (auto* shader_material = dynamic_cast<engine::ShaderMaterial*>(copy.get())) {
        shader_material->shader = r.two_sided;
    }
    r.double_mats.emplace(atlas_material->id(), copy);
    return copy;
}

engine::Task<bool> complete_async(engine::Node* root, std::vector<engine::Node*> protected_nodes,
                                  engine::Node* world_root, int64_t ticket) {
    engine::SceneTree* tree = tree_for(root, world_root);
    // These pointers are only compared by address, never followed, so a protected node freed
    // during a wait does no harm here.
    const std::unordered_set<const engine::Node*> guarded(protected_nodes.begin(), protected_nodes.end());
    // Weak handles: the scene may lose nodes while the pass waits for the next frame.
    std::vector<engine::NodeRef<engine::Node>> stack;
    if (root != nullptr) {
        stack.emplace_back(root);
    }
    while (!stack.empty()) {
        if (!co_await V47Rifts::slice(tree, ticket, LABEL)) {
            co_return false;
        }
        // The handle is resolved after the wait, not before it, since the node may have been freed
        // meanwhile.
        engine::Node* node = stack.back().get();
        stack.pop_back();
        if (node == nullptr || guarded.contains(node) || node->is_behaviour()) {
            continue;
        }
        std::vector<engine::NodeRef<engine::Node>> children;
        children.reserve(node->get_child_count());
        // The child list is copied into weak handles because it may change during the waits in the
        // loop below.
        for (const auto& child : node->get_children()) {
            children.emplace_back(child.get());
        }
        std::vector<engine::NodeRef<engine::Node>> pushed;
        for (const auto& ref : children) {
            if (!co_await V47Rifts::slice(tree, ticket, LABEL)) {
                co_return false;
            }
            engine::Node* child = ref.get();
            if (child == nullptr || guarded.contains(child)) {
                continue;
            }
            bool cylinder = false;
            if (auto old = plain_material(child, cylinder)) {
                // The cast holds because plain_material returns a material only for mesh and
                // multi-mesh instances. Nodes are converted as children, so root's own material is
                // never touched.
                retexture(static_cast<engine::GeometryInstance3D*>(child), *old, cylinder);
            }
            if (dynamic_cast<engine::Node3D*>(child) != nullptr) {
                pushed.push_back(ref);
            }
        }
        stack.insert(stack.end(), pushed.begin(), pushed.end());
    }
    co_return true;
}

void clear_cache() {
    // Nodes wearing a copy keep it through their own pointer. As ids are never reused, entries for
    // forgotten atlas materials would otherwise pile up unused.
    res().double_mats.clear();
}
size_t cache_size() {
    return res().double_mats.size();
}

} // namespace QNTextures
