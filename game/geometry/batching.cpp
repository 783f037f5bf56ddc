// QNBatching — the per-subtree merge of static meshes.
#include "game/geometry/batching.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <exception>
#include <map>
#include <unordered_set>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene3d/surface_builder.h"
#include "game/world/v47_rifts.h"

namespace QNBatching {

namespace {

using Guarded = std::unordered_set<const engine::Node*>;

// What members of one batch share. The render layers belong to it too: a batch must not show a part to a
// camera that its own node was hidden from.
struct Key {
    // Compared by address, so two materials with equal settings in separate objects land in
    // separate batches. Parts merge when their builder shares one object, as QNMaterials::get_mat
    // does for equal arguments.
    const engine::Material* material = nullptr;
    int64_t sector_x = 0;
    int64_t sector_z = 0;
    engine::ShadowCasting shadow = engine::ShadowCasting::On;
    // Compared exactly. place() stores a passed-down range only when it is above 0, so a NaN never
    // gets in here, where it would break the map's ordering.
    float range = 0.0f;
    uint32_t layers = 0;
    auto operator<=>(const Key&) const = default;
};

struct Group {
    // References instead of raw pointers, because the pass may wait between filing a mesh and
    // merging it, and the mesh can be freed meanwhile.
    std::vector<engine::NodeRef<engine::MeshInstance3D>> members;
};

// The groups of one level, in the order their first member came.
struct Groups {
    // Only for lookup: its order follows material addresses, which differ from run to run. The
    // merge walks the list instead, so batches come out in child order.
    std::map<Key, size_t> index;
    std::vector<Group> list;
    void add(const Key& key, engine::MeshInstance3D* member) {
        // The size taken before the insert is the slot that the emplace_back below fills; for a
        // known key the value is ignored and the stored slot is used.
        const auto [it, added] = index.emplace(key, list.size());
        if (added) {
            list.emplace_back();
        }
        list[it->second].members.emplace_back(member);
    }
};

float metres(const engine::Node& node, const char* key) {
    const double v = engine::to_float(node.get_meta(key), 0.0);
    return static_cast<float>(std::clamp(v, 0.0, 1e7));
}

// The range for everything below node: its own detail range, else the larger of the one passed down and its
// structure range.
float subtree_range(const engine::Node& node, float inherited) {
    // A detail range wins even when it is smaller. With 120 passed down, a detail_range of 60
    // gives 60, while a structure_range of 60 leaves 120 and one of 200 gives 200. A result of 0
    // means each part is ranged by its own size.
    if (node.has_meta("detail_range")) {
        return metres(node, "detail_range");
    }
    return std::max(inherited, node.has_meta("structure_range") ? metres(node, "structure_range") : 0.0f);
}

// The world root is asked first, since the node being batched may not be in a tree yet; the
// current tree is the last resort.
engine::SceneTree* tree_for(engine::Node* node, engine::Node* world_root) {
    if (world_root != nullptr && world_root->get_tree() != nullptr) {
        return world_root->get_tree();
    }
    if (node != nullptr && node->get_tree() != nullptr) {
        return node->get_tree();
    }
    return engine::SceneTree::current();
}

engine::Task<bool> slice(engine::SceneTree* tree, int64_t ticket) {
    // Returning here without suspending is what lets optimize_now finish in one resume; the tree
    // is null in that case and must not be touched.
    if (ticket <= 0) {
        co_return true;
    }
    co_return co_await V47Rifts::slice(tree, ticket, LABEL);
}

// Ranges a candidate and files it under its key; a giant stays as it is.
void place(engine::MeshInstance3D& mesh, float range, Groups& groups) {
    const float size = extent(mesh);
    if (size > UNTOUCHED_EXTENT) {
        return;
    }
    // Range and shadow have to be settled before the key is built below, because both are part of
    // it. They stay on the mesh even if it finds no partner to merge with.
    mesh.visibility_range_end = range > 0.0f ? range : range_for_extent(size);
    if (size < 1.0f) {
        mesh.cast_shadow = engine::ShadowCasting::Off;
    }
    // The node's origin decides the sector, not its bounds: x = 39.9 falls in cell 0, 40 in cell 1
    // and -0.1 in cell -1.
    const glm::vec3 at = mesh.global_position();
    groups.add({mesh.material_override.get(), grid_index(at.x, SECTOR), grid_index(at.z, SECTOR), mesh.cast_shadow,
                mesh.visibility_range_end, mesh.layers},
               &mesh);
}

// Replaces a group's members by one node under parent; the members go at once, so no later step meets them.
engine::Task<bool> merge_group(const engine::NodeRef<engine::Node>& parent_ref, const Group& group,
                               engine::SceneTree* tree, int64_t ticket) {
    // All waiting is done up front, one slice per member. Nothing below suspends, so the raw
    // pointers taken from here on stay valid until the swap is finished.
    for (size_t i = 0; i < group.members.size(); ++i) {
        const bool alive = co_await slice(tree, ticket);
        if (!alive) {
            co_return false;
        }
    }
    engine::Node* parent = parent_ref.get();
    if (parent == nullptr) {
        co_return false;
    }
    std::vector<engine::MeshInstance3D*> members;
    for (const auto& ref : group.members) {
        // A member freed or moved elsewhere during the slices is dropped. The parent check matters
        // because merge() reads transforms local to this parent and the members are removed from
        // it afterwards.
        if (engine::MeshInstance3D* m = ref.get(); m != nullptr && m->get_parent() == parent) {
            members.push_back(m);
        }
    }
    if (members.size() < 2) {
        co_return true;
    }
    const Merged merged = merge(members, nullptr);
    if (!merged.mesh) {
        co_return true;
    }
    // The batch is built while the first member is still in place, since its material, shadow
    // mode, range and layers are copied from it.
    parent->add(batch_node(merged, *members.front()));
    for (engine::MeshInstance3D* m : members) {
        parent->remove_child(m);
    }
    co_return true;
}

// Batches one node's direct children and recurses into plain 3D children first. Groups never cross
// levels, so a pivot keeps its own batches and can still move them. The guarded set lives in
// optimize's frame, which outlasts every level because it awaits them.
engine::Task<bool> level(engine::NodeRef<engine::Node> node_ref, const Guarded* guarded, float inherited,
                         engine::SceneTree* tree, int64_t ticket) {
    engine::Node* node = node_ref.get();
    if (node == nullptr || guarded->contains(node) || node->is_behaviour() ||
        node->has_meta("v58_required_shell_batched")) {
        co_return true;
    }
    const float range = subtree_range(*node, inherited);
    // A snapshot of references, because the child list may change during a slice and walking it
    // directly would then break.
    std::vector<engine::NodeRef<engine::Node>> children;
    children.reserve(node->get_child_count());
    for (const auto& child : node->get_children()) {
        children.emplace_back(child.get());
    }
    Groups groups;
    for (const auto& child_ref : children) {
        const bool alive = co_await slice(tree, ticket);
        // The node itself may have been freed during the wait, which ends the whole pass and not
        // just this level.
        if (!alive || !node_ref) {
            co_return false;
        }
        engine::Node* child = child_ref.get();
        if (child == nullptr || child->get_parent() != node_ref.get() || guarded->contains(child) ||
            child->is_behaviour() || water_or_terrain(*child)) {
            continue;
        }
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child)) {
            if (mergeable(*mesh)) {
                place(*mesh, range, groups);
            }
            continue; // the parts of a mesh node belong to it
        }
        if (dynamic_cast<engine::Node3D*>(child) != nullptr) {
            const bool done = co_await level(child_ref, guarded, range, tree, ticket);
            if (!done) {
                co_return false;
            }
        }
    }
    // Merging starts only after every child was visited, so the child list is not altered mid-walk
    // and a new batch is not picked up again by this pass.
    for (const Group& group : groups.list) {
        if (group.members.size() < 2) {
            continue;
        }
        const bool done = co_await merge_group(node_ref, group, tree, ticket);
        if (!done) {
            co_return false;
        }
    }
    co_return true;
}

} // namespace

