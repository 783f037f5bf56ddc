// The surface builder: vertex merging, smooth normals and mesh merging.
#include "engine/scene3d/surface_builder.h"

#include <cstring>
#include <unordered_map>

#include <glm/geometric.hpp>

namespace engine {

namespace {

// Hash of the raw bytes of a value made only of floats and ints (no padding in the types used here).
template <typename T> size_t bytes_hash(const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    size_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(T); ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
}

// The group is part of the key so that faces meeting at one position but in different groups keep
// separate normals, leaving a hard edge between them.
struct PositionKey {
    glm::vec3 position;
    int group;
    bool operator==(const PositionKey&) const = default;
};

} // namespace

// Copies the current attributes into the vertex, so setters called later affect only later
// vertices. A has flag turns on once a value differs from its default, and arrays() leaves out a
// channel whose flag is still off.
void SurfaceBuilder::add_vertex(const glm::vec3& position) {
    vertices_.push_back({position, normal_, uv_, uv2_, color_, smooth_group_});
    has_normals_ = has_normals_ || normal_ != glm::vec3(0.0f);
    has_uv_ = has_uv_ || uv_ != glm::vec2(0.0f);
    has_uv2_ = has_uv2_ || uv2_ != glm::vec2(0.0f);
    has_colors_ = has_colors_ || color_ != glm::vec4(1.0f);
}

void SurfaceBuilder::add_index(uint32_t index) {
    indices_.push_back(index);
}

// Clearing also resets the current attributes and smoothing group. A surface index out of range
// leaves the builder empty.
void SurfaceBuilder::create_from(const Mesh& mesh, size_t surface) {
    clear();
    if (surface < mesh.surface_count()) {
        append(mesh.surface(surface).arrays, nullptr);
    }
}

void SurfaceBuilder::append_from(const Mesh& mesh, size_t surface, const Transform3D& transform) {
    if (surface < mesh.surface_count()) {
        append(mesh.surface(surface).arrays, &transform);
    }
}

// Shared by create_from, which passes no transform, and append_from. Incoming vertices take the
// default smoothing group 0, whatever set_smooth_group last chose, so a later generate_normals
// smooths across pieces that touch.
void SurfaceBuilder::append(const MeshArrays& a, const Transform3D* t) {
    // Appending to an indexed surface keeps it indexed; an unindexed piece gets its own indices.
    if (!vertices_.empty() && indices_.empty() && a.indexed()) {
        // Gives the vertices already present the indices they had implicitly: 3 loose corners
        // become 0, 1, 2. Without this, they would drop out of the surface once the new piece's
        // indices arrive.
        for (uint32_t i = 0; i < vertices_.size(); ++i) {
            indices_.push_back(i);
        }
    }
    // Incoming indices count from their own surface's start and must be shifted: after 3 existing
    // vertices, index 0 of the piece becomes 3.
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    // A negative determinant means the transform mirrors, as a scale of (-1, 1, 1) does.
    const bool flip = t != nullptr && glm::determinant(t->basis) < 0.0f;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        Vertex v;
        v.position = t ? t->xform(a.positions[i]) : a.positions[i];
        if (!a.normals.empty()) {
            v.normal = t ? t->xform_normal(a.normals[i]) : a.normals[i];
        }
        // Missing channels are filled with defaults so every vertex is complete; if another piece
        // does have the channel, arrays() can still emit it at full length.
        v.uv = a.uvs.empty() ? glm::vec2(0.0f) : a.uvs[i];
        v.uv2 = a.uv2s.empty() ? glm::vec2(0.0f) : a.uv2s[i];
        v.color = a.colors.empty() ? glm::vec4(1.0f) : a.colors[i];
        vertices_.push_back(v);
    }
    has_normals_ = has_normals_ || !a.normals.empty();
    has_uv_ = has_uv_ || !a.uvs.empty();
    has_uv2_ = has_uv2_ || !a.uv2s.empty();
    has_colors_ = has_colors_ || !a.colors.empty();
    // Stays unindexed only when neither side has indices; an unindexed piece joining an indexed
    // surface gets sequential ones.
    if (a.indexed() || !indices_.empty()) {
        const size_t count = a.indexed() ? a.indices.size() : a.positions.size();
        for (size_t i = 0; i < count; i += 3) {
            uint32_t tri[3];
            for (size_t k = 0; k < 3; ++k) {
                tri[k] = base + (a.indexed() ? a.indices[i + k] : static_cast<uint32_t>(i + k));
            }
            if (flip) {
                std::swap(tri[1], tri[2]); // a mirroring transform turns the faces inside out
            }
            indices_.insert(indices_.end(), tri, tri + 3);
        }
    } else if (flip) {
        // With no indices to reorder, the winding is turned by swapping the vertices themselves,
        // from base on so earlier triangles are untouched.
        for (size_t i = base; i + 2 < vertices_.size(); i += 3) {
            std::swap(vertices_[i + 1], vertices_[i + 2]);
        }
    }
}

