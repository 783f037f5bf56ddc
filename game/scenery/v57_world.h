// QNV57World — the Future era's reuse of the Medieval road and plateau up to the outpost's shelter.
#pragma once

#include <glm/vec3.hpp>

namespace engine {
class MeshInstance3D;
class Node3D;
} // namespace engine
class QNTerrainState;
class QNWorld;

namespace QNV57World {

// The city-edge supports: pieces of EDGE_PIECE m along each edge of the city's rectangle, from the ground up to
// SUPPORT_TOP, SUPPORT_THICKNESS m across the edge; a piece with less than SUPPORT_LEAST m to fill gets none.
inline constexpr double EDGE_PIECE = 3.0;
inline constexpr double SUPPORT_TOP = 7.94;
inline constexpr double SUPPORT_SINK = 0.16;
inline constexpr double SUPPORT_LEAST = 0.15;
inline constexpr float SUPPORT_THICKNESS = 1.8f;
inline constexpr const char* GROUNDED_EDGES = "v57_grounded_edges";

// The road corridor is kept free of placement in era 2.
inline constexpr double CORRIDOR = 8.0;
// The road's sign, node and zone meta.
inline constexpr const char* ROAD_SIGN = "FUTURE SHELTER • WALKABLE APPROACH →";
inline constexpr const char* ROAD_NODE = "V57FutureMountainApproach";
inline constexpr const char* ROUTE_META = "v57_future_route";

// The Future stage of the terrain height: the Medieval road and plateau in era 2, h in any other era.
double ground(int era, double x, double z, double h);
// Whether placement keeps off the point: the road corridor in era 2.
bool reserved(int era, double x, double z);
// Props the future city's plateau edges down to the terrain with blocks under the city root (placed in its
// frame, which stands at the origin), and marks the root.
void support_city_edge(engine::Node3D* city, QNTerrainState& terrain);
// A 5.2 m square patch of paving on the terrain's triangulated surface centred on the point, covering the seam
// where two strips meet at a turn. Null outside a tree.
engine::MeshInstance3D* grounded_junction(engine::Node3D* parent, const glm::vec3& point);
// Era 2 of the world map: the Future road with its paving, junctions and last stair, and the future district's
// roots handed to the level of detail with the city's edges propped. Nothing elsewhere.
void build(QNWorld& w, int era);

} // namespace QNV57World
