// Bullet shapes from shape resources.
#include "engine/physics/bullet_shape.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <glm/geometric.hpp>

#include "engine/core/finite.h"

namespace engine::physics_detail {
namespace {

// Coordinates beyond this are treated as broken input rather than fed to Bullet's trees.
constexpr float MAX_COORDINATE = 1.0e7f;
// Bullet keeps a rounding margin inside boxes and cylinders; thin ones need a thinner margin.
constexpr float DEFAULT_MARGIN = 0.04f;

// NaN fails here as well as zero, negative and huge values, so callers can turn any bad size into
// a null shape with one test.
bool positive(float v) {
    return std::isfinite(v) && v > 0.0f && v < MAX_COORDINATE;
}

// A quarter of the smallest half extent, capped at the default: 0.1 gives 0.025, and 0.16 or more
// gives 0.04. The margin thus stays well inside even a thin shape.
float inner_margin(float smallest_half) {
    return std::min(DEFAULT_MARGIN, smallest_half * 0.25f);
}

std::unique_ptr<BuiltShape> box(const BoxShape3D& s, glm::vec3 scale, float grow) {
    // Growth is added after scaling, so it is a distance in world units: a size of 2 at scale 3
    // grown by 0.1 gives a half extent of 3.1.
    const glm::vec3 half = s.get_size() * scale * 0.5f + glm::vec3(grow);
    if (!positive(half.x) || !positive(half.y) || !positive(half.z)) {
        return nullptr;
    }
    auto built = std::make_unique<BuiltShape>();
    auto shape = std::make_unique<btBoxShape>(to_bt(half));
    shape->setMargin(inner_margin(std::min({half.x, half.y, half.z})));
    built->shape = std::move(shape);
    return built;
}

std::unique_ptr<BuiltShape> sphere(const SphereShape3D& s, glm::vec3 scale, float grow) {
    // A Bullet sphere has one radius, so an uneven scale cannot be followed; the largest axis is
    // taken and the ball covers the stretched shape.
    const float r = s.get_radius() * std::max({scale.x, scale.y, scale.z}) + grow;
    if (!positive(r)) {
        return nullptr;
    }
    auto built = std::make_unique<BuiltShape>();
    built->shape = std::make_unique<btSphereShape>(r);
    return built;
}

std::unique_ptr<BuiltShape> capsule(const CapsuleShape3D& s, glm::vec3 scale, float grow) {
    const float r = s.get_radius() * std::max(scale.x, scale.z) + grow;
    // The full height, caps included, grows at both ends. With radius 0.5, height 2 and grow 0.1
    // this gives r 0.6 and h 2.2, so the distance between cap centres stays 1.0 and only the
    // radius carries the growth.
    const float h = s.get_height() * scale.y + 2.0f * grow;
    // The height is not required to be positive, because a short one is still usable as a ball;
    // only a non-finite or huge one is refused.
    if (!positive(r) || !std::isfinite(h) || h >= MAX_COORDINATE) {
        return nullptr;
    }
    auto built = std::make_unique<BuiltShape>();
    // Bullet's height is the distance between the cap centres; a capsule shorter than its width is a ball.
    built->shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
    return built;
}

std::unique_ptr<BuiltShape> cylinder(const CylinderShape3D& s, glm::vec3 scale, float grow) {
    const float r = s.get_radius() * std::max(scale.x, scale.z) + grow;
    const float half_h = s.get_height() * scale.y * 0.5f + grow;
    if (!positive(r) || !positive(half_h)) {
        return nullptr;
    }
    auto built = std::make_unique<BuiltShape>();
    // Bullet takes half extents here, and its plain cylinder stands along y, which matches the
    // height being scaled by y.
    auto shape = std::make_unique<btCylinderShape>(btVector3(r, half_h, r));
    shape->setMargin(inner_margin(std::min(r, half_h)));
    built->shape = std::move(shape);
    return built;
}

std::unique_ptr<BuiltShape> convex(const ConvexPolygonShape3D& s, glm::vec3 scale, float grow) {
    auto shape = std::make_unique<btConvexHullShape>();
    // The bounds start inverted, so the first accepted point sets both of them.
    glm::vec3 lo(MAX_COORDINATE), hi(-MAX_COORDINATE);
    int count = 0;
    for (const glm::vec3& p : s.get_points()) {
        const glm::vec3 q = p * scale;
        // A bad point is dropped alone; the rest may still make a hull, which the count and the
        // extents decide after the loop.
        if (!engine::finite(q) || glm::any(glm::greaterThan(glm::abs(q), glm::vec3(MAX_COORDINATE)))) {
            continue;
        }
        // Passing false puts off the bounding box update, which would otherwise run for each
        // point; recalcLocalAabb must therefore follow the loop.
        shape->addPoint(to_bt(q), false);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
        ++count;
    }
    // A hull needs volume; flat or single points would make the support mapping meaningless.
    if (count < 4 || glm::any(glm::lessThanEqual(hi - lo, glm::vec3(1e-6f)))) {
        return nullptr;
    }
    shape->recalcLocalAabb();
    // The hull is the points themselves: no rounding margin added around them unless grown.
    shape->setMargin(grow);
    auto built = std::make_unique<BuiltShape>();
    built->shape = std::move(shape);
    return built;
}

std::unique_ptr<BuiltShape> concave(const ConcavePolygonShape3D& s, glm::vec3 scale) {
    const auto& faces = s.get_faces();
    auto built = std::make_unique<BuiltShape>();
    auto mesh = std::make_unique<btTriangleMesh>();
    // Three corners make a face; one or two left over at the end are ignored.
    for (size_t i = 0; i + 2 < faces.size(); i += 3) {
        const glm::vec3 a = faces[i] * scale, b = faces[i + 1] * scale, c = faces[i + 2] * scale;
        if (!engine::finite(a) || !engine::finite(b) || !engine::finite(c)) {
            continue;
        }
        const glm::vec3 extent = glm::max(glm::max(glm::abs(a), glm::abs(b)), glm::abs(c));
        if (glm::any(glm::greaterThan(extent, glm::vec3(MAX_COORDINATE)))) {
            continue;
        }
        // The cross product's length is twice the triangle's area, so this drops slivers and
        // repeated corners, which have no usable normal.
        if (glm::length(glm::cross(b - a, c - a)) <= 1e-12f) {
            continue;
        }
        mesh->addTriangle(to_bt(a), to_bt(b), to_bt(c), false);
        // Keeps Bullet's triangle numbers translatable to source faces. If face 1 of three is
        // dropped, faces holds {0, 2}, and Bullet's triangle 1 is source face 2. It must be pushed
        // exactly once for each added triangle.
        built->faces.push_back(static_cast<int>(i / 3));
    }
    if (mesh->getNumTriangles() == 0) {
        return nullptr;
    }
    // The shape keeps a plain pointer to the mesh. Moving the unique_ptr afterwards leaves the
    // mesh at the same address, and BuiltShape then keeps it alive beside the shape.
    built->shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    built->mesh = std::move(mesh);
    return built;
}

std::unique_ptr<BuiltShape> height_map(const HeightMapShape3D& s, glm::vec3 scale) {
    const int w = s.get_map_width(), d = s.get_map_depth();
    const auto& data = s.get_map_data();
    // The sizes are checked before they are cast, so a negative one never becomes a huge size_t,
    // and the product is taken in size_t so that it cannot overflow int.
    if (w < 2 || d < 2 || static_cast<size_t>(w) * static_cast<size_t>(d) != data.size() || !positive(scale.x) ||
        !positive(scale.y) || !positive(scale.z)) {
        return nullptr;
    }
    float lo = data.front(), hi = data.front();
    for (float h : data) {
        // One bad sample refuses the whole map: a sample's position in the array is its place in
        // the grid, so it cannot be left out as a mesh face can.
        if (!std::isfinite(h) || std::fabs(h) > MAX_COORDINATE) {
            return nullptr;
        }
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    auto built = std::make_unique<BuiltShape>();
    // Bullet reads the heights through a pointer and does not copy them, so the shape must be
    // given this copy, not the resource's array. Resizing it later would leave the shape with a
    // dangling pointer.
    built->heights = data;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(w, d, built->heights.data(), lo, hi, 1, false);
    shape->setLocalScaling(to_bt(scale));
    // Undoes Bullet's centring: heights from 2 to 6 at y scale 0.5 have their middle at 2, so the
    // object must be placed 2 higher along its own y axis.
    built->offset = btVector3(0, (lo + hi) * 0.5f * scale.y, 0);
    built->shape = std::move(shape);
    return built;
}

} // namespace

// The length of each basis column becomes the scale and the normalised column the rotation: (0, 3,
// 0) gives scale 3 and axis (0, 1, 0). On false, scale may be partly written and rigid is
// untouched, so neither may be used.
bool split_transform(const Transform3D& t, btTransform& rigid, glm::vec3& scale) {
    if (!engine::finite(t.origin) || glm::any(glm::greaterThan(glm::abs(t.origin), glm::vec3(MAX_COORDINATE)))) {
        return false;
    }
    glm::vec3 axes[3] = {t.basis[0], t.basis[1], t.basis[2]};
    for (int i = 0; i < 3; ++i) {
        scale[i] = glm::length(axes[i]);
        // Written as negated comparisons so that a NaN length is refused too.
        if (!(scale[i] > 1e-6f) || !(scale[i] < MAX_COORDINATE)) {
            return false;
        }
        axes[i] /= scale[i];
    }
    // Bullet's basis is given row by row; glm's columns are the axes.
    rigid.setBasis(
        btMatrix3x3(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y, axes[2].y, axes[0].z, axes[1].z, axes[2].z));
    rigid.setOrigin(to_bt(t.origin));
    return true;
}

// Picks the builder by kind(); the casts rely on kind() matching the object's real type. Concave
// and height map shapes are surfaces without an inside, so grow is checked but has no effect on
// them.
std::unique_ptr<BuiltShape> build_shape(const Shape3D& shape, glm::vec3 scale, float grow) {
    if (!std::isfinite(grow) || grow < 0.0f || grow >= MAX_COORDINATE) {
        return nullptr;
    }
    // Growing never makes a degenerate shape usable.
    if (grow > 0.0f && !build_shape(shape, scale, 0.0f)) {
        return nullptr;
    }
    switch (shape.kind()) {
    case Shape3D::Kind::Box:
        return box(static_cast<const BoxShape3D&>(shape), scale, grow);
    case Shape3D::Kind::Sphere:
        return sphere(static_cast<const SphereShape3D&>(shape), scale, grow);
    case Shape3D::Kind::Capsule:
        return capsule(static_cast<const CapsuleShape3D&>(shape), scale, grow);
    case Shape3D::Kind::Cylinder:
        return cylinder(static_cast<const CylinderShape3D&>(shape), scale, grow);
    case Shape3D::Kind::Convex:
        return convex(static_cast<const ConvexPolygonShape3D&>(shape), scale, grow);
    case Shape3D::Kind::Concave:
        return concave(static_cast<const ConcavePolygonShape3D&>(shape), scale);
    case Shape3D::Kind::HeightMap:
        return height_map(static_cast<const HeightMapShape3D&>(shape), scale);
    }
    return nullptr;
}

} // namespace engine::physics_detail
