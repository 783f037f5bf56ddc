// Stand-in until the battle arena is built: its request sender, which only records the requests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V49Battle : public engine::Node {
public:
    V49Battle() : Node("V49Battle") {}
    std::string_view class_name() const override { return "V49Battle"; }
    bool is_behaviour() const override { return true; }

    std::vector<std::string> sent;
    bool request(const std::string& kind, const engine::Variant& = engine::Variant::object()) {
        sent.push_back(kind);
        return true;
    }
};
