// Stand-in: V34Trade — player trades, as far as the request gates ask whether a peer has a trade open or is
// reserved by one and a restored session asks for the trade state to be published to its peer, and the actions a
// client sends on the trade channel ("wheelie"), both recorded.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class V34Trade : public engine::Node {
    BEHAVIOUR_CLASS(V34Trade, engine::Node)

    // Peers with a trade open; set by a test until trades exist.
    std::set<int> open;
    bool active(int peer) const { return open.contains(peer); }
    // Peers a trade holds reserved; set by a test.
    std::set<int> reserved_peers;
    bool reserved(int peer) const { return reserved_peers.contains(peer); }
    std::vector<int> published;
    void publish(int peer) { standin_record(published, peer); }
    std::vector<std::string> requests;
    void request(const std::string& action) { standin_record(requests, action); }
};
