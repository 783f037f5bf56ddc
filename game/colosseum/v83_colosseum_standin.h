// Stand-in: V83Colosseum — the hourly Colosseum's command sender, which only records the commands asked for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

class V83Colosseum : public engine::Node {
    BEHAVIOUR_CLASS(V83Colosseum, engine::Node)

    std::vector<std::string> sent;
    void request(const std::string& action) { sent.push_back(action); }
};
