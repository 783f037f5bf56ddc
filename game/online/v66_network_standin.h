// Stand-in: V66Network — session recovery, as far as a login asks: the grace of a silent connection, and the
// places captured for an evicted peer and given back at a login, only recorded here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

class V66Network : public engine::Node {
    BEHAVIOUR_CLASS(V66Network, engine::Node)

    // A connection silent for less than this still counts as live.
    static constexpr int64_t GRACE_MS = 30000;

    std::vector<int> captured;
    std::vector<int> restored;
    void capture_peer(int peer) { captured.push_back(peer); }
    void restore_peer(int peer) { restored.push_back(peer); }

    static V66Network& of(engine::SceneTree& tree) {
        return tree.service<V66Network>([] { return std::make_unique<V66Network>(); });
    }
};
