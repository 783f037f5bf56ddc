// Mesh resources and the procedural primitives.
#include "engine/scene3d/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vector_relational.hpp>

namespace engine {

namespace {

// Builds indexed triangle geometry and keeps it in meshes. The shape functions append vertices
// through add_vertex, directly or by way of add_face, lathe and add_cap, then list triangles with
// add_triangle, which needs positions and normals already in place because it takes the winding
// from them. The filled arrays pass through primitive_mesh and from_arrays to add_surface, which
// accepts them if check reports nothing and then refreshes the bounds, the joint count and the
// revision.
std::atomic<uint64_t> next_mesh_id{1};

// Adds triangle (a, b, c), turned so that it faces the way its vertex normals point; slivers are dropped
// (the poles of a sphere, the apex of a cone).
void add_triangle(MeshArrays& m, uint32_t a, uint32_t b, uint32_t c) {
    // The cross product's length is twice the triangle's area, so the test below drops areas under
    // about 5e-8. A tolerance is needed because sin(pi) in float is not exactly 0, which leaves
    // the last row of a sphere with a tiny radius.
    const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(n, n) < 1e-14f) {
        return;
    }
    // Callers may list corners in either order: a triangle whose cross product opposes the summed
    // normals has two corners swapped, which makes it counter-clockwise seen from the side the
    // normals point to.
    const glm::vec3 facing = m.normals[a] + m.normals[b] + m.normals[c];
    if (glm::dot(n, facing) < 0.0f) {
        std::swap(b, c);
    }
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Grows the three arrays together, which keeps their lengths equal as check demands, and returns
// the new vertex's index.
uint32_t add_vertex(MeshArrays& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// A flat face of three or four corners (in order around it) with one normal.
void add_face(MeshArrays& m, std::initializer_list<glm::vec3> corners, const glm::vec3& normal,
              std::initializer_list<glm::vec2> uvs) {
    // Taken before the corners are added, so the face can be appended to arrays that already hold
    // others. uvs must have at least as many entries as corners, since one is read per corner.
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    auto uv = uvs.begin();
    for (const glm::vec3& p : corners) {
        add_vertex(m, p, normal, *uv++);
    }
    add_triangle(m, first, first + 1, first + 2);
    if (corners.size() == 4) {
        // The quad is split along the diagonal from its first to its third corner.
        add_triangle(m, first, first + 2, first + 3);
    }
}

// One row of a surface of revolution about y: height, radius, the normal's radial and vertical parts, and
// the v texture coordinate.
struct LatheRow {
    float y;
    float radius;
    // Together with normal_y this gives a direction, not a unit vector; lathe normalises it.
    float normal_radial;
    float normal_y;
    float v;
};

// x = sin(angle) * radius, z = cos(angle) * radius; the seam repeats its column for the texture.
void lathe(MeshArrays& m, const std::vector<LatheRow>& rows, int segments) {
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    // With 8 segments a row has 9 vertices: the first and last share a position but have u 0 and
    // 1. Sharing one vertex would squeeze the whole texture backwards into the last segment.
    const int columns = segments + 1;
    for (const LatheRow& row : rows) {
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float a = u * glm::two_pi<float>();
            const float s = std::sin(a);
            const float c = std::cos(a);
            const glm::vec3 n = glm::normalize(glm::vec3(s * row.normal_radial, row.normal_y, c * row.normal_radial));
            add_vertex(m, {s * row.radius, row.y, c * row.radius}, n, {u, row.v});
        }
    }
    // Adding 1 to j, rather than taking 1 from the unsigned size, keeps an empty row list from
    // wrapping round.
    for (size_t j = 0; j + 1 < rows.size(); ++j) {
        for (int i = 0; i < segments; ++i) {
            // a is a vertex of row j and b the one in the same column of the next row. With 8
            // segments, first 0, j 1 and i 2, a is 11 and b is 20. Where a row has radius 0, one
            // of the two triangles collapses and add_triangle drops it.
            const uint32_t a = first + static_cast<uint32_t>(j * columns + i);
            const uint32_t b = a + static_cast<uint32_t>(columns);
            add_triangle(m, a, b, b + 1);
            add_triangle(m, a, b + 1, a + 1);
        }
    }
}

void add_cap(MeshArrays& m, float y, float radius, int segments, bool up) {
    // The pointed end of a cone needs no cap.
    if (radius <= 0.0f) {
        return;
    }
    const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    // The cap has its own vertices, even along the rim it shares with the side, because its
    // normals point straight up or down and not outward.
    const uint32_t centre = add_vertex(m, {0.0f, y, 0.0f}, n, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        const float s = std::sin(a);
        const float c = std::cos(a);
        add_vertex(m, {s * radius, y, c * radius}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * c});
    }
    for (int i = 0; i < segments; ++i) {
        // The order of corners is the same for both caps; add_triangle turns them by the normal.
        // With 8 segments the last triangle uses centre + 8 and centre + 9, the repeated seam
        // vertex.
        add_triangle(m, centre, centre + 1 + static_cast<uint32_t>(i), centre + 2 + static_cast<uint32_t>(i));
    }
}

} // namespace

