// Stand-in until the online world is built: the client's copy of its online profile and whether it has
// arrived, as far as the music choice reads them.
#pragma once

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V9World : public engine::Node {
public:
    V9World() : Node("V9World") {}
    std::string_view class_name() const override { return "V9World"; }
    bool is_behaviour() const override { return true; }

    engine::Variant profile = engine::Variant::object();
    bool profile_ready = false;
};
