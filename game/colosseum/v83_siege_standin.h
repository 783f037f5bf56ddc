// Stand-in: V83Siege — the guild Castle Siege's command sender, which only records the commands asked for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

class V83Siege : public engine::Node {
    BEHAVIOUR_CLASS(V83Siege, engine::Node)

    std::vector<std::string> sent;
    void request(const std::string& action, const std::string& = "") { sent.push_back(action); }
};
