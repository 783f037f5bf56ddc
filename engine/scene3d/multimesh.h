// Many copies of one mesh drawn in one call: per-instance transforms and, when switched on, colours and
// four floats of custom data.
#pragma once

#include <memory>
#include <vector>

#include "engine/image/color.h"
#include "engine/scene3d/mesh.h"

namespace engine {

class MultiMesh {
public:
    std::shared_ptr<Mesh> mesh;
    // Switch these on before setting the count.
    bool use_colors = false;
    bool use_custom_data = false;

    // Resizes the instance arrays; new instances are at the origin, white, with zero custom data.
    void set_instance_count(int count);
    int instance_count() const { return static_cast<int>(transforms_.size()); }
    // How many of the first instances are drawn; -1 draws all of them.
    int visible_instance_count = -1;
    int drawn_count() const;

    void set_instance_transform(int index, const Transform3D& t);
    const Transform3D& instance_transform(int index) const { return transforms_.at(static_cast<size_t>(index)); }
    void set_instance_color(int index, const Color& c);
    Color instance_color(int index) const;
    void set_instance_custom_data(int index, const glm::vec4& data);
    glm::vec4 instance_custom_data(int index) const;

    // The bounds of every instance's mesh (not only the drawn ones).
    AABB aabb() const;
    uint64_t revision() const { return revision_; }

private:
    std::vector<Transform3D> transforms_;
    std::vector<Color> colors_;
    std::vector<glm::vec4> custom_;
    mutable AABB aabb_;
    mutable uint64_t aabb_revision_ = ~0ull;
    mutable uint64_t aabb_mesh_revision_ = ~0ull;
    mutable const Mesh* aabb_mesh_ = nullptr;
    uint64_t revision_ = 0;
};

} // namespace engine
