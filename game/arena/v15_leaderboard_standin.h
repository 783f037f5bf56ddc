// Stand-in: V15Leaderboard — the arena leaderboard service, as far as the interface listens for new standings:
// the `updated` signal, which a test emits; and the standings and match history the world ledger stores and
// restores, kept as they are given.
#pragma once

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

class V15Leaderboard : public engine::Node {
    BEHAVIOUR_CLASS(V15Leaderboard, engine::Node)

    engine::Signal<> updated;
    engine::Variant records = engine::Variant::object();
    engine::Variant matches = engine::Variant::array();
};
