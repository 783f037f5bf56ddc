// Stand-in: QNV59CreatureBrain — creature infighting, as far as a spawn asks whether a defeated creature still
// waits to come back (only those a test lists) and a creature asks for a foe (none, unless a caller names one), an
// approach point (the player's own position), whether it may be hurt by another creature (yes); the blows handed over
// and who was felled are recorded.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/core/handoffs_standin.h"

class Game;
namespace engine {
class Node;
}

namespace QNV59CreatureBrain {
// The ids a test says are cooling down after an ambient fight; none otherwise.
inline std::set<std::string> cooling;
inline bool cooling_down(const Game& /*game*/, const std::string& id) {
    return cooling.contains(id);
}
inline engine::Node* foe = nullptr;
inline engine::Node* target(const engine::Node& creature) {
    return foe != &creature ? foe : nullptr;
}
inline glm::vec3 approach(const engine::Node& /*creature*/, const glm::vec3& player_position) {
    return player_position;
}
struct Blow {
    engine::Node* creature;
    engine::Node* victim;
    double damage;
    double reach;
};
inline std::vector<Blow> blows;
inline void resolve_hit(engine::Node* creature, engine::Node* victim, double damage, double reach) {
    standin_record(blows, {creature, victim, damage, reach});
}
inline bool eligible(const engine::Node& /*creature*/) {
    return true;
}
// The ids handed over as felled by another creature, in order.
inline std::vector<std::string> felled;
inline void mark_defeated(Game& /*game*/, const std::string& id) {
    standin_record(felled, id);
}
} // namespace QNV59CreatureBrain
