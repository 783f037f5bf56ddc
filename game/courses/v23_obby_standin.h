// Stand-in: V23Obby — the online lava course, as far as a transfer asks for the local player's run and
// the player's step asks whether a run is going on; its shared clock is the local one.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V23Obby : public engine::Node {
    BEHAVIOUR_CLASS(V23Obby, engine::Node)

    // The course's own roster rows, for profiles while some account holds a run of an older form.
    engine::Variant roster = engine::Variant::array();

    // The local player's run ({"status", ...}), an empty record when there is none.
    engine::Variant run = engine::Variant::object();
    const engine::Variant& local_run() const { return run; }
    // The server-aligned clock in seconds that online players share; the tree's local clock here.
    double now() const {
        const engine::SceneTree* tree = get_tree();
        return tree != nullptr ? static_cast<double>(tree->clock().ticks_usec()) / 1e6 : 0.0;
    }
    // A run of the course is going on.
    bool active = false;
    // The run's status text for the objective line; empty unless a caller sets one.
    std::string status;
    std::string hud_text() const { return status; }

    // A login: the course's account keys; none yet.
    void ensure_account(engine::Variant& /*account*/) {}

    // Server: the course's entry and ready kinds handed over.
    StandinHandoffs handoffs;
    std::string mutate(int peer, engine::Variant& /*account*/, const std::string& kind) {
        return handoffs.take({{"op", "mutate"}, {"peer", peer}, {"kind", kind}});
    }
};
