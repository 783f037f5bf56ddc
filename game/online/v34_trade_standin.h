// Stand-in: V34Trade — player trades, as far as the request gates ask whether a peer has a trade open.
#pragma once

#include <set>

#include "engine/core/node.h"

class V34Trade : public engine::Node {
    BEHAVIOUR_CLASS(V34Trade, engine::Node)

    // Peers with a trade open; set by a test until trades exist.
    std::set<int> open;
    bool active(int peer) const { return open.contains(peer); }
};
