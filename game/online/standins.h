// Stand-in for the client's online node: registers with Game; online play is not built yet.
#pragma once

#include "engine/core/node.h"
#include "engine/core/variant.h"

class QNOnline : public engine::Node {
public:
    QNOnline() : Node("QNOnline") {}
    std::string_view class_name() const override { return "QNOnline"; }
    bool is_behaviour() const override { return true; }

    bool in_session = false;
    engine::Variant saved_state;

protected:
    void _enter_tree() override;
};
