// QNTerrain — the ground of the world map: the height function of every era, the walkable surface on its 3 m
// lattice, the playable limits and landmarks, and the explored-map grid.
//
// Every query takes the terrain state of its tree (QNTerrainState::of), so a server tree and a client tree
// in one process compute their ground independently. Heights are metres, y up; z grows to the south.
#pragma once

#include <array>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/world/terrain_state.h"

namespace QNTerrain {

// Playable half-extents: the world map spans -LIMIT_X <= x <= LIMIT_X and -LIMIT_Z <= z <= LIMIT_Z.
inline constexpr double LIMIT_X = 330.0;
inline constexpr double LIMIT_Z = 314.0;
// Half-extents of the terrain mesh.
inline constexpr int MESH_X = 345;
inline constexpr int MESH_Z = 330;
// The explored-map grid: MAP_W x MAP_H cells of MAP_CELL metres over -MAP_X <= x < MAP_X, -MAP_Z <= z < MAP_Z.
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

// The part of a convex polygon at or above height y: 0, 3 or 4 vertices for a triangle.
std::vector<glm::vec3> clip_above(const std::vector<glm::vec3>& poly, float y);

// The explored-map cell of a position: row * MAP_W + column, or -1 outside the grid.
int map_cell(double x, double z);
// The centre (x, z) of a cell id of the grid.
glm::dvec2 map_cell_center(int id);

} // namespace QNTerrain
