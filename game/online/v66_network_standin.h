// Stand-in: V66Network — session recovery, as far as a login and the ledger's autosave ask: the grace of a
// silent connection, the places captured for an evicted peer and given back at a login, only recorded here, and
// whether any player is still moving.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"

class V66Network : public engine::Node {
    BEHAVIOUR_CLASS(V66Network, engine::Node)
    // True while some row of the add-on's players has `v67_moving_until` later than now (tree-clock ms).
    bool any_moving() const {
        const engine::SceneTree* tree = get_tree();
        const auto* network = tree != nullptr ? tree->autoload<V7Network>() : nullptr;
        if (network == nullptr) {
            return false;
        }
        const int64_t now = tree->clock().ticks_msec();
        for (const auto& [peer, row] : network->players) {
            if (engine::int_field(row, "v67_moving_until") > now) {
                return true;
            }
        }
        return false;
    }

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
