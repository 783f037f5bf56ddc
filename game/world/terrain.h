// QNTerrain — the ground of the world map: the height function of every era, the walkable surface on its 3 m
// lattice, the playable limits and landmarks, the explored-map grid, and the era's terrain build.
//
// Every query takes the terrain state of its tree (QNTerrainState::of), so a server tree and a client tree
// in one process compute their ground independently. Heights are metres, y up; z grows to the south.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/task.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/surface_builder.h"
#include "game/core/eras.h"
#include "game/world/terrain_state.h"

class QNWorld;

namespace QNTerrain {

// The eras whose ground differs by rule.
using eras::ANCIENT;
using eras::INDUSTRIAL;
using eras::MEDIEVAL;
using eras::PREHISTORIC;
using eras::PRESENT;

// Playable half-extents: the world map spans -LIMIT_X <= x <= LIMIT_X and -LIMIT_Z <= z <= LIMIT_Z.
inline constexpr double LIMIT_X = 330.0;
inline constexpr double LIMIT_Z = 314.0;
// Half-extents of the terrain mesh.
inline constexpr int MESH_X = 345;
inline constexpr int MESH_Z = 330;
// The explored-map grid, wider than the playable map: MAP_W x MAP_H cells of MAP_CELL metres over
// -MAP_X <= x < MAP_X, -MAP_Z <= z < MAP_Z.
inline constexpr int MAP_W = 85;
inline constexpr int MAP_H = 82;
inline constexpr double MAP_X = 340.0;
inline constexpr double MAP_Z = 328.0;
inline constexpr double MAP_CELL = 8.0;

// Landmarks the era builders place their content by (y = 0 where three components are kept).
inline const std::array<glm::vec3, 4> CAMPS = {
    {{-59.0f, 0.0f, -53.0f}, {57.0f, 0.0f, -53.0f}, {-60.0f, 0.0f, 52.0f}, {58.0f, 0.0f, 53.0f}}};
inline const std::array<glm::vec3, 4> OUTPOSTS = {
    {{-132.0f, 0.0f, -112.0f}, {127.0f, 0.0f, -123.0f}, {-130.0f, 0.0f, 118.0f}, {127.0f, 0.0f, 128.0f}}};
inline const std::array<glm::vec2, 3> BUILD_PADS = {{{-245.0f, 180.0f}, {245.0f, 225.0f}, {0.0f, 244.0f}}};
// The cave builders' site; the height function does not read it.
inline const glm::vec2 CAVE_SITE = {-147.0f, -70.0f};

// How far above the surface a point that stands on the ground is placed.
inline constexpr double GROUND_LIFT = 0.08;

// The z of the two bridge lines over the river.
inline constexpr std::array<double, 2> BRIDGE_LINES = {-82.0, 76.0};

// A lake basin: centre and radii in x and z.
struct Lake {
    double x;
    double z;
    double radius_x;
    double radius_z;
};
inline constexpr std::array<Lake, 6> LAKES = {{{-185, -45, 21, 16},
                                               {-70, -169, 20, 15},
                                               {-48, 155, 24, 18},
                                               {187, 33, 21, 16},
                                               {40, 203, 25, 16},
                                               {-175, 201, 18, 14}}};
// The water level of each lake, in the order of LAKES.
inline constexpr std::array<double, 6> LAKE_LEVELS = {2.8, 3.0, 2.2, 2.3, 2.5, 2.8};

// The smooth step from a to b (also when a > b): 0 at v = a, 1 at v = b, clamped beyond.
double S(double a, double b, double v);
// a + (b - a) t, not clamped.
double L(double a, double b, double t);
// The horizontal distance in the x-z plane.
double flat_distance(double ax, double az, double bx, double bz);
double flat_distance(const glm::vec3& a, const glm::vec3& b);

// x of the river's centre line at z; it swings between 102 and 120.
double river_x(double z);

// The smooth terrain height of the state's era at (x, z).
double height_at(const QNTerrainState& state, double x, double z);
// height_at at a lattice point, computed once per build and then taken from the state's cache under the
// point rounded to whole metres.
double lattice_height(QNTerrainState& state, double x, double z);
// The height of the terrain mesh and its collision at (x, z), interpolated over the lattice triangles.
// Everything that stands an object on the ground uses this, not height_at.
double surface_height(QNTerrainState& state, double x, double z);
// The walkable height of any era at (x, z), as the server validates positions of eras not loaded: evaluated
// on a fresh state of that era with no preserved structures and an empty cache, so the loaded era's cache
// is neither used nor disturbed. The online flag is the loaded state's.
double era_surface_height(const QNTerrainState& loaded, int era, double x, double z);

// The lattice spacing of the surface and the mesh, and the collision strips' length in triangle corners.
inline constexpr int CELL = 3;
inline constexpr size_t STRIP_VERTICES = 5280;
// Cave cut floors at or below this mean no cut.
inline constexpr double NO_CUT = -999.0;
// The terrain stands open from a cave cut's floor up to this height above it.
inline constexpr double CUT_OPENING = 4.5;
// A cut's floor lies this far below the cut height.
inline constexpr double CUT_FLOOR_DROP = 0.015;

// Builds the era's terrain into the world's zone: the mesh "TraversableTerrain", its collision in strips,
// the boundary walls, the boulders (eras 0 to 3), the water surfaces and the northern ridge. It reports a
// loading step every fourth column and before every strip, and answers false as soon as a step reports
// the ticket dead (what was added stays, for the caller to discard). The heights are those of the tree's
// water_era, which the world root sets before.
engine::Task<bool> build(QNWorld& w, int era, int64_t ticket = 0);
// The material of the terrain mesh: the city ground in eras 4 and 5, the era's landscape otherwise.
std::shared_ptr<engine::Material> ground_material(int era);
// Appends a vertex in smoothing group 0 with texture coordinate (x, z) * 0.4.
void add_vertex(engine::SurfaceBuilder& st, const glm::vec3& v);
// The cave cut floor of the era's lattice cell with corner (x, z), or NO_CUT (eras 3 to 5 have none).
double cell_cut(int era, int x, int z);
// Appends the triangle corners of the lattice cell with corner (x, z), front faces up. With a cut, each of
// its two triangles gives first its copy flattened to cut - CUT_FLOOR_DROP, then the fan of its part at or
// above cut + CUT_OPENING.
void cell_faces(QNTerrainState& state, int x, int z, double cut, std::vector<glm::vec3>& out);

// The part of a convex polygon at or above height y: 0, 3 or 4 vertices for a triangle.
std::vector<glm::vec3> clip_above(const std::vector<glm::vec3>& poly, float y);

// The explored-map cell of a position: row * MAP_W + column, or -1 outside the grid.
int map_cell(double x, double z);
// The centre (x, z) of a cell id of the grid.
glm::dvec2 map_cell_center(int id);

} // namespace QNTerrain