int64_t grid_index(float v, float size) {
    constexpr double LIMIT = 1e12;
    // Rounding down instead of toward zero keeps the cells beside 0 apart: with size 40, -0.5
    // gives -1 and 0.5 gives 0.
    const double q = std::floor(static_cast<double>(v) / size);
    // Clamping lets a NaN through, and converting one to an integer is undefined, so it is caught
    // first. The limit keeps the conversion below within int64_t.
    if (std::isnan(q)) {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(q, -LIMIT, LIMIT));
}

float extent(const engine::MeshInstance3D& node) {
    if (!node.mesh) {
        return 0.0f;
    }
    const glm::vec3 scale = node.global_transform().scale();
    return glm::length(node.mesh->aabb().size * glm::abs(scale));
}

bool water_or_terrain(const engine::Node& node) {
    return node.has_meta("water_level") || node.has_meta("water_surface") || node.name == "TraversableTerrain";
}

bool mergeable(const engine::MeshInstance3D& node) {
    // The override is required because the batch draws all members with that one material; a mesh
    // relying on its surface's own material would lose its look.
    if (!node.mesh || node.mesh->surface_count() != 1 || node.mesh->joint_count() > 0 || node.skin ||
        node.get_child_count() > 0 || !node.is_visible() || !node.material_override) {
        return false;
    }
    // Materials of other types, such as the shader materials from QNMaterials, give null here and
    // count as mergeable.
    const auto* standard = dynamic_cast<const engine::StandardMaterial*>(node.material_override.get());
    return standard == nullptr || standard->transparency == engine::Transparency::Disabled;
}

