// MultiMesh instance arrays and bounds.
#include "engine/scene3d/multimesh.h"

#include <algorithm>

namespace engine {

// Holds per-instance transforms, colours and custom data in parallel arrays and caches the bounds
// of all instances. Writes that land bump revision_, which aabb() compares to decide whether to
// recompute. Set the flags first, then the count, then the values: a setter ignores an index
// outside its own array, so colours are dropped if use_colors was off at the last resize.
void MultiMesh::set_instance_count(int count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    transforms_.resize(n);
    // Growing from 2 to 5 keeps entries 0 and 1 and fills 2 to 4 with white; with the flag off the
    // array is emptied.
    colors_.resize(use_colors ? n : 0, Color::white());
    custom_.resize(use_custom_data ? n : 0, glm::vec4(0.0f));
    ++revision_;
}

int MultiMesh::drawn_count() const {
    // With 10 instances, -1 gives 10, 4 gives 4 and 25 gives 10.
    return visible_instance_count < 0 ? instance_count() : std::min(visible_instance_count, instance_count());
}

void MultiMesh::set_instance_transform(int index, const Transform3D& t) {
    if (index >= 0 && static_cast<size_t>(index) < transforms_.size()) {
        transforms_[static_cast<size_t>(index)] = t;
        ++revision_;
    }
}

void MultiMesh::set_instance_color(int index, const Color& c) {
    if (index >= 0 && static_cast<size_t>(index) < colors_.size()) {
        colors_[static_cast<size_t>(index)] = c;
        ++revision_;
    }
}

Color MultiMesh::instance_color(int index) const {
    return index >= 0 && static_cast<size_t>(index) < colors_.size() ? colors_[static_cast<size_t>(index)]
                                                                     : Color::white();
}

void MultiMesh::set_instance_custom_data(int index, const glm::vec4& data) {
    if (index >= 0 && static_cast<size_t>(index) < custom_.size()) {
        custom_[static_cast<size_t>(index)] = data;
        ++revision_;
    }
}

glm::vec4 MultiMesh::instance_custom_data(int index) const {
    return index >= 0 && static_cast<size_t>(index) < custom_.size() ? custom_[static_cast<size_t>(index)]
                                                                     : glm::vec4(0.0f);
}

AABB MultiMesh::aabb() const {
    const uint64_t mesh_revision = mesh ? mesh->revision() : 0;
    // The public mesh pointer can be swapped, or the mesh edited, without touching revision_, so
    // both are compared as well.
    if (aabb_revision_ != revision_ || aabb_mesh_ != mesh.get() || aabb_mesh_revision_ != mesh_revision) {
        aabb_ = {};
        if (mesh) {
            const AABB local = mesh->aabb();
            for (size_t i = 0; i < transforms_.size(); ++i) {
                const AABB box = local.transformed(transforms_[i]);
                // The first box starts the union, so the default AABB takes no part in it.
                aabb_ = i == 0 ? box : aabb_.merged(box);
            }
        }
        aabb_revision_ = revision_;
        aabb_mesh_ = mesh.get();
        aabb_mesh_revision_ = mesh_revision;
    }
    return aabb_;
}

} // namespace engine
