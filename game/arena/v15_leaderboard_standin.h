// Stand-in: V15Leaderboard — the arena leaderboard service, as far as the interface listens for new standings:
// the `updated` signal, which a test emits; the standings and match history the world ledger stores and
// restores, kept as they are given; and, for the profile's comparison, the rows and status text a test lays and
// the fresh rows asked for, counted.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

class V15Leaderboard : public engine::Node {
    BEHAVIOUR_CLASS(V15Leaderboard, engine::Node)

    engine::Signal<> updated;
    engine::Variant records = engine::Variant::object();
    engine::Variant matches = engine::Variant::array();

    // The rows as the server sent them ({id, name, rank, score, wins, matches, kills}) and the status line.
    engine::Variant rows = engine::Variant::array();
    std::string status;
    std::string status_text() const { return status; }
    int requests = 0;
    void request() { ++requests; }
};
