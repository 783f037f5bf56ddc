// Stand-in: QNMagic and QNV11Magic casters — the classic staff and red staff nodes under the player; they cast
// nothing yet. They hold what the HUD reads: the cooldowns a caller sets and, for the classic staff, whether a
// mana spring is near, and the aegis time a caller sets, which hostile shots read.
#pragma once

#include <map>
#include <string>

#include "engine/core/node.h"

namespace QNMagic {
class Caster : public engine::Node {
    BEHAVIOUR_CLASS(Caster, engine::Node)

    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
    bool near_spring = false;
    // Seconds of the aegis left: while above 0 hostile shots that reach the player turn back.
    double aegis_time = 0.0;
};
} // namespace QNMagic

namespace QNV11Magic {
class Caster : public engine::Node {
    BEHAVIOUR_CLASS(Caster, engine::Node)

    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
};
} // namespace QNV11Magic
