// QNV21Building — what joins the storeys of a player house: the straight stair between two floors, the upper
// floor that opens holes where stairs arrive, and the full roof over a rectangle of floor cells carried by walls
// at its corners. The rules read rows only, so the solo game, a personal host and the dedicated server judge a
// preview alike; the geometry and the world readers are client side.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/transform.h"

class QNWorld;
namespace engine {
class Node3D;
}

namespace QNV21Building {
inline constexpr std::string_view STAIRS = "stairs_upper";
inline constexpr std::string_view ROOF = "roof_full";
inline constexpr std::array<std::string_view, 4> FLOORS = {"foundation", "floor_upper", "glass_floor", "v25_balcony"};
// The storey height.
inline constexpr double RISE = 2.65;

// A rectangle in world-aligned x and z, as an offset from a floor cell's centre.
struct Rect {
    double x0 = 0.0;
    double z0 = 0.0;
    double x1 = 0.0;
    double z1 = 0.0;
};

bool is_floor(std::string_view id);
// The straight stair and the furniture stair share one shape; the compact stair has its own.
bool is_stair(std::string_view id);

// The row's stored position; the origin when it is no three finite numbers.
glm::dvec3 row_pos(const engine::Variant& row);
// The turn by that many quarter turns about the vertical (any whole number, negative too).
glm::dmat3 basis(int64_t rotation);
// The structure rows of the world's zone keyed by uid (rows without one by their running count).
engine::Variant rows(const QNWorld& world);
// The walking surface of a floor row: its row y plus the piece's top.
double floor_y(const engine::Variant& row);
// The row's position at its walking surface.
glm::dvec3 surface(const engine::Variant& row);

// Where a stair aimed at the point stands: on the nearest floor cell at the build level, else on the terrain grid.
glm::vec3 stair_snap(QNWorld& world, const glm::vec3& aim);
// The full roof over the floor cells around the point, or null when they make no rectangle.
engine::Variant roof_plan(const engine::Variant& rows, int64_t era, const glm::dvec3& point,
                          double highest = std::numeric_limits<double>::infinity());
// The row a storey recipe would place at the aim point, or null.
engine::Variant preview(QNWorld& world, const engine::Variant& recipe, const glm::vec3& aim);

// Width, height and depth of the row, turned by its rotation.
glm::vec3 extent(const engine::Variant& row);
// The axis-aligned box the row occupies.
engine::AABB box_for(const engine::Variant& row);
// The row's box shrunk by the margin on every side, in doubles: the storey rules compare boxes with it.
struct RowBox {
    glm::dvec3 lo{0.0};
    glm::dvec3 hi{0.0};
};
RowBox row_box(const engine::Variant& row, double shrink = 0.0);
// Whether the two boxes share some volume (touching faces do not).
bool overlap(const RowBox& a, const RowBox& b);
// Whether the two rows are one placed row (the same uid); rows without a uid are never the same.
bool same_row(const engine::Variant& a, const engine::Variant& b);
// Whether the row cuts into the volume of a stair of its era.
bool blocked_by_stair(const engine::Variant& row, const engine::Variant& rows);
// Whether the row may stand among the rows (uid -> row); the client preview and the server both ask.
bool validate(const engine::Variant& row, const engine::Variant& rows);

// The geometry, built into the piece's node.
void make_stairs(engine::Node3D* node, bool collision);
void make_roof(engine::Node3D* node, const engine::Variant& row, bool collision);
void make_floor(engine::Node3D* node, const engine::Variant& row, const engine::Variant& rows, bool collision = true);
// The openings the stairs arriving from one storey below cut into the floor row's cell.
std::vector<Rect> holes(const engine::Variant& row, const engine::Variant& rows);
// The text an upper floor keeps of its openings.
std::string holes_text(const std::vector<Rect>& cuts);
// Rebuilds every upper floor whose openings no longer match the rows.
void refresh_floors(QNWorld& world);
} // namespace QNV21Building