float range_for_extent(float extent) {
    // The bounds belong to the longer range: 0.99 m gives 48, exactly 1 m gives 90 and exactly 4 m
    // gives 180.
    if (extent < 1.0f) {
        return 48.0f;
    }
    return extent < 4.0f ? 90.0f : 180.0f;
}

std::unique_ptr<engine::MeshInstance3D> batch_node(const Merged& merged, const engine::MeshInstance3D& first) {
    auto batch = std::make_unique<engine::MeshInstance3D>();
    batch->mesh = merged.mesh;
    batch->material_override = first.material_override;
    batch->cast_shadow = first.cast_shadow;
    batch->visibility_range_end = first.visibility_range_end;
    batch->layers = first.layers;
    // Only a position is needed, as the members' rotations and scales went into the merged mesh.
    batch->set_position(merged.origin);
    return batch;
}

Merged merge(std::span<engine::MeshInstance3D* const> members, const engine::Node3D* space) {
    const engine::Transform3D to_space =
        space != nullptr ? space->global_transform().affine_inverse() : engine::Transform3D{};
    std::vector<engine::MeshPart> parts;
    glm::vec3 sum(0.0f);
    for (engine::MeshInstance3D* m : members) {
        if (m == nullptr || !m->mesh) {
            continue;
        }
        // Without a space the local transforms are used as they are, so the members must share one
        // parent for the result to line up.
        const engine::Transform3D place = space != nullptr ? to_space * m->global_transform() : m->transform();
        parts.push_back({m->mesh, place, 0});
        sum += place.origin;
    }
    if (parts.empty()) {
        return {};
    }
    Merged out;
    // Parts are re-centred on the mean: origins at x = 2 and x = 6 put the node at 4 and the parts
    // at -2 and +2. The empty check above also prevents a division by zero.
    out.origin = sum / static_cast<float>(parts.size());
    for (engine::MeshPart& part : parts) {
        part.transform.origin -= out.origin;
    }
    out.mesh = engine::merge_meshes(parts);
    return out;
}

engine::Task<bool> optimize(engine::Node* node, std::vector<engine::Node*> protected_nodes, float range,
                            engine::Node* world_root, int64_t ticket) {
    // Kept in this coroutine's frame, and the list is taken by value, so both survive the waits
    // after the caller's own copy is gone.
    const Guarded guarded(protected_nodes.begin(), protected_nodes.end());
    engine::SceneTree* tree = ticket > 0 ? tree_for(node, world_root) : nullptr;
    const float passed = std::isfinite(range) ? std::max(range, 0.0f) : 0.0f;
    co_return co_await level(engine::NodeRef<engine::Node>(node), &guarded, passed, tree, ticket);
}

bool optimize_now(engine::Node* node, std::vector<engine::Node*> protected_nodes, float range) {
    // Without a ticket no slice is taken, so the pass never waits and has ended when the first resume returns.
    auto handle = optimize(node, std::move(protected_nodes), range, nullptr, 0).release();
    handle.resume();
    const bool done = handle.done();
    // The error and the result are copied out before destroy() frees the promise that holds them.
    // Rethrowing comes last so that the frame is released on the failing path too.
    const std::exception_ptr error = done ? handle.promise().error : nullptr;
    const bool ok = done && handle.promise().value.value_or(false);
    handle.destroy();
    if (error) {
        std::rethrow_exception(error);
    }
    return ok;
}

} // namespace QNBatching
