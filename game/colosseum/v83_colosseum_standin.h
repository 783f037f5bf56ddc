// Stand-in: V83Colosseum — the hourly Colosseum's command sender, which only records the commands and the
// player's strikes asked for, and the peers it supports.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class QNPlayer;

// The supreme casts handed over are recorded as StandinCasts.
class V83Colosseum : public engine::Node, public StandinCasts {
    BEHAVIOUR_CLASS(V83Colosseum, engine::Node)

    // Peers whose client can play the Colosseum; none unless a test lists them.
    std::set<int> supported;
    bool supports(int peer) const { return supported.contains(peer); }

    std::vector<std::string> sent;
    void request(const std::string& action) { standin_record(sent, action); }

    // The local player's strikes, by the weapon record each came with.
    std::vector<engine::Variant> strikes;
    void client_strike(QNPlayer& /*player*/, const engine::Variant& weapon) { standin_record(strikes, weapon); }

    // Server: whether a login may resume the account's run (all may, unless a test says not); clearing the
    // route empties the run.
    bool resumable = true;
    bool valid_resume(const engine::Variant& /*account*/, int /*peer*/) const { return resumable; }
    void clear_route(engine::Variant& account) { account["v83_colosseum"] = engine::Variant::object(); }
};
