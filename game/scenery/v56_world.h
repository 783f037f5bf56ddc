// QNV56World — the Medieval era's Castle of the Watch and the graded road that climbs from the lowland to the
// castle home on the first outpost's plateau. The road is the terrain bent to its grade: `trail`, `ground` and
// `reserved` are the one rule the terrain of client and server, the server's ground queries and the sites'
// reserved ground all read.
#pragma once

#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace engine {
class MeshInstance3D;
class Node3D;
} // namespace engine
class QNWorld;

namespace QNV56World {

// The castle root, on ground the landmark load levels to 6.0.
inline constexpr glm::dvec3 CASTLE{-144.0, 6.12, -178.0};
// The centre of the hill-top plateau of the first outpost.
inline constexpr glm::dvec3 MOUNTAIN_CASTLE{-132.0, 13.32, -112.0};
// The road's points in walking order, (x, height, z): up from the lowland to the castle home's doorway.
inline constexpr std::array<glm::dvec3, 6> ROUTE{glm::dvec3{-89.0, 4.2, -148.0},   glm::dvec3{-108.0, 7.2, -142.0},
                                                 glm::dvec3{-112.0, 10.6, -116.0}, glm::dvec3{-112.0, 13.2, -95.0},
                                                 glm::dvec3{-132.0, 13.2, -95.0},  glm::dvec3{-132.0, 13.2, -108.0}};
// The plateau's level.
inline constexpr double PLATEAU = 13.2;
// The signs, and the zone meta that lists the road's points.
inline constexpr const char* CASTLE_SIGN = "CASTELUL STRĂJII • CĂUTAREA SIGILIULUI";
inline constexpr const char* ROAD_SIGN = "CASTEL • DRUM ȘI SCĂRI →";
inline constexpr const char* ROUTE_META = "v56_castle_route";

// The ground distance of (x, z) from the road's centre line and the road's height at the nearest point (the
// earlier segment on a tie).
struct Trail {
    double distance;
    double height;
};
Trail trail(glm::dvec2 at);
// The road and the plateau blended into the terrain height h, for the era whose road it is (era 1 here).
double route_ground(double x, double z, double h);
// The Medieval stage of the terrain height: route_ground in era 1, h in any other era.
double ground(int era, double x, double z, double h);
// Whether placement keeps off the point: the castle and the road corridor in era 1, the road corridor in era 2.
bool reserved(int era, double x, double z);

// The road's points as [x, y, z] rows, for the zone metas of both roads.
engine::Variant route_points();
// A 4.4 m paving strip from a to b in pieces of at most 0.65 m, every corner 0.075 m over the terrain's
// triangulated surface, so the strip follows the walking surface through the turns. Null outside a tree.
engine::MeshInstance3D* grounded_paving(engine::Node3D* parent, const glm::vec3& a, const glm::vec3& b);
// Trims the two landings of every storey's staircase among the root's children (meshes and colliders) so that
// they no longer overlap the flights and leave a step half way up.
void open_stair_landings(engine::Node3D* root);
// Builds the Castle of the Watch with its quest's markers and the Medieval road into the world's zone.
void build(QNWorld& w);

} // namespace QNV56World
