// Stand-in: QNV16Progress — equipment drops and pet levels, as far as the fresh save's keys go, and the
// equipment drop and receipt of a loot bag, only recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/creatures/creature.h"

class Game;

namespace QNV16Progress {
// Adds the pet levels and the feat counters with neutral defaults.
void ensure(Game& game);
// The creature ids whose bags were offered an equipment piece, in order; the bag is left as it is.
inline std::vector<std::string> gear_drops;
inline void gear_drop(const QNCreature& creature, engine::Variant& /*bag*/) {
    gear_drops.push_back(creature.id);
}
// The equipment ids received, in order; each is taken.
inline std::vector<std::string> received;
inline bool receive(Game& /*game*/, const std::string& id) {
    received.push_back(id);
    return true;
}
} // namespace QNV16Progress
