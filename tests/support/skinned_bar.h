// A skinned bar for skinning tests: a flat strip from y = 0 to y = 2, facing +z, 0.4 wide, on a skeleton of two
// bones, the root at the origin and its child at y = 1. Vertices up to y = 0.5 follow the root only, from
// y = 1.5 the child only, and blend between.
#pragma once

#include <algorithm>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene3d/mesh_instance_3d.h"

namespace skinned_bar {

constexpr float HALF_WIDTH = 0.2f;
constexpr int ROWS = 9; // every 0.25 m

inline std::shared_ptr<engine::Mesh> mesh() {
    engine::MeshArrays a;
    for (int r = 0; r < ROWS; ++r) {
        const float y = 2.0f * static_cast<float>(r) / static_cast<float>(ROWS - 1);
        const float child = std::clamp(y - 0.5f, 0.0f, 1.0f);
        for (float x : {-HALF_WIDTH, HALF_WIDTH}) {
            a.positions.emplace_back(x, y, 0.0f);
            a.normals.emplace_back(0.0f, 0.0f, 1.0f);
            a.joints.emplace_back(0, 1, 0, 0);
            a.weights.emplace_back(1.0f - child, child, 0.0f, 0.0f);
        }
        if (r > 0) {
            const uint32_t l = static_cast<uint32_t>(2 * r), below = l - 2;
            a.indices.insert(a.indices.end(), {below, below + 1, l + 1, below, l + 1, l});
        }
    }
    return engine::Mesh::from_arrays(std::move(a));
}

struct Bar {
    engine::Skeleton3D* skeleton = nullptr;
    engine::MeshInstance3D* body = nullptr;
};

// The skeleton under parent and the bar under the skeleton, bound to it.
inline Bar add(engine::Node* parent, std::shared_ptr<engine::Mesh> bar_mesh = mesh()) {
    Bar bar;
    bar.skeleton = parent->add_new<engine::Skeleton3D>("skeleton");
    bar.skeleton->add_bone("root", -1, engine::Transform3D());
    bar.skeleton->add_bone("tip", 0, engine::Transform3D::translated({0, 1, 0}));
    auto skin = std::make_shared<engine::Skin>();
    skin->binds = {{0, glm::mat4(1.0f)}, {1, glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))}};
    bar.body = bar.skeleton->add_new<engine::MeshInstance3D>("bar");
    bar.body->mesh = std::move(bar_mesh);
    bar.body->skin = std::move(skin);
    bar.body->skeleton = bar.skeleton;
    return bar;
}

} // namespace skinned_bar
