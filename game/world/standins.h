// Stand-ins for the world root and the rift service, enough for start-up and the frame tick.
#pragma once

#include <vector>

#include "engine/core/node.h"

// Stand-in: registers itself as the world of Game; builds nothing yet.
class QNWorld : public engine::Node {
public:
    QNWorld() : Node("QNWorld") {}
    std::string_view class_name() const override { return "QNWorld"; }
    bool is_behaviour() const override { return true; }

protected:
    void _enter_tree() override;
};

// Stand-in: records the eras Game asks to travel to; no transition ever runs.
class V47Rifts : public engine::Node {
public:
    V47Rifts() : Node("V47Rifts") {}
    std::string_view class_name() const override { return "V47Rifts"; }
    bool is_behaviour() const override { return true; }

    bool transition_in_progress = false;
    std::vector<int> requested_eras;

    void from_state(int era) { requested_eras.push_back(era); }

protected:
    void _enter_tree() override;
};
