// Stand-in: V52Flood — the Flooded City co-op map: whether a record is in a run, a request recorder with the solo
// respawn, a menu counter, the solo attacks it takes, counted, and a target point a test lays.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"
#include "game/creatures/v22_spell_job.h"
#include "game/raids/solo_map_strikes_standin.h"

class QNPlayer;

class V52Flood : public engine::Node, public SoloMapStrikes<V52Flood> {
    BEHAVIOUR_CLASS(V52Flood, engine::Node)

    static constexpr std::string_view SOLO_MAP = "flood";

    static bool active(const engine::Variant& a) {
        const engine::Variant& run = engine::field(a, "v52_flood");
        return !run.is_null() && !run.empty();
    }
    // Every kind is kept; offline the respawn also puts the player back at the run's checkpoint.
    std::vector<std::string> sent;
    bool request(const std::string& kind);
    int menus = 0;

    // The map's objective line; empty unless a caller sets one.
    std::string objective;
    std::string objective_text() const { return objective; }
    void menu() { ++menus; }

    // A login picks up the account's run; only counted.
    int reconnects = 0;
    void reconnect(engine::Variant& /*account*/) { ++reconnects; }

    // The spell pulses handed over (peer 0 in solo play), answering whether something was hit.
    StandinHandoffs spells;
    bool spell(int peer, const SpellJob& job, double damage, double radius) {
        return spells.take({{"peer", peer}, {"id", job.id}, {"damage", damage}, {"radius", radius}}).empty();
    }

    // Server: the map's request kinds handed over.
    StandinHandoffs handoffs;
    std::string apply(engine::Variant& /*account*/, const std::string& kind, const engine::Variant& data,
                      const glm::dvec3& position, int peer) {
        return handoffs.take({{"op", "apply"},
                              {"kind", kind},
                              {"data", data},
                              {"position", StandinHandoffs::at(position)},
                              {"peer", peer}});
    }
};