std::string MeshArrays::check() const {
    const size_t n = positions.size();
    // These four arrays are optional: an empty one passes, but one that is present must have an
    // entry per vertex.
    if ((!normals.empty() && normals.size() != n) || (!uvs.empty() && uvs.size() != n) ||
        (!uv2s.empty() && uv2s.size() != n) || (!colors.empty() && colors.size() != n)) {
        return "vertex arrays of different lengths";
    }
    // Joints and weights come as a pair: one without the other is refused.
    if (joints.size() != weights.size() || (!joints.empty() && joints.size() != n)) {
        return "joints and weights do not match the vertices";
    }
    for (const glm::uvec4& j : joints) {
        // All four slots are tested whatever their weights, so an unused slot must still hold an
        // index in range.
        if (glm::any(glm::greaterThanEqual(j, glm::uvec4(MAX_JOINTS)))) {
            return "joint index out of range";
        }
    }
    if (indexed()) {
        if (indices.size() % 3 != 0) {
            return "index count is not a multiple of 3";
        }
        for (uint32_t i : indices) {
            if (i >= n) {
                return "index out of range";
            }
        }
    } else if (n % 3 != 0) {
        // Without indices, each run of three vertices is a triangle. Entirely empty arrays pass,
        // as 0 is a multiple of 3.
        return "vertex count is not a multiple of 3";
    }
    return "";
}

uint32_t MeshArrays::joint_count() const {
    uint32_t count = 0;
    for (const glm::uvec4& j : joints) {
        // The highest index plus one, not the number of distinct joints: a single vertex with
        // joints (0, 3, 0, 0) gives 4. Slots with zero weight count as well.
        count = std::max({count, j.x + 1, j.y + 1, j.z + 1, j.w + 1});
    }
    return count;
}

std::vector<glm::vec3> MeshArrays::corners() const {
    if (!indexed()) {
        return positions;
    }
    std::vector<glm::vec3> out;
    out.reserve(indices.size());
    for (const uint32_t i : indices) {
        // The bounds-checked access throws on a bad index, which matters for arrays that have not
        // been through check.
        out.push_back(positions.at(i));
    }
    return out;
}

AABB MeshArrays::aabb() const {
    if (positions.empty()) {
        return {};
    }
    // Starts as a zero-sized box at the first vertex, not at the origin, which would otherwise be
    // drawn into the bounds of geometry lying far from it.
    AABB box{positions.front(), glm::vec3(0.0f)};
    for (const glm::vec3& p : positions) {
        box = box.expanded_to(p);
    }
    return box;
}

Mesh::Mesh() : id_(next_mesh_id.fetch_add(1)) {}

