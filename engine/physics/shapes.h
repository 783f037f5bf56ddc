// Collision shape resources. A shape is shared by the collision shapes that use it; changing it rebuilds
// them. Sizes are full extents, heights are total heights (caps included), as the scene's meshes use them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class Shape3D;

// Something built from a shape that must be rebuilt when the shape changes. Users form an intrusive list
// so that joining and leaving stay constant time with thousands of bodies on one shared shape.
class ShapeUser {
public:
    ShapeUser() = default;
    ShapeUser(const ShapeUser&) = delete;
    ShapeUser& operator=(const ShapeUser&) = delete;
    virtual ~ShapeUser();

    void watch(Shape3D* shape);
    Shape3D* watched() const { return watched_; }

protected:
    virtual void shape_changed() = 0;

private:
    friend class Shape3D;
    Shape3D* watched_ = nullptr;
    ShapeUser* prev_ = nullptr;
    ShapeUser* next_ = nullptr;
};

class Shape3D {
public:
    enum class Kind : uint8_t { Box, Sphere, Capsule, Cylinder, Convex, Concave, HeightMap };

    explicit Shape3D(Kind kind) : kind_(kind) {}
    Shape3D(const Shape3D&) = delete;
    Shape3D& operator=(const Shape3D&) = delete;
    virtual ~Shape3D();

    Kind kind() const { return kind_; }

protected:
    void changed();

private:
    friend class ShapeUser;
    Kind kind_;
    ShapeUser* users_ = nullptr;
};

class BoxShape3D : public Shape3D {
public:
    explicit BoxShape3D(glm::vec3 size = glm::vec3(1.0f)) : Shape3D(Kind::Box), size_(size) {}
    glm::vec3 get_size() const { return size_; }
    void set_size(glm::vec3 size);

private:
    glm::vec3 size_;
};

class SphereShape3D : public Shape3D {
public:
    explicit SphereShape3D(float radius = 0.5f) : Shape3D(Kind::Sphere), radius_(radius) {}
    float get_radius() const { return radius_; }
    void set_radius(float radius);

private:
    float radius_;
};

// A round shape upright along y, of a radius and a total height: what the capsule and the cylinder share.
class UprightShape3D : public Shape3D {
public:
    float get_radius() const { return radius_; }
    float get_height() const { return height_; }
    void set_radius(float radius);
    void set_height(float height);

protected:
    UprightShape3D(Kind kind, float radius, float height) : Shape3D(kind), radius_(radius), height_(height) {}

private:
    float radius_;
    float height_;
};

// The height includes both caps.
class CapsuleShape3D : public UprightShape3D {
public:
    explicit CapsuleShape3D(float radius = 0.5f, float height = 2.0f) : UprightShape3D(Kind::Capsule, radius, height) {}
};

class CylinderShape3D : public UprightShape3D {
public:
    explicit CylinderShape3D(float radius = 0.5f, float height = 2.0f)
        : UprightShape3D(Kind::Cylinder, radius, height) {}
};

// The convex hull of the points.
class ConvexPolygonShape3D : public Shape3D {
public:
    explicit ConvexPolygonShape3D(std::vector<glm::vec3> points = {})
        : Shape3D(Kind::Convex), points_(std::move(points)) {}
    const std::vector<glm::vec3>& get_points() const { return points_; }
    void set_points(std::vector<glm::vec3> points);

private:
    std::vector<glm::vec3> points_;
};

// Triangles, three points each; both faces are solid to rays. It never moves, so it suits static bodies.
class ConcavePolygonShape3D : public Shape3D {
public:
    explicit ConcavePolygonShape3D(std::vector<glm::vec3> faces = {})
        : Shape3D(Kind::Concave), faces_(std::move(faces)) {}
    const std::vector<glm::vec3>& get_faces() const { return faces_; }
    void set_faces(std::vector<glm::vec3> faces);

private:
    std::vector<glm::vec3> faces_;
};

// A grid of map_width × map_depth heights, row by row along z, one metre apart, centred on the origin in x
// and z; heights are local y values.
class HeightMapShape3D : public Shape3D {
public:
    HeightMapShape3D() : Shape3D(Kind::HeightMap) {}
    HeightMapShape3D(int map_width, int map_depth, std::vector<float> map_data)
        : Shape3D(Kind::HeightMap), map_width_(map_width), map_depth_(map_depth), map_data_(std::move(map_data)) {}
    int get_map_width() const { return map_width_; }
    int get_map_depth() const { return map_depth_; }
    const std::vector<float>& get_map_data() const { return map_data_; }
    void set_map(int map_width, int map_depth, std::vector<float> map_data);

private:
    int map_width_ = 2;
    int map_depth_ = 2;
    std::vector<float> map_data_ = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
