// Affine transforms (a 3×3 basis and an origin) and axis-aligned boxes, in metres with y up.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Transform3D {
    glm::mat3 basis{1.0f}; // columns are the local x, y and z axes
    glm::vec3 origin{0.0f};

    Transform3D() = default;
    Transform3D(const glm::mat3& b, const glm::vec3& o) : basis(b), origin(o) {}
    static Transform3D from(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
    static Transform3D translated(const glm::vec3& offset) { return {glm::mat3(1.0f), offset}; }

    Transform3D operator*(const Transform3D& other) const {
        return {basis * other.basis, basis * other.origin + origin};
    }
    glm::vec3 xform(const glm::vec3& p) const { return basis * p + origin; }
    glm::vec3 xform_normal(const glm::vec3& n) const; // by the inverse transpose, normalised
    Transform3D affine_inverse() const;
    glm::mat4 matrix() const;
    // Rotation and scale read back from the basis (no shear assumed).
    glm::vec3 scale() const;
    glm::quat rotation() const;
    bool operator==(const Transform3D&) const = default;
};

// Euler angles in radians applied in Y, X, Z order (yaw, then pitch, then roll), the order that keeps a
// character's heading separate from its tilt.
glm::quat quat_from_euler(const glm::vec3& euler);
glm::vec3 euler_from_quat(const glm::quat& q);

struct AABB {
    glm::vec3 position{0.0f}; // the lower corner
    glm::vec3 size{0.0f};

    glm::vec3 end() const { return position + size; }
    glm::vec3 center() const { return position + size * 0.5f; }
    bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
    AABB merged(const AABB& other) const;
    AABB expanded_to(const glm::vec3& point) const;
    AABB grown(float by) const { return {position - glm::vec3(by), size + glm::vec3(2.0f * by)}; }
    AABB transformed(const Transform3D& t) const;
    bool operator==(const AABB&) const = default;
};

} // namespace engine
