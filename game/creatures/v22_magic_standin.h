// Stand-in: V22Magic — the supreme spells' casting service, as far as the HUD and the staff ask it: the cooldown a
// caller sets for a spell, and a local cast that is only recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"

class V22Magic : public engine::Node {
    BEHAVIOUR_CLASS(V22Magic, engine::Node)

    // Spell id to seconds left.
    std::map<std::string, double> cooldowns;
    double hud_cooldown(const std::string& id) const {
        const auto at = cooldowns.find(id);
        return at != cooldowns.end() ? at->second : 0.0;
    }

    // The casts asked for, in order; whether one was made is the test's answer.
    std::vector<std::string> local_casts;
    bool cast_local_result = true;
    bool cast_local(const std::string& id) {
        local_casts.push_back(id);
        return cast_local_result;
    }
};
