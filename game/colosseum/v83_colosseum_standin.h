// Stand-in until the Colosseum and the Castle Siege are built: their command senders, which only record
// the commands asked for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

class V83Colosseum : public engine::Node {
    BEHAVIOUR_CLASS(V83Colosseum, engine::Node)

    std::vector<std::string> sent;
    void request(const std::string& action) { sent.push_back(action); }
};

class V83Siege : public engine::Node {
    BEHAVIOUR_CLASS(V83Siege, engine::Node)

    std::vector<std::string> sent;
    void request(const std::string& action, const std::string& = "") { sent.push_back(action); }
};
