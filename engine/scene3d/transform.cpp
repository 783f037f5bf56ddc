// Transform and box arithmetic.
#include "engine/scene3d/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

// Builds affine transforms from position, rotation and scale, reads those parts back, and joins or
// moves boxes. The basis holds the rotation's columns, each multiplied by its scale factor, and
// scale and rotation rely on that form to separate them again. The two Euler functions share the
// order Y * X * Z and must change together.
Transform3D Transform3D::from(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& s) {
    glm::mat3 b = glm::mat3_cast(rotation);
    b[0] *= s.x;
    b[1] *= s.y;
    b[2] *= s.z;
    return {b, position};
}

glm::vec3 Transform3D::xform_normal(const glm::vec3& n) const {
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
    // (1, 1, 0) becomes (0.5, 1, 0) before normalising.
    const glm::vec3 out = glm::inverseTranspose(basis) * n;
    const float len = glm::length(out);
    return len > 0.0f ? out / len : out;
}

Transform3D Transform3D::affine_inverse() const {
    const glm::mat3 inv = glm::inverse(basis);
    return {inv, -(inv * origin)};
}

glm::mat4 Transform3D::matrix() const {
    glm::mat4 m(basis);
    m[3] = glm::vec4(origin, 1.0f);
    return m;
}

glm::vec3 Transform3D::scale() const {
    // Lengths lose a mirror's sign, so a negative determinant is charged to x. The basis diag(1,
    // -1, 1) reads back as scale (-1, 1, 1) with a half turn about z.
    const float sign = glm::determinant(basis) < 0.0f ? -1.0f : 1.0f;
    return glm::vec3(glm::length(basis[0]) * sign, glm::length(basis[1]), glm::length(basis[2]));
}

glm::quat Transform3D::rotation() const {
    const glm::vec3 s = scale();
    glm::mat3 r = basis;
    for (int i = 0; i < 3; ++i) {
        if (s[i] != 0.0f) {
            r[i] /= s[i];
        }
    }
    return glm::normalize(glm::quat_cast(r));
}

glm::quat quat_from_euler(const glm::vec3& e) {
    const glm::quat y = glm::angleAxis(e.y, glm::vec3(0, 1, 0));
    const glm::quat x = glm::angleAxis(e.x, glm::vec3(1, 0, 0));
    const glm::quat z = glm::angleAxis(e.z, glm::vec3(0, 0, 1));
    return y * x * z;
}

glm::vec3 euler_from_quat(const glm::quat& q) {
    // The basis of Y * X * Z: m[2][1] = -sin(x).
    const glm::mat3 m = glm::mat3_cast(q);
    const float sx = -m[2][1];
    glm::vec3 e(0.0f);
    if (sx < 0.99999f && sx > -0.99999f) {
        e.x = std::asin(sx);
        e.y = std::atan2(m[2][0], m[2][2]);
        e.z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: the roll folds into the yaw.
        e.x = sx > 0.0f ? glm::half_pi<float>() : -glm::half_pi<float>();
        // Only yaw minus roll (pitch up) or yaw plus roll (pitch down) is left here: yaw 50 and
        // roll 20 degrees at pitch 90 come back as yaw 30, roll 0.
        e.y = std::atan2(-m[0][2], m[0][0]);
        e.z = 0.0f;
    }
    return e;
}

AABB AABB::merged(const AABB& other) const {
    // A default box counts as a point at the origin and stretches the result to it.
    const glm::vec3 lo = glm::min(position, other.position);
    const glm::vec3 hi = glm::max(end(), other.end());
    return {lo, hi - lo};
}

AABB AABB::expanded_to(const glm::vec3& p) const {
    const glm::vec3 lo = glm::min(position, p);
    const glm::vec3 hi = glm::max(end(), p);
    return {lo, hi - lo};
}

AABB AABB::transformed(const Transform3D& t) const {
    // The box of the transformed box: centre moved, half extents through the absolute basis.
    const glm::vec3 c = t.xform(center());
    const glm::vec3 h = size * 0.5f;
    glm::vec3 e(0.0f);
    for (int col = 0; col < 3; ++col) {
        // Absolute values make the extents add up whatever the rotation: half extents of 1 turned
        // 45 degrees about y reach 0.707 + 0.707 = 1.414 along x.
        e += glm::abs(t.basis[col]) * h[col];
    }
    return {c - e, e * 2.0f};
}

} // namespace engine
