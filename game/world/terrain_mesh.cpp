// QNTerrain — the lattice cells of the terrain mesh with their cave cuts, its vertices and its material.
#include "game/districts/v30_city_standin.h"
#include "game/world/terrain.h"
#include "game/world/terrain_terms.h"
#include "game/world/v17_nature.h"

namespace QNTerrain {

namespace {

// Without a cut the triangle passes through unchanged. With one, it appears twice: for a cut of
// 2.0, first as a flat copy at y = 1.985, then as whatever part of it reaches 6.5 or higher, so
// ground at 5 leaves only the floor.
void add_triangle(const std::array<glm::vec3, 3>& tri, double cut, std::vector<glm::vec3>& out) {
    if (cut <= NO_CUT) {
        out.insert(out.end(), tri.begin(), tri.end());
        return;
    }
    const auto floor = static_cast<float>(cut - CUT_FLOOR_DROP);
    for (glm::vec3 v : tri) {
        v.y = floor;
        out.push_back(v);
    }
    const auto kept = clip_above({tri.begin(), tri.end()}, static_cast<float>(cut + CUT_OPENING));
    // A fan around kept[0]: three vertices give one triangle, four give two. Comparing i + 1 with
    // the size, rather than i with size() - 1, keeps an empty polygon from wrapping the unsigned
    // count.
    for (size_t i = 1; i + 1 < kept.size(); ++i) {
        out.insert(out.end(), {kept[0], kept[i], kept[i + 1]});
    }
}

} // namespace

std::shared_ptr<engine::Material> ground_material(int era) {
    if (era == PRESENT || era == INDUSTRIAL) {
        return QNV30City::ground_material(era);
    }
    return QNV17Nature::landscape(era, false);
}

void add_vertex(engine::SurfaceBuilder& st, const glm::vec3& v) {
    st.set_smooth_group(0);
    st.set_uv(glm::vec2(v.x, v.z) * 0.4f);
    st.add_vertex(v);
}

double cell_cut(int era, int x, int z) {
    if (era >= ANCIENT) {
        return NO_CUT;
    }
    // The cut is sampled once, at the cell's centre, so both triangles share it. Dividing by 2.0
    // keeps the half metre: 1.5, not 1.
    return terrain_terms::cave_cut(era, x + CELL / 2.0, z + CELL / 2.0);
}

void cell_faces(QNTerrainState& state, int x, int z, double cut, std::vector<glm::vec3>& out) {
    // Neighbouring cells read a shared corner from the same cached height, so their vertices match
    // exactly, as the exact position keys of SmoothColumns require.
    auto corner = [&](int cx, int cz) { return glm::vec3(cx, static_cast<float>(lattice_height(state, cx, cz)), cz); };
    const glm::vec3 p0 = corner(x, z);
    const glm::vec3 p1 = corner(x + CELL, z);
    const glm::vec3 p2 = corner(x, z + CELL);
    const glm::vec3 p3 = corner(x + CELL, z + CELL);
    // Split along the diagonal from p1 to p2, as surface_height assumes; wound counter-clockwise from above.
    add_triangle({p0, p2, p1}, cut, out);
    add_triangle({p1, p2, p3}, cut, out);
}

} // namespace QNTerrain
