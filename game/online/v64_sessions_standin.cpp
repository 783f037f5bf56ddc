// Stand-in: V64Sessions — the route key of a state and the transfer results it listens to.
#include "game/online/v64_sessions_standin.h"

#include <memory>

#include "engine/core/scene_tree.h"
#include "game/core/v26_maps.h"
#include "game/world/v47_rifts.h"

V64Sessions& V64Sessions::of(engine::SceneTree& tree) {
    return tree.service<V64Sessions>([] { return std::make_unique<V64Sessions>(); });
}

// With map "a", era 2 and instance "b" the key is "a:2:b", so states differing in any of the three
// get different keys.
engine::Variant V64Sessions::route_for(const engine::Variant& state) {
    const std::string key = QNV26Maps::for_account(state) + ":" + std::to_string(engine::int_field(state, "era")) +
                            ":" + QNV26Maps::record_instance(state);
    return engine::Variant{{"key", key}};
}

void V64Sessions::_enter_tree() {
    // The rifts are found through the tree, so the connection waits for tree entry. Without that
    // autoload nothing is connected.
    if (auto* rifts = get_tree()->autoload<V47Rifts>()) {
        rifts->completed.connect(
            life(), [this](bool accepted, const std::string& reason) { scene_completed(accepted, reason); });
    }
}
