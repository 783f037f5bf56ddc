// QNV57Population — keeps the roaming ambient creatures out of the eras' towns and villages, caps how many may
// live near a player in town, and dresses local NPC figures in their style marks. Mission, event and boss
// creatures keep their authored places. Stateless: a moved point comes out the same at every load.
#pragma once

#include <array>
#include <string>

#include <glm/vec3.hpp>

class QNWorld;
struct LocalNpcRecord;

namespace QNV57Population {

// The town areas on the ground plane: a circle round the origin by era (42 m beyond the table), the medieval
// castle's circle, and the future city's rectangle grown by a margin.
inline constexpr std::array<double, 6> ORIGIN_TOWN{42.0, 72.0, 104.0, 42.0, 85.0, 42.0};
inline constexpr double OTHER_TOWN = 42.0;
inline constexpr glm::vec3 CASTLE{-144.0f, 0.0f, -178.0f};
inline constexpr double CASTLE_TOWN = 34.0;
inline constexpr double CITY_MIN_X = -292.0;
inline constexpr double CITY_MAX_X = -136.0;
inline constexpr double CITY_MIN_Z = -284.0;
inline constexpr double CITY_MAX_Z = -136.0;
inline constexpr double CITY_MARGIN = 12.0;

// The ring a moved creature lands on: radii RING_INNER to RING_INNER + RING_SPAN - 1 m, tried at most TRIES
// times a golden angle apart.
inline constexpr int TRIES = 32;
inline constexpr double RING_INNER = 142.0;
inline constexpr int RING_SPAN = 65;
inline constexpr int RING_STEP = 37;
inline constexpr double GOLDEN_ANGLE = 2.399963;
inline constexpr int ANGLE_STEPS = 10000;
// A ring point stands this far above the surface, clear of water by WATER_CLEARANCE, no higher than HIGHEST,
// and on ground that changes by at most STEEPEST over SLOPE_STEP.
inline constexpr double GROUND_LIFT = 0.08;
inline constexpr double WATER_CLEARANCE = 0.5;
inline constexpr double HIGHEST = 27.0;
inline constexpr double SLOPE_STEP = 2.0;
inline constexpr double STEEPEST = 1.0;

// The most ambient creatures near a player in town, by quality profile (lightest first).
inline constexpr std::array<int, 4> TOWN_CAP{1, 2, 3, 4};

// The industrial hat: a flat dark brown cylinder over the head.
inline constexpr glm::vec3 HAT_SIZE{0.44f, 0.08f, 0.44f};
inline constexpr glm::vec3 HAT_OFFSET{0.0f, 0.21f, 0.0f};

// Whether the ground point (x, z) lies in the era's town area.
bool urban(int era, const glm::vec3& point);
// Whether the creature is left to the ambient population: never an event creature (event >= 0).
bool ambient(const std::string& id, int event = -1);
// Where an ambient creature of the open world spawns: a free ring point outside the current era's town when
// it was placed in town and one of the tries passes, else the point itself.
glm::vec3 relocate(QNWorld& world, const std::string& id, const glm::vec3& point, int event = -1);
// The ambient creatures allowed alive: the profile's creature count, capped while the player stands in town.
int ambient_cap(QNWorld& world);
// Dresses the row's figure in its style marks; nothing while the row has no figure.
void npc_style(LocalNpcRecord& row);

} // namespace QNV57Population
