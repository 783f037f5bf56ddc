// Stand-in: V30Escape — the escape course, as far as whether a run is going on and the local
// player's run.
#pragma once

#include "engine/core/variant.h"
#include <string>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V30Escape : public engine::Node {
    BEHAVIOUR_CLASS(V30Escape, engine::Node)

    // The course's own roster rows, for profiles while some account holds a run of an older form.
    engine::Variant roster = engine::Variant::array();

    bool active = false;
    // The local player's run ({"status", "ready"}), an empty record when there is none; set by hand.
    engine::Variant run = engine::Variant::object();
    const engine::Variant& local_run() const { return run; }
    // The run's status text for the objective line; empty unless a caller sets one.
    std::string status;
    std::string hud_text() const { return status; }

    // A login picks up the account's run; only counted.
    int reconnects = 0;
    void reconnect(engine::Variant& /*account*/) { ++reconnects; }

    // Server: the course's entry and ready kinds handed over.
    StandinHandoffs handoffs;
    std::string mutate(int peer, engine::Variant& /*account*/, const std::string& kind) {
        return handoffs.take({{"op", "mutate"}, {"peer", peer}, {"kind", kind}});
    }
};
