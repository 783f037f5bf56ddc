// Stand-in: QNV37Physics — fall damage, as far as tracking the highest point of a fall and the server's check of a
// pushed pose, which takes every pose but those of the peers a tree's QNV37FatalFalls lists, and a vehicle's hit on a
// creature offline, recorded with its speed; no damage is dealt.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"
#include "game/player/player.h"

// The peers whose next poses count as fatal falls on this tree's server, and the poses checked since it was made.
class QNV37FatalFalls : public engine::Node {
    BEHAVIOUR_CLASS(QNV37FatalFalls, engine::Node)

    std::set<int> peers;
    std::vector<glm::dvec3> asked;
};

namespace QNV37Physics {
// Server: false when the pose ended in a fatal fall and the player was moved, so the pose is not taken.
inline bool server_pose(engine::SceneTree& tree, int peer, const glm::dvec3& p) {
    auto* falls = tree.find<QNV37FatalFalls>();
    if (falls == nullptr) {
        return true;
    }
    standin_record(falls->asked, p);
    return !falls->peers.contains(peer);
}

// The creatures a vehicle ran into offline, by name, with the speed before the hit.
inline std::vector<std::pair<std::string, float>> impacts;
inline void impact_offline(engine::Node& creature, float speed) {
    standin_record(impacts, std::pair<std::string, float>{creature.name, speed});
}

inline void fall_local(QNPlayer& player) {
    const double y = player.position().y;
    if (player.is_on_floor() || !player.has_meta("v37_fall_peak")) {
        player.set_meta("v37_fall_peak", y);
        return;
    }
    player.set_meta("v37_fall_peak", std::max(engine::to_float(player.get_meta("v37_fall_peak")), y));
}
} // namespace QNV37Physics
