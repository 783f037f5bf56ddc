// Stand-in: V83Colosseum — the hourly Colosseum's command sender, which only records the commands asked for,
// and the peers it supports.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"

class V83Colosseum : public engine::Node {
    BEHAVIOUR_CLASS(V83Colosseum, engine::Node)

    // Peers whose client can play the Colosseum; none unless a test lists them.
    std::set<int> supported;
    bool supports(int peer) const { return supported.contains(peer); }

    std::vector<std::string> sent;
    void request(const std::string& action) { sent.push_back(action); }
};
