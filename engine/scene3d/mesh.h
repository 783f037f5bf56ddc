// Meshes: surfaces of triangles given as arrays (positions, normals, two texture coordinate sets, colours,
// indices), made from the procedural primitives or from arrays, shared by any number of nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene3d/transform.h"

namespace engine {

class Material;

// Vertex attributes of one surface. Every filled array has one entry per position; indices, when present,
// list triangles (three per face, counter-clockwise seen from the front). Colours are linear RGBA. A skinned
// surface also has four joints (indices into its skin's palette) and their four weights per vertex.
struct MeshArrays {
    // Joints a vertex may name, so that a palette index always fits a skin and a vertex attribute.
    static constexpr uint32_t MAX_JOINTS = 256;

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec2> uv2s;
    std::vector<glm::vec4> colors;
    std::vector<glm::uvec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<uint32_t> indices;

    size_t vertex_count() const { return positions.size(); }
    bool indexed() const { return !indices.empty(); }
    bool skinned() const { return !joints.empty(); }
    // One more than the highest joint a vertex names, 0 for a surface without skin.
    uint32_t joint_count() const;
    size_t triangle_count() const { return (indexed() ? indices.size() : positions.size()) / 3; }
    // The triangle corners in drawing order (the positions themselves when not indexed), as trimesh colliders
    // take them.
    std::vector<glm::vec3> corners() const;
    // "" when the arrays are consistent, else what is wrong.
    std::string check() const;
    AABB aabb() const;
};

// The procedural shape a mesh was made from; None for meshes built from arrays.
enum class PrimitiveKind : uint8_t { None, Box, Sphere, Cylinder, Capsule, Plane, Quad, Prism, Torus };

class Mesh {
public:
    struct Surface {
        MeshArrays arrays;
        std::shared_ptr<Material> material; // used when the node has no material override
    };

    Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Unit primitives are centred on the origin.
    static std::shared_ptr<Mesh> box(const glm::vec3& size = glm::vec3(1.0f));
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, float height = 1.0f, int radial_segments = 20,
                                        int rings = 12);
    // Along y; a top or bottom radius of 0 makes a cone.
    static std::shared_ptr<Mesh> cylinder(float top_radius = 0.5f, float bottom_radius = 0.5f, float height = 1.0f,
                                          int radial_segments = 14, int rings = 1, bool cap_top = true,
                                          bool cap_bottom = true);
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.0f, int radial_segments = 16,
                                         int rings = 8);
    // A plane in x-z facing +y, and a quad in x-y facing +z.
    static std::shared_ptr<Mesh> plane(const glm::vec2& size = glm::vec2(1.0f), int subdivide_width = 0,
                                       int subdivide_depth = 0);
    static std::shared_ptr<Mesh> quad(const glm::vec2& size = glm::vec2(1.0f));
    // A triangular prism along z: rectangular base at -y/2, ridge at +y/2 at the fraction left_to_right of x.
    static std::shared_ptr<Mesh> prism(const glm::vec3& size = glm::vec3(1.0f), float left_to_right = 0.5f);
    // A ring in the x-z plane.
    static std::shared_ptr<Mesh> torus(float inner_radius = 0.5f, float outer_radius = 1.0f, int rings = 64,
                                       int ring_segments = 32);
    // A mesh of one surface from arrays; null when the arrays are inconsistent.
    static std::shared_ptr<Mesh> from_arrays(MeshArrays arrays, std::shared_ptr<Material> material = nullptr);

    PrimitiveKind primitive() const { return primitive_; }
    // A unique number for the life of the process, stable for caches keyed by mesh.
    uint64_t id() const { return id_; }
    std::string resource_name;

    size_t surface_count() const { return surfaces_.size(); }
    const Surface& surface(size_t index) const { return surfaces_.at(index); }
    const std::vector<Surface>& surfaces() const { return surfaces_; }
    // Adds a surface; false (and nothing added) when its arrays are inconsistent.
    bool add_surface(MeshArrays arrays, std::shared_ptr<Material> material = nullptr);
    void set_surface_material(size_t index, std::shared_ptr<Material> material);
    void clear_surfaces();
    // Bumped on every change, so uploaded copies know when to refresh.
    uint64_t revision() const { return revision_; }

    AABB aabb() const { return aabb_; }
    size_t triangle_count() const;
    // The palette size the skinned surfaces need (the largest joint count of a surface), 0 without skin.
    uint32_t joint_count() const { return joint_count_; }

private:
    static std::shared_ptr<Mesh> primitive_mesh(MeshArrays arrays, PrimitiveKind kind);
    // The bounds and the joint count, from the surfaces.
    void update_derived();

    std::vector<Surface> surfaces_;
    AABB aabb_;
    uint32_t joint_count_ = 0;
    PrimitiveKind primitive_ = PrimitiveKind::None;
    uint64_t id_ = 0;
    uint64_t revision_ = 0;
};

} // namespace engine
