// Stand-in: QNMagic and QNV11Magic casters — the classic staff and red staff nodes under the player; they cast
// nothing yet. They hold what the HUD reads: the cooldowns a caller sets and, for the classic staff, whether a
// mana spring is near.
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
};
} // namespace QNMagic

namespace QNV11Magic {
class Caster : public engine::Node {
    BEHAVIOUR_CLASS(Caster, engine::Node)

    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
};
} // namespace QNV11Magic
