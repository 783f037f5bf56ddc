// Test helpers for merged geometry: what a mesh node draws in world space, and checks that points agree.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/scene3d/mesh_instance_3d.h"

namespace testing_env {

inline void expect_near(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// What a mesh node draws, as world-space vertex positions.
inline std::vector<glm::vec3> world_vertices(const engine::MeshInstance3D& node) {
    std::vector<glm::vec3> out;
    for (size_t s = 0; s < node.mesh->surface_count(); ++s) {
        for (const glm::vec3& p : node.mesh->surface(s).arrays.positions) {
            out.push_back(node.global_transform().xform(p));
        }
    }
    return out;
}

// Every wanted point is drawn by one got point, one for one.
inline void expect_same_points(const std::vector<glm::vec3>& got, const std::vector<glm::vec3>& want,
                               const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    std::vector<bool> used(got.size(), false);
    size_t unmatched = 0;
    for (const glm::vec3& w : want) {
        size_t i = 0;
        while (i < got.size() && (used[i] || glm::distance(got[i], w) > 1e-3f)) {
            ++i;
        }
        if (i < got.size()) {
            used[i] = true;
        } else {
            ++unmatched;
        }
    }
    EXPECT_EQ(unmatched, 0u) << what;
}

} // namespace testing_env
