// Stand-in: V10Arena — the arena match service, as far as the music choice, the skills and the lava rule read it.
#pragma once

#include <set>

#include "engine/core/node.h"

class V10Arena : public engine::Node {
    BEHAVIOUR_CLASS(V10Arena, engine::Node)

    // A local arena match is running.
    bool local_active = false;
    // Server: the peers on the roster of an open, running or finished match.
    std::set<int> roster;

    bool arena_peer(int peer) const { return roster.contains(peer); }
};
