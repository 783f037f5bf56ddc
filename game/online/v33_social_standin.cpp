// Stand-in: V33Social — a peer's account looked up in the tree's world ledger.
#include "game/online/v33_social_standin.h"

#include "engine/core/scene_tree.h"
#include "game/online/v9_world.h"

engine::Variant* V33Social::account(int peer) {
    engine::SceneTree* tree = get_tree();
    auto* world = engine::find<V9World>(tree);
    if (world == nullptr) {
        return nullptr;
    }
    engine::Variant* record = world->account(peer);
    return record != nullptr && record->is_object() ? record : nullptr;
}
