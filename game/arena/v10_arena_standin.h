// Stand-in until the arena mode is built: the arena service as far as the music choice reads it.
#pragma once

#include "engine/core/node.h"

class V10Arena : public engine::Node {
public:
    V10Arena() : Node("V10Arena") {}
    std::string_view class_name() const override { return "V10Arena"; }
    bool is_behaviour() const override { return true; }

    // A local arena match is running.
    bool local_active = false;
};
