// Stand-in: V43Missions — the private missions' server side, as far as a login asks it to put a player back
// into its mission; the accounts it is given are only counted.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"
#include "game/creatures/v22_spell_job.h"

class V43Missions : public engine::Node {
    BEHAVIOUR_CLASS(V43Missions, engine::Node)

    int reconnects = 0;
    void reconnect(engine::Variant& /*account*/) { ++reconnects; }

    // Server: the spell pulses handed over, answering whether something was hit.
    StandinHandoffs spells;
    bool spell(int peer, const SpellJob& job, double damage, double radius) {
        return spells.take({{"peer", peer}, {"id", job.id}, {"damage", damage}, {"radius", radius}}).empty();
    }

    // Server: the request kinds handed over.
    StandinHandoffs handoffs;
    std::string mutate(int peer, engine::Variant& /*account*/, const std::string& kind, const engine::Variant& data) {
        return handoffs.take({{"op", "mutate"}, {"peer", peer}, {"kind", kind}, {"data", data}});
    }
};