// Corner order and count are kept; only the vertices shrink. Two triangles of a quad given as 6
// corners, 2 of them repeats, end as 4 vertices and 6 indices. An existing index list is carried
// through the same remapping.
void SurfaceBuilder::index() {
    std::vector<uint32_t> corners = indices_;
    if (corners.empty()) {
        corners.resize(vertices_.size());
        for (uint32_t i = 0; i < corners.size(); ++i) {
            corners[i] = i;
        }
    }
    auto hash = [](const Vertex& v) { return bytes_hash(v); };
    std::unordered_map<Vertex, uint32_t, decltype(hash)> seen(vertices_.size() * 2 + 1, hash);
    std::vector<Vertex> merged;
    std::vector<uint32_t> remap(vertices_.size());
    for (uint32_t i = 0; i < vertices_.size(); ++i) {
        // emplace leaves an equal earlier vertex in place, so its second value is the merged index
        // whether or not this vertex was new.
        const auto [it, added] = seen.emplace(vertices_[i], static_cast<uint32_t>(merged.size()));
        if (added) {
            merged.push_back(vertices_[i]);
        }
        remap[i] = it->second;
    }
    for (uint32_t& c : corners) {
        c = remap[c];
    }
    vertices_ = std::move(merged);
    indices_ = std::move(corners);
}

// Makes one vertex per index, so shared vertices are duplicated and those no index names are
// dropped.
void SurfaceBuilder::deindex() {
    if (indices_.empty()) {
        return;
    }
    std::vector<Vertex> corners;
    corners.reserve(indices_.size());
    for (uint32_t i : indices_) {
        corners.push_back(vertices_[i]);
    }
    vertices_ = std::move(corners);
    indices_.clear();
}

// Replaces any normals already set. Winding decides which side they point to, so triangles must
// already be counter-clockwise seen from the front.
void SurfaceBuilder::generate_normals() {
    const bool indexed = !indices_.empty();
    const size_t corners = indexed ? indices_.size() : vertices_.size();
    auto corner = [&](size_t i) { return indexed ? indices_[i] : static_cast<uint32_t>(i); };
    // Face normals weighted by area (the cross product's length) summed per shared position.
    auto hash = [](const PositionKey& k) { return bytes_hash(k); };
    std::unordered_map<PositionKey, glm::vec3, decltype(hash)> sums(vertices_.size() * 2 + 1, hash);
    std::vector<glm::vec3> flat(vertices_.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < corners; i += 3) {
        const uint32_t a = corner(i);
        const uint32_t b = corner(i + 1);
        const uint32_t c = corner(i + 2);
        const glm::vec3 n =
            glm::cross(vertices_[b].position - vertices_[a].position, vertices_[c].position - vertices_[a].position);
        for (uint32_t v : {a, b, c}) {
            if (vertices_[v].smooth_group < 0) {
                // Ungrouped vertices sum by vertex number, not position, so in an unindexed
                // surface each corner gets just its own face's normal.
                flat[v] += n;
            } else {
                sums[{vertices_[v].position, vertices_[v].smooth_group}] += n;
            }
        }
    }
    for (size_t v = 0; v < vertices_.size(); ++v) {
        const glm::vec3 n =
            vertices_[v].smooth_group < 0 ? flat[v] : sums[{vertices_[v].position, vertices_[v].smooth_group}];
        const float len = glm::length(n);
        // A vertex with no face, or only zero-area ones, has a zero sum and gets straight up
        // rather than a division by zero.
        vertices_[v].normal = len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    has_normals_ = true;
}

// Rebuilds from scratch on each call into the one member buffer, so a returned reference shows the
// new contents after the next call. Each channel is either empty or as long as the positions.
const MeshArrays& SurfaceBuilder::arrays() {
    built_ = MeshArrays{};
    for (const Vertex& v : vertices_) {
        built_.positions.push_back(v.position);
        if (has_normals_) {
            built_.normals.push_back(v.normal);
        }
        if (has_uv_) {
            built_.uvs.push_back(v.uv);
        }
        if (has_uv2_) {
            built_.uv2s.push_back(v.uv2);
        }
        if (has_colors_) {
            built_.colors.push_back(v.color);
        }
    }
    built_.indices = indices_;
    return built_;
}

MeshArrays SurfaceBuilder::take_arrays() {
    arrays();
    // Only the built copy is moved out; the vertices and indices stay, so the builder can be
    // extended and built again.
    return std::move(built_);
}

std::shared_ptr<Mesh> SurfaceBuilder::commit(std::shared_ptr<Material> material) {
    if (vertices_.empty()) {
        return nullptr;
    }
    return Mesh::from_arrays(take_arrays(), std::move(material));
}

void SurfaceBuilder::clear() {
    *this = SurfaceBuilder();
}

// Parts with a null mesh or a surface index out of range add nothing.
std::shared_ptr<Mesh> merge_meshes(std::span<const MeshPart> parts, std::shared_ptr<Material> material) {
    SurfaceBuilder builder;
    for (const MeshPart& part : parts) {
        if (part.mesh) {
            builder.append_from(*part.mesh, part.surface, part.transform);
        }
    }
    if (builder.vertex_count() == 0) {
        return nullptr;
    }
    // Reached when every part was unindexed. One indexed part is enough for append to have indexed
    // the whole, and then no vertices are merged across parts.
    if (builder.index_count() == 0) {
        builder.index();
    }
    return builder.commit(std::move(material));
}

} // namespace engine
