// Stand-in: V49PlayerData — the public player state, as far as a profile push asks it to publish a peer's
// state; only counted.
#pragma once

#include <vector>

#include "engine/core/node.h"

class V49PlayerData : public engine::Node {
    BEHAVIOUR_CLASS(V49PlayerData, engine::Node)

    std::vector<int> published;
    void publish(int peer) { published.push_back(peer); }
};
