// Stand-in: V25Sky — the online sky course, as far as a transfer asks for the local player's run,
// the player's step asks whether a run is going on and whether it stands on ice, and the character screen opens
// the course's menu (counted).
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V25Sky : public engine::Node {
    BEHAVIOUR_CLASS(V25Sky, engine::Node)

    // The course's own roster rows, for profiles while some account holds a run of an older form.
    engine::Variant roster = engine::Variant::array();
    // The god duel is open.
    bool duel_open = false;

    // The local player's run ({"status", ...}), an empty record when there is none.
    engine::Variant run = engine::Variant::object();
    const engine::Variant& local_run() const { return run; }
    // A run of the course is going on.
    bool active = false;
    // The run's status text for the objective line; empty unless a caller sets one.
    std::string status;
    std::string hud_text() const { return status; }
    // The local player stands on an ice cloud; set by hand until the clouds exist.
    bool icy = false;
    bool icy_here() const { return icy; }
    int menus = 0;
    void show_menu() { ++menus; }

    // A login: the course's account keys, and a running run picked up again; neither exists yet.
    void ensure_account(engine::Variant& /*account*/) {}
    void reconnect(engine::Variant& /*account*/) {}

    // Server: the course's entry and ready kinds handed over.
    StandinHandoffs handoffs;
    std::string mutate(int peer, engine::Variant& /*account*/, const std::string& kind) {
        return handoffs.take({{"op", "mutate"}, {"peer", peer}, {"kind", kind}});
    }
};