bool Mesh::add_surface(MeshArrays arrays, std::shared_ptr<Material> material) {
    // A refusal happens before anything is touched, so the mesh and its revision stay as they
    // were.
    if (!arrays.check().empty()) {
        return false;
    }
    surfaces_.push_back({std::move(arrays), std::move(material)});
    update_derived();
    ++revision_;
    return true;
}

void Mesh::set_surface_material(size_t index, std::shared_ptr<Material> material) {
    // An index past the end is ignored. Bounds and joint count depend on the arrays alone, so a
    // new material changes nothing but the revision.
    if (index < surfaces_.size()) {
        surfaces_[index].material = std::move(material);
        ++revision_;
    }
}

void Mesh::clear_surfaces() {
    surfaces_.clear();
    update_derived();
    // The revision goes on counting instead of starting over, so an emptied and refilled mesh does
    // not repeat an earlier number.
    ++revision_;
}

size_t Mesh::triangle_count() const {
    size_t n = 0;
    for (const auto& s : surfaces_) {
        n += s.arrays.triangle_count();
    }
    return n;
}

void Mesh::update_derived() {
    aabb_ = {};
    joint_count_ = 0;
    // Marks that no box has been taken yet. Merging the first one into the default box, or
    // counting a surface without vertices, could stretch the bounds to a place where there is no
    // geometry.
    bool first = true;
    for (const auto& s : surfaces_) {
        joint_count_ = std::max(joint_count_, s.arrays.joint_count());
        if (s.arrays.positions.empty()) {
            continue;
        }
        const AABB box = s.arrays.aabb();
        aabb_ = first ? box : aabb_.merged(box);
        first = false;
    }
}

std::shared_ptr<Mesh> Mesh::from_arrays(MeshArrays arrays, std::shared_ptr<Material> material) {
    auto mesh = std::make_shared<Mesh>();
    if (!mesh->add_surface(std::move(arrays), std::move(material))) {
        return nullptr;
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::primitive_mesh(MeshArrays arrays, PrimitiveKind kind) {
    auto mesh = from_arrays(std::move(arrays));
    mesh->primitive_ = kind;
    return mesh;
}

std::shared_ptr<Mesh> Mesh::box(const glm::vec3& size) {
    MeshArrays m;
    // Faces do not share corners, since each has its own normal: the box has 24 vertices, four for
    // each of its six faces.
    const glm::vec3 h = size * 0.5f;
    const std::initializer_list<glm::vec2> uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Each face: corners counter-clockwise seen from outside, starting at the lower left.
    add_face(m, {{h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}}, {1, 0, 0}, uv);
    add_face(m, {{-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}}, {-1, 0, 0}, uv);
    add_face(m, {{-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}}, {0, 1, 0}, uv);
    add_face(m, {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}}, {0, -1, 0}, uv);
    add_face(m, {{-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}}, {0, 0, 1}, uv);
    add_face(m, {{h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}}, {0, 0, -1}, uv);
    return primitive_mesh(std::move(m), PrimitiveKind::Box);
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, float height, int radial_segments, int rings) {
    radial_segments = std::max(radial_segments, 3);
    // Two rings are the least that enclose a volume: the rows are then the top pole, the equator
    // and the bottom pole.
    rings = std::max(rings, 2);
    const float half = height * 0.5f;
    std::vector<LatheRow> rows;
    for (int j = 0; j <= rings; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings);
        const float phi = glm::pi<float>() * v;
        const float y = std::cos(phi);
        const float r = std::sin(phi);
        // The normal of the ellipsoid: the gradient of (x/a)^2 + (y/b)^2.
        const float nr = radius > 0.0f ? r / radius : 0.0f;
        // A point lies r * radius from the axis, so the gradient's x / a^2 comes to r / radius,
        // and likewise for y. With radius 1, half height 2 and phi at 45 degrees the parts are
        // 0.707 and 0.354: on a tall shape the normal leans outward.
        const float ny = half > 0.0f ? y / half : 0.0f;
        rows.push_back({y * half, r * radius, nr, ny, v});
    }
    MeshArrays m;
    lathe(m, rows, radial_segments);
    return primitive_mesh(std::move(m), PrimitiveKind::Sphere);
}

