// Test helper: a vector agrees with the expected one in each component.
#pragma once

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

namespace testing_env {

inline void expect_near(const glm::vec3& got, const glm::vec3& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

} // namespace testing_env
