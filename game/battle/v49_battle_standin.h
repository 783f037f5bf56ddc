// Stand-in: V49Battle — the battle arena's request sender, which only records the requests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V49Battle : public engine::Node {
    BEHAVIOUR_CLASS(V49Battle, engine::Node)

    std::vector<std::string> sent;
    bool request(const std::string& kind, const engine::Variant& = engine::Variant::object()) {
        sent.push_back(kind);
        return true;
    }
};