std::shared_ptr<Mesh> Mesh::cylinder(float top_radius, float bottom_radius, float height, int radial_segments,
                                     int rings, bool cap_top, bool cap_bottom) {
    radial_segments = std::max(radial_segments, 3);
    rings = std::max(rings, 1);
    const float half = height * 0.5f;
    // The vertical part of the side's normal for a radial part of 1. A cone with top 0, bottom 1
    // and height 2 gets 0.5, and (1, 0.5) is at right angles to its side, which runs along (1,
    // -2).
    const float slope = height > 0.0f ? (bottom_radius - top_radius) / height : 0.0f;
    std::vector<LatheRow> rows;
    for (int j = 0; j <= rings; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings);
        rows.push_back({half - v * height, top_radius + (bottom_radius - top_radius) * v, 1.0f, slope, v});
    }
    MeshArrays m;
    lathe(m, rows, radial_segments);
    if (cap_top) {
        // Uses the side's segment count, so the rim vertices of cap and side coincide and leave no
        // gap.
        add_cap(m, half, top_radius, radial_segments, true);
    }
    if (cap_bottom) {
        add_cap(m, -half, bottom_radius, radial_segments, false);
    }
    return primitive_mesh(std::move(m), PrimitiveKind::Cylinder);
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int radial_segments, int rings) {
    radial_segments = std::max(radial_segments, 3);
    rings = std::max(rings, 1);
    // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height under twice
    // the radius gives 0, which makes a plain sphere of that radius, and total follows so that v
    // still runs from 0 at the top to 1 at the bottom.
    const float middle = std::max(0.0f, height * 0.5f - radius);
    const float total = std::max(height, 2.0f * radius);
    std::vector<LatheRow> rows;
    auto add_row = [&](float phi, float centre) {
        const float y = centre + std::cos(phi) * radius;
        rows.push_back({y, std::sin(phi) * radius, std::sin(phi), std::cos(phi), 0.5f - y / total});
    };
    for (int k = 0; k <= rings; ++k) {
        add_row(glm::half_pi<float>() * static_cast<float>(k) / static_cast<float>(rings), middle);
    }
    // The equator is added a second time, now at -middle. The strip that lathe stretches between
    // the two equal rows is the straight wall.
    for (int k = 0; k <= rings; ++k) {
        add_row(glm::half_pi<float>() * (1.0f + static_cast<float>(k) / static_cast<float>(rings)), -middle);
    }
    MeshArrays m;
    lathe(m, rows, radial_segments);
    return primitive_mesh(std::move(m), PrimitiveKind::Capsule);
}

