// The vehicles' numbers that the server shares with the client: the spawn table, the collision sizes, the seat
// offsets, the yacht's boarding point and the present era's sea. No rendering here, so the server links it alone.
#pragma once

#include <map>
#include <string>

#include <glm/vec3.hpp>

// The spawn rows and sizes of the drivable bodies (QNV33Vehicle reads them; the server too).
namespace QNV33VehicleTables {

struct SpawnRow {
    std::string kind; // "car", "bike" or "yacht"
    glm::vec3 p{0.0f};
    int era = 4;
    bool empty = false; // no seated civilian driver
    bool hover = false; // the hover body of the future era
};
// Vehicle id -> its spawn row.
extern const std::map<std::string, SpawnRow> SPAWNS;
// Kind -> width, height and length of its box collider.
extern const std::map<std::string, glm::vec3> SIZES;
// The kind's size; the yacht's for any other kind.
glm::vec3 size(const std::string& kind);

} // namespace QNV33VehicleTables

namespace QNV35Vehicle {

// The driver's pelvis anchor (front left) in vehicle-model coordinates, x right, forward -z.
inline constexpr glm::vec3 SEAT{-0.38f, 0.84f, 0.20f};
inline constexpr float ROOF_INNER = 1.83f;
// The avatar's hips above its node's origin.
inline constexpr float HIPS = 0.59f;

// Where a car seat's pelvis goes: 0 driver, 1 front passenger, 2 rear left, 3 rear right (clamped).
glm::vec3 car_seat(int seat_index);
// Where the avatar node of a passenger goes: the seat less the hips.
glm::vec3 passenger_origin(int seat_index);
// Where the driver's avatar node goes on a kind; a female driver of a car sits 0.015 m further back.
glm::vec3 seat_origin(const std::string& kind, const std::string& gender = "male");

} // namespace QNV35Vehicle

namespace QNV37Vehicles {

// The far end of the present era's sea in z, and its west and east shores.
inline constexpr double SEA_MAX = 530.0;
inline constexpr double SEA_WEST = 135.0;
inline constexpr double SEA_EAST = 315.0;
inline constexpr double SEA_NEAR = 274.0;
// The yacht's boarding point on its stern deck, in its own coordinates.
inline constexpr glm::vec3 BOARD{0.0f, 0.63f, 3.05f};
// The yacht's fixed height on the water.
inline constexpr float YACHT_Y = -0.85f;

// Whether p lies over the present era's sea (edges included).
bool sea(const glm::dvec3& p);
// Whether p lies where the era is played: the map's limits plus 2 m and, in era 4, the sea.
bool bounds(const glm::dvec3& p, int era);

} // namespace QNV37Vehicles
