// Stand-in: V72Replication — the battle arena's replication, as far as the recovery snapshots ask whether it is
// active and the remote players which peers it carries and where it shows them; a test sets all of it.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "game/online/v42_sync.h"

class V72Replication : public engine::Node {
    BEHAVIOUR_CLASS(V72Replication, engine::Node)
    bool replicating = false;
    bool active() const { return replicating; }
    // The peers registered as entities of the local match, with the pose each is shown at.
    std::map<int, QNV42Sync::Shown> entities;
    bool has_peer(int peer) const { return entities.contains(peer); }
    std::optional<QNV42Sync::Shown> sample_peer(int peer) const {
        const auto found = entities.find(peer);
        return found == entities.end() ? std::nullopt : std::optional<QNV42Sync::Shown>(found->second);
    }
};
