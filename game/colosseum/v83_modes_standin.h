// Stand-in until the Colosseum and the Castle Siege are built: their command senders, which only record
// the commands asked for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

class V83Colosseum : public engine::Node {
public:
    V83Colosseum() : Node("V83Colosseum") {}
    std::string_view class_name() const override { return "V83Colosseum"; }
    bool is_behaviour() const override { return true; }

    std::vector<std::string> sent;
    void request(const std::string& action) { sent.push_back(action); }
};

class V83Siege : public engine::Node {
public:
    V83Siege() : Node("V83Siege") {}
    std::string_view class_name() const override { return "V83Siege"; }
    bool is_behaviour() const override { return true; }

    std::vector<std::string> sent;
    void request(const std::string& action, const std::string& = "") { sent.push_back(action); }
};
