// Stand-in: V49PlayerData — public player state, as far as a login hands it a solo campaign to start an account
// from, a profile push asks it to publish a peer's state and the recovery snapshots read a peer's public state;
// the campaigns are recorded, the publishes counted, the public states set by a test.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"

class V49PlayerData : public engine::Node {
    BEHAVIOUR_CLASS(V49PlayerData, engine::Node)

    struct Bootstrap {
        std::string account_id;
        engine::Variant campaign;
    };
    std::vector<Bootstrap> bootstraps;
    void bootstrap(engine::Variant& /*account*/, const std::string& account_id, const engine::Variant& campaign) {
        bootstraps.push_back({account_id, campaign});
    }
    int publishes = 0;
    void publish(int /*peer*/) { ++publishes; }
    // A peer's public state record, empty when it has none.
    std::map<int, engine::Variant> public_states;
    engine::Variant public_state(int peer) const {
        const auto found = public_states.find(peer);
        return found != public_states.end() ? found->second : engine::Variant::object();
    }

    static V49PlayerData& of(engine::SceneTree& tree) {
        return tree.service<V49PlayerData>([] { return std::make_unique<V49PlayerData>(); });
    }
};