std::shared_ptr<Mesh> Mesh::plane(const glm::vec2& size, int subdivide_width, int subdivide_depth) {
    // The arguments count cuts, not cells: 2 and 0 give 3 cells by 1, so 8 vertices and 6
    // triangles. Negative values act as 0.
    const int nx = std::max(subdivide_width, 0) + 1;
    const int nz = std::max(subdivide_depth, 0) + 1;
    MeshArrays m;
    for (int k = 0; k <= nz; ++k) {
        for (int i = 0; i <= nx; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(nx);
            const float v = static_cast<float>(k) / static_cast<float>(nz);
            // The plane lies flat and faces up, so size.y is its extent along z.
            add_vertex(m, {(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v});
        }
    }
    for (int k = 0; k < nz; ++k) {
        for (int i = 0; i < nx; ++i) {
            // A row holds nx + 1 vertices; d is the one in the same column of the next row towards
            // +z.
            const uint32_t a = static_cast<uint32_t>(k * (nx + 1) + i);
            const uint32_t d = a + static_cast<uint32_t>(nx + 1);
            add_triangle(m, a, d + 1, a + 1);
            add_triangle(m, a, d, d + 1);
        }
    }
    return primitive_mesh(std::move(m), PrimitiveKind::Plane);
}

std::shared_ptr<Mesh> Mesh::quad(const glm::vec2& size) {
    MeshArrays m;
    const glm::vec2 h = size * 0.5f;
    // Upright in the xy plane, facing +z and centred on the origin; v is 0 along the top edge.
    add_face(m, {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}}, {0, 0, 1},
             {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    return primitive_mesh(std::move(m), PrimitiveKind::Quad);
}

std::shared_ptr<Mesh> Mesh::prism(const glm::vec3& size, float left_to_right) {
    MeshArrays m;
    const glm::vec3 h = size * 0.5f;
    // Places the ridge between the left edge (0) and the right edge (1): a width of 2 and 0.25 put
    // it at x = -0.5.
    const float ridge = -h.x + std::clamp(left_to_right, 0.0f, 1.0f) * size.x;
    // The left slope runs along (ridge + h.x, size.y), and swapping the parts with one sign
    // changed gives its outward perpendicular. The right slope is handled the same way.
    const glm::vec3 left_n = glm::normalize(glm::vec3(-size.y, ridge + h.x, 0.0f));
    const glm::vec3 right_n = glm::normalize(glm::vec3(size.y, h.x - ridge, 0.0f));
    const std::initializer_list<glm::vec2> uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    add_face(m, {{-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {ridge, h.y, h.z}, {ridge, h.y, -h.z}}, left_n, uv);
    add_face(m, {{h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {ridge, h.y, -h.z}, {ridge, h.y, h.z}}, right_n, uv);
    add_face(m, {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}}, {0, -1, 0}, uv);
    const float t = std::clamp(left_to_right, 0.0f, 1.0f);
    add_face(m, {{-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {ridge, h.y, h.z}}, {0, 0, 1}, {{0, 1}, {1, 1}, {t, 0}});
    // Seen from behind, left and right trade places, so u starts at +x and the ridge sits at 1 - t
    // instead of t.
    add_face(m, {{h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {ridge, h.y, -h.z}}, {0, 0, -1}, {{0, 1}, {1, 1}, {1 - t, 0}});
    return primitive_mesh(std::move(m), PrimitiveKind::Prism);
}

std::shared_ptr<Mesh> Mesh::torus(float inner_radius, float outer_radius, int rings, int ring_segments) {
    rings = std::max(rings, 3);
    ring_segments = std::max(ring_segments, 3);
    // Both radii are measured from the axis: inner 0.5 and outer 1 give a tube of radius 0.25
    // whose centre line is 0.75 out.
    const float tube = (outer_radius - inner_radius) * 0.5f;
    const float centre = (outer_radius + inner_radius) * 0.5f;
    MeshArrays m;
    for (int i = 0; i <= rings; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(rings);
        const float a = u * glm::two_pi<float>();
        for (int j = 0; j <= ring_segments; ++j) {
            const float v = static_cast<float>(j) / static_cast<float>(ring_segments);
            const float b = v * glm::two_pi<float>();
            // a goes round the axis and b round the tube. The unit vector serves twice, as the
            // normal and as the direction from the centre line to the surface.
            const glm::vec3 n(std::cos(b) * std::sin(a), std::sin(b), std::cos(b) * std::cos(a));
            const glm::vec3 ring(std::sin(a) * centre, 0.0f, std::cos(a) * centre);
            add_vertex(m, ring + n * tube, n, {u, v});
        }
    }
    // Both directions repeat their first vertices at the end for the texture, so a ring takes
    // ring_segments + 1 indices and b lies one ring past a.
    const uint32_t columns = static_cast<uint32_t>(ring_segments + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(rings); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(ring_segments); ++j) {
            const uint32_t a = i * columns + j;
            const uint32_t b = a + columns;
            add_triangle(m, a, b, b + 1);
            add_triangle(m, a, b + 1, a + 1);
        }
    }
    return primitive_mesh(std::move(m), PrimitiveKind::Torus);
}

} // namespace engine
