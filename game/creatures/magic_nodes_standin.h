// Stand-in: QNV11Magic caster — the red staff node under the player; a cast is only recorded. It holds what the
// HUD reads, the cooldowns a caller sets, and the red shield's time, ended on respawn, which the player's damage
// intake reads.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace QNV11Magic {
class Caster : public engine::Node {
    BEHAVIOUR_CLASS(Caster, engine::Node)

    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
    // Seconds left of the red shield; set by hand until the spells cast.
    double shield_time = 0.0;
    // On respawn: the shield and the cooldowns end.
    void clear_effects() {
        shield_time = 0.0;
        cooldowns.clear();
    }

    // The casts asked for ("" is the selected spell); whether one took effect is the test's answer.
    std::vector<std::string> casts;
    bool cast_result = true;
    bool cast(const std::string& id = "") {
        casts.push_back(id);
        return cast_result;
    }
};
} // namespace QNV11Magic
