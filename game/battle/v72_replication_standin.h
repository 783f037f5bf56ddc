// Stand-in: V72Replication — the battle arena's replication, as far as the recovery snapshots ask whether it is
// active; a test sets it.
#pragma once

#include <memory>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

class V72Replication : public engine::Node {
    BEHAVIOUR_CLASS(V72Replication, engine::Node)
    bool replicating = false;
    bool active() const { return replicating; }

    static V72Replication& of(engine::SceneTree& tree) {
        return tree.service<V72Replication>([] { return std::make_unique<V72Replication>(); });
    }
};
