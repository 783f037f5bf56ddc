// Stand-in: QNMagic and QNV11Magic casters — the classic staff and red staff nodes under the player; a cast is
// only recorded. They hold what the HUD reads: the cooldowns a caller sets and, for the classic staff, whether a
// mana spring is near; and the shields' times, ended on respawn, which the player's damage intake and hostile
// shots read (while the aegis lasts they turn back).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace QNMagic {
class Caster : public engine::Node {
    BEHAVIOUR_CLASS(Caster, engine::Node)

    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
    bool near_spring = false;
    // Seconds left of the shield and of the aegis; set by hand until the spells cast.
    double shield_time = 0.0;
    double aegis_time = 0.0;
    // On respawn: the shield, the aegis and the cooldowns end.
    void clear_effects() {
        shield_time = 0.0;
        aegis_time = 0.0;
        cooldowns.clear();
    }

    // The casts asked for ("" is the selected spell); whether one took effect is the test's answer.
    std::vector<std::string> casts;
    bool cast_result = true;
    bool cast(const std::string& id = "", bool /*approved*/ = false) {
        casts.push_back(id);
        return cast_result;
    }
};
} // namespace QNMagic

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
