// Bounds of the visible meshes of a subtree.
#include "engine/scene3d/visible_bounds.h"

#include <glm/geometric.hpp>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

namespace engine {

namespace {

// Walks the subtree depth first, multiplying each child's transform onto its parent's and joining
// the mesh boxes on the way back up; the starting node's own mesh is not counted.
constexpr float SMALLEST_DIAGONAL = 0.001f;

struct Union {
    AABB box;
    // Without this flag the first part would be merged with the default box and the result would
    // reach to the origin.
    bool any = false;
    void add(const AABB& part) {
        box = any ? box.merged(part) : part;
        any = true;
    }
};

} // namespace

AABB visible_bounds(const Node& node, const Transform3D& transform) {
    Union result;
    for (const auto& owned : node.get_children()) {
        const auto* child = dynamic_cast<const Node3D*>(owned.get());
        if (child == nullptr || !child->is_visible()) {
            continue;
        }
        const Transform3D placed = transform * child->transform();
        if (const auto* drawn = dynamic_cast<const MeshInstance3D*>(child); drawn != nullptr && drawn->mesh) {
            result.add(drawn->mesh->aabb().transformed(placed));
        }
        const AABB below = visible_bounds(*child, placed);
        // Also drops the zero box of a subtree without meshes, which would otherwise add a point
        // at the origin.
        if (glm::length(below.size) > SMALLEST_DIAGONAL) {
            result.add(below);
        }
    }
    return result.box;
}

} // namespace engine
