// Stand-in: V83Siege — the guild Castle Siege's command sender, which only records the commands and the player's
// strikes asked for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class QNPlayer;

// The supreme casts handed over are recorded as StandinCasts.
class V83Siege : public engine::Node, public StandinCasts {
    BEHAVIOUR_CLASS(V83Siege, engine::Node)

    std::vector<std::string> sent;
    void request(const std::string& action, const std::string& = "") { standin_record(sent, action); }

    // The local player's strikes, by the weapon record each came with.
    std::vector<engine::Variant> strikes;
    void client_strike(QNPlayer& /*player*/, const engine::Variant& weapon) { standin_record(strikes, weapon); }

    // Server: whether a login may resume the account's siege (all may, unless a test says not); clearing the
    // route empties the run.
    bool resumable = true;
    bool valid_resume(const engine::Variant& /*account*/, int /*peer*/) const { return resumable; }
    void clear_route(engine::Variant& account) { account["v83_siege"] = engine::Variant::object(); }
};
