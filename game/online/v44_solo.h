// QNV44Solo — the solo adventure kept apart from online play: the last valid place the player stood in each era
// of the solo world, the pose check, and the safe solo place of an era that era loads and rollbacks return to.
// The rift menu and the login's solo record are game/online/v44_solo_standin.h.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class Game;

namespace QNV44Solo {
// Where a state without a place starts, and the point beside the village an era falls back to.
inline constexpr double DEFAULT_X = -21.0;
inline constexpr double DEFAULT_Y = 1.0;
inline constexpr double DEFAULT_Z = 15.0;

// Adds the solo keys a state lacks: `v44_solo_places` {} and `v44_last_solo` from `v32_last_world`, else from
// the state's era and position.
void ensure(engine::Variant& s);
// An array of exactly three numbers as a vector; anything else is infinite, which no pose check passes.
glm::dvec3 vector(const engine::Variant& value);
// A known era, finite, |x| and |z| below 450, height from -5 to below 120.
bool valid_pose(int64_t era, const engine::Variant& position);
// Outside an online session and on the world map, stores the solo place {"era", "position"} (the live player's
// when the loaded world is the world map) in v44_last_solo and under the era in v44_solo_places.
void remember(const Game& game, engine::Variant& s);
// The safe solo place of an era: its remembered place, else the last solo place when it is of this era, when
// that pose is valid; else the era's ground at (-21, 15) raised 0.2; never below the era's ground there + 0.15.
glm::vec3 target(const Game& game, const engine::Variant& s, int64_t era);
} // namespace QNV44Solo
