// The vehicles' shared numbers.
#include "game/vehicles/v33_vehicle_tables.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/world/terrain.h"

namespace QNV33VehicleTables {

// Holds the spawn rows, collider sizes, seat offsets and area tests as plain data and arithmetic,
// with no scene access. Rows that leave out the later fields get era 4, a seated driver and no
// hover body.
const std::map<std::string, SpawnRow> SPAWNS = {
    {"meridian_car", {"car", {-75.0f, 2.16f, 65.0f}}},
    {"meridian_bike", {"bike", {-66.0f, 2.16f, 65.0f}}},
    {"aurora_yacht", {"yacht", {190.0f, -0.85f, 286.0f}}},
    {"meridian_parked_a", {"car", {-83.0f, 2.16f, 65.0f}, 4, true}},
    {"meridian_parked_b", {"car", {-71.0f, 2.16f, 65.0f}, 4, true}},
    {"meridian_parked_c", {"car", {-83.0f, 2.16f, 74.0f}, 4, true}},
    {"neon_bike", {"bike", {-164.0f, 8.18f, -160.0f}, 2, true, true}},
    {"neon_hover", {"car", {-172.0f, 8.18f, -160.0f}, 2, true, true}},
};

const std::map<std::string, glm::vec3> SIZES = {
    {"car", {1.92f, 1.95f, 4.7f}}, {"bike", {0.78f, 1.5f, 2.25f}}, {"yacht", {2.9f, 2.3f, 7.5f}}};

// Unknown kinds fall back to the yacht's row through at(), which throws if that row is ever
// removed.
glm::vec3 size(const std::string& kind) {
    const auto found = SIZES.find(kind);
    return found != SIZES.end() ? found->second : SIZES.at("yacht");
}

} // namespace QNV33VehicleTables

namespace QNV35Vehicle {

// Out-of-range seats are clamped rather than refused: -1 gives the driver's seat and 7 the rear
// right one.
glm::vec3 car_seat(int seat_index) {
    static constexpr std::array<glm::vec3, 4> SEATS = {glm::vec3{-0.38f, 0.84f, 0.20f}, glm::vec3{0.38f, 0.84f, 0.20f},
                                                       glm::vec3{-0.38f, 0.84f, 1.01f}, glm::vec3{0.38f, 0.84f, 1.01f}};
    return SEATS[static_cast<size_t>(std::clamp(seat_index, 0, 3))];
}

// Seat 0 gives y 0.84 - 0.59 = 0.25, the height seat_origin has for a car; change both together.
glm::vec3 passenger_origin(int seat_index) {
    return car_seat(seat_index) - glm::vec3(0.0f, HIPS, 0.0f);
}

// Gender matters for cars alone. Any kind other than car or bike gets the yacht's seat.
glm::vec3 seat_origin(const std::string& kind, const std::string& gender) {
    if (kind == "car") {
        return {-0.38f, 0.25f, gender == "female" ? 0.215f : 0.20f};
    }
    if (kind == "bike") {
        return {0.0f, 0.47f, 0.27f};
    }
    return {0.0f, 0.48f, 0.33f};
}

} // namespace QNV35Vehicle

namespace QNV37Vehicles {

bool sea(const glm::dvec3& p) {
    return p.x >= SEA_WEST && p.x <= SEA_EAST && p.z >= SEA_NEAR && p.z <= SEA_MAX;
}

// The sea extends only the z limit, and only in era 4; the x limit holds out there as well.
bool bounds(const glm::dvec3& p, int era) {
    return std::abs(p.x) <= QNTerrain::LIMIT_X + 2.0 &&
           (std::abs(p.z) <= QNTerrain::LIMIT_Z + 2.0 || (era == 4 && sea(p)));
}

} // namespace QNV37Vehicles
