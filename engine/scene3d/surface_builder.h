// Builds a mesh surface vertex by vertex: identical vertices merged into an indexed surface, smooth normals
// generated per smoothing group, and several meshes appended under transforms into one (for batching).
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "engine/scene3d/mesh.h"

namespace engine {

class SurfaceBuilder {
public:
    // Attributes for the vertices added after them, as in immediate-mode drawing.
    void set_normal(const glm::vec3& n) { normal_ = n; }
    void set_uv(const glm::vec2& uv) { uv_ = uv; }
    void set_uv2(const glm::vec2& uv) { uv2_ = uv; }
    void set_color(const glm::vec4& c) { color_ = c; }
    // Vertices of one group share normals where they share a position; -1 keeps every face flat.
    void set_smooth_group(int group) { smooth_group_ = group; }
    // Three vertices make a triangle, counter-clockwise seen from the front.
    void add_vertex(const glm::vec3& position);
    // Switches to indexed mode (later vertices are referenced by add_index).
    void add_index(uint32_t index);

    // Starts from a surface of a mesh, its corners as they are (an indexed surface is kept indexed).
    void create_from(const Mesh& mesh, size_t surface = 0);
    // Appends a surface of a mesh under a transform (positions moved, normals turned).
    void append_from(const Mesh& mesh, size_t surface, const Transform3D& transform);
    // Merges vertices equal in every attribute into one, giving an indexed surface.
    void index();
    // Turns an indexed surface back into a plain list of triangle corners.
    void deindex();
    // Area-weighted smooth normals: vertices of one smoothing group at one position share their normal.
    void generate_normals();

    size_t vertex_count() const { return vertices_.size(); }
    size_t index_count() const { return indices_.size(); }
    const MeshArrays& arrays();
    MeshArrays take_arrays();
    // A new mesh with the built surface (or the surface added to mesh); null when nothing was built.
    std::shared_ptr<Mesh> commit(std::shared_ptr<Material> material = nullptr);
    void clear();

private:
    struct Vertex {
        glm::vec3 position{0.0f};
        glm::vec3 normal{0.0f};
        glm::vec2 uv{0.0f};
        glm::vec2 uv2{0.0f};
        glm::vec4 color{1.0f};
        int smooth_group = 0;
        bool operator==(const Vertex&) const = default;
    };
    void append(const MeshArrays& arrays, const Transform3D* transform);

    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    glm::vec3 normal_{0.0f};
    glm::vec2 uv_{0.0f};
    glm::vec2 uv2_{0.0f};
    glm::vec4 color_{1.0f};
    int smooth_group_ = 0;
    bool has_normals_ = false;
    bool has_uv_ = false;
    bool has_uv2_ = false;
    bool has_colors_ = false;
    MeshArrays built_;
};

// One piece of a merge: a surface of a mesh placed by a transform.
struct MeshPart {
    std::shared_ptr<Mesh> mesh;
    Transform3D transform;
    size_t surface = 0;
};

// One indexed surface holding every part, in the parts' common space; null when there is nothing to merge.
std::shared_ptr<Mesh> merge_meshes(std::span<const MeshPart> parts, std::shared_ptr<Material> material = nullptr);

} // namespace engine
