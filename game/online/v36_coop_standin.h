// Stand-in: V36Coop — party co-op, as far as the interact action asks it: the flags are set by nobody yet, and
// requests are only kept.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/online/handoffs_standin.h"

class V36Coop : public engine::Node {
    BEHAVIOUR_CLASS(V36Coop, engine::Node)

    bool interact_consumed = false;
    bool downed = false;
    int downed_peer = 0;
    std::vector<std::string> requests;

    // True once per press that a hold action used.
    bool consume_interact() {
        const bool consumed = interact_consumed;
        interact_consumed = false;
        return consumed;
    }
    bool local_downed() const { return downed; }
    int nearest_downed() const { return downed_peer; }
    void request(const std::string& kind) { requests.push_back(kind); }

    // Server: downed peers and co-operative rift event members (set by a test), and the party quests handed over.
    std::set<int> downed_peers;
    std::set<int> event_peers;
    bool is_downed(int peer) const { return downed_peers.contains(peer); }
    bool event_member(int peer) const { return event_peers.contains(peer); }
    // Server: a peer is free on foot unless downed or listed by a test (in a vehicle, on a mount, in a match).
    std::set<int> busy_peers;
    bool usable(int peer) const { return !is_downed(peer) && !busy_peers.contains(peer); }
    StandinHandoffs handoffs;
    std::string transaction(engine::Variant& /*account*/, const std::string& kind) {
        return handoffs.take({{"op", "transaction"}, {"kind", kind}});
    }
};
