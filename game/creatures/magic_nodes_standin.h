// Stand-in: QNMagic and QNV11Magic casters — the classic staff and red staff nodes under the player; a cast is
// only recorded. They hold what the HUD reads: the cooldowns a caller sets and, for the classic staff, whether a
// mana spring is near.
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

    // The casts asked for ("" is the selected spell); whether one took effect is the test's answer.
    std::vector<std::string> casts;
    bool cast_result = true;
    bool cast(const std::string& id = "") {
        casts.push_back(id);
        return cast_result;
    }
};
} // namespace QNV11Magic
