// QNV25Industrial — the Industrial town: the era's ground and kept-free areas (pure, shared with the dedicated
// server), the save migration of its chapter and the Engineer's mission.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class Game;
class QNUI;

namespace QNV25Industrial {

inline constexpr int ERA = 5;
inline constexpr glm::vec3 CITY{0.0f, 1.4f, -25.0f};
// The town's ground level.
inline constexpr double GROUND = 1.4;
// The factories' ground points (x, z).
inline constexpr std::array<glm::vec2, 3> FACTORIES{{{-88.0f, 25.0f}, {-130.0f, 25.0f}, {-108.0f, 65.0f}}};
// The mission's inspection points: the railway station, the steam port, the balloon.
inline constexpr std::array<glm::vec3, 3> STOPS{{{0.0f, 1.4f, 82.0f}, {65.0f, 1.4f, 236.0f}, {88.0f, 1.4f, -28.0f}}};
inline constexpr int64_t STOP_COINS = 180;
inline constexpr int64_t STOP_METAL = 20;
inline constexpr int64_t STOP_AMMO = 36;

// The era's height before the landmarks level it: the town's flat, the outer hills, the sea shore, the harbour
// basin before the steam port and the cliff at the far south edge.
double terrain_height(double x, double z);
// Whether generated content and player buildings keep off the point (only x and z count).
bool reserved(const glm::vec3& p);

// Once per state (the mark lives in its flags), marks the Industrial chapter complete when the state is in, or
// has visited, the Present or Future era (both open only after it).
void migrate(engine::Variant& s);

// The distinct inspected stops 0..2 of the flags, however the list was saved.
int stops(const engine::Variant& flags);
// The mission's objective line for the flags.
std::string description(const engine::Variant& flags);
// A stop (index >= 0) or the Engineer (-1). Online it only says the mission is played solo. The Engineer opens
// his modal on `ui` (none: nothing opens).
void interact(Game& game, QNUI* ui, int64_t index = -1);
// The Engineer's closing: with three stops, marks the mission complete and pays; false otherwise.
bool complete(Game& game);
// The Engineer's acceptance; false when already accepted or complete.
bool accept(Game& game);

} // namespace QNV25Industrial
