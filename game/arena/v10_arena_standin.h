// Stand-in: V10Arena — the arena match service, as far as the music choice, the skills, the lava rule
// and the interact action read it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"

class V10Arena : public engine::Node {
    BEHAVIOUR_CLASS(V10Arena, engine::Node)

    // A local arena match is running.
    bool local_active = false;
    // Server: the peers on the roster of an open, running or finished match.
    std::set<int> roster;

    bool arena_peer(int peer) const { return roster.contains(peer); }

    // The kinds of arena asked to join, and the weapon pick-ups asked for in a match; only kept here.
    std::vector<std::string> join_requests;
    int pickups = 0;
    void request_join(const std::string& kind = "castle") { join_requests.push_back(kind); }
    void pickup_nearby() { ++pickups; }
};
