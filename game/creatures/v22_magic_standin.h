// Stand-in: V22Magic — the supreme spells' casting service, as far as the HUD asks it: the cooldown a caller sets
// for a spell.
#pragma once

#include <map>
#include <string>

#include "engine/core/node.h"

class V22Magic : public engine::Node {
    BEHAVIOUR_CLASS(V22Magic, engine::Node)

    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
    double hud_cooldown(const std::string& id) const {
        const auto at = cooldowns.find(id);
        return at != cooldowns.end() ? at->second : 0.0;
    }
};
