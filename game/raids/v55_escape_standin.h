// Stand-in until the temporal prison and the flooded city are built: whether a record is in a run, and their
// request senders, which only record the requests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V55Escape : public engine::Node {
public:
    V55Escape() : Node("V55Escape") {}
    std::string_view class_name() const override { return "V55Escape"; }
    bool is_behaviour() const override { return true; }

    static bool active(const engine::Variant& a) {
        const engine::Variant& run = engine::field(a, "v55_escape");
        return !run.is_null() && !run.empty();
    }
    std::vector<std::string> sent;
    bool request(const std::string& kind, const engine::Variant& = engine::Variant::object()) {
        sent.push_back(kind);
        return true;
    }
};

class V52Flood : public engine::Node {
public:
    V52Flood() : Node("V52Flood") {}
    std::string_view class_name() const override { return "V52Flood"; }
    bool is_behaviour() const override { return true; }

    static bool active(const engine::Variant& a) {
        const engine::Variant& run = engine::field(a, "v52_flood");
        return !run.is_null() && !run.empty();
    }
    std::vector<std::string> sent;
    bool request(const std::string& kind) {
        sent.push_back(kind);
        return true;
    }
};
