// The online reserves near the player: placed as marked "resource" interactables when an era is built and
// every few seconds as the player moves, shown only while they can be gathered.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Sets the reserves apart from other "resource" interactables: show_reserves touches only entries
// whose id starts with it.
constexpr const char* RESERVE_PREFIX = "v18_supply_";

// Height is ignored: a point 3 m off in x, 4 m off in z and 50 m higher still counts as 5 m away.
double flat_distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

int64_t era_of(const QNWorld& world) {
    const Game* game = game_context::game_of(world);
    return game != nullptr ? eras::current(game->state) : -1;
}

// The reserves of the era that stand within the distance of the player.
std::vector<const Variant*> reserves_near(const QNWorld& world, double distance) {
    std::vector<const Variant*> near;
    const QNPlayer* body = world.player.get();
    if (body == nullptr || world.map_key != "world") {
        return near;
    }
    const glm::vec3 at = body->global_position();
    for (const auto& [id, reserve] : QNV18Catalog::resources(era_of(world)).items()) {
        if (flat_distance(QNV18Catalog::vector(engine::field(reserve, "pos")), at) <= distance) {
            // Only the address of the catalog row is kept, so the list is for use at once, not for
            // storing.
            near.push_back(&reserve);
        }
    }
    return near;
}

// Drops the interactable entry before the node is queued for deletion, so the player can't be
// offered a reserve that is going away. The node must not be null.
void take_away(QNWorld& world, engine::Node* node) {
    std::erase_if(world.interactables, [node](const NodeEntry& e) { return e.node.get() == node; });
    world.clear_nearest();
    if (auto* shown = dynamic_cast<engine::Node3D*>(node)) {
        shown->set_visible(false);
    }
    node->queue_free();
}

} // namespace

void V9World::place_reserve(QNWorld& world, const Variant& reserve) {
    const Game* game = game_context::game_of(world);
    const std::string id = engine::text_field(reserve, "id");
    const std::string item = engine::text_field(reserve, "item");
    // The count before the call shows whether world.resource added exactly one entry. Only then is
    // the last entry this reserve; otherwise the label and the supply_nodes record would land on
    // some other interactable.
    const size_t before = world.interactables.size();
    world.resource(id, item, QNV18Catalog::vector(engine::field(reserve, "pos")),
                   engine::clamped_int(engine::field(reserve, "amount"), 0, records::MAX_ITEM_COUNT, 0), 1);
    if (game == nullptr || world.interactables.size() != before + 1) {
        return;
    }
    NodeEntry& entry = world.interactables.back();
    entry.data["text"] = SUPPLY_TEXT + engine::text_field(engine::field(game->data, "items"), item, item);
    if (engine::Node3D* node = entry.node.get()) {
        // Static batching leaves it alone: it is hidden and shown again, and taken away as the player moves.
        node->set_meta("v18_supply", true);
        supply_nodes[id] = engine::NodeRef<engine::Node>(node);
    }
}

// The ledger's gathered value is the Unix second from which a reserve can be taken again: with
// 1000 it is hidden at 999 and back at 1000. A reserve without a value reads as 0 and is shown.
void V9World::show_reserves(QNWorld& world) const {
    const int64_t now = get_tree() != nullptr ? get_tree()->clock().unix_time_ms() / 1000 : 0;
    for (NodeEntry& entry : world.interactables) {
        const std::string id = engine::text_field(entry.data, "id");
        if (engine::text_field(entry.data, "type") != "resource" || !id.starts_with(RESERVE_PREFIX)) {
            continue;
        }
        const bool available = engine::clamped_int(engine::field(gathered, id), 0, INT64_MAX, 0) <= now;
        entry.data["left"] = available ? 1 : 0;
        if (engine::Node3D* node = entry.node.get()) {
            node->set_visible(available);
        }
    }
}

// Places without looking for duplicates, which is why supply_nodes is emptied first.
void V9World::build_supplies(QNWorld& world) {
    supply_nodes.clear();
    for (const Variant* reserve : reserves_near(world, SUPPLY_SHOW_M)) {
        place_reserve(world, *reserve);
    }
    refresh_world();
}

void V9World::stream_supplies() {
    ++supply_streams;
    Game* game = get_tree() != nullptr ? engine::find<Game>(get_tree()) : nullptr;
    auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    if (world == nullptr || world->zone.get() == nullptr || world->player.get() == nullptr ||
        world->map_key != "world") {
        return;
    }
    const glm::vec3 at = world->player->global_position();
    // SUPPLY_DROP_M must not be below SUPPLY_SHOW_M, or a reserve between the two would be taken
    // away here and placed again below on each call.
    std::erase_if(supply_nodes, [&](auto& known) {
        engine::Node* node = known.second.get();
        // The node is already gone, so only its record is dropped; the loop below can then place
        // the reserve anew.
        if (node == nullptr) {
            return true;
        }
        auto* shown = dynamic_cast<engine::Node3D*>(node);
        if (shown == nullptr || flat_distance(shown->global_position(), at) > SUPPLY_DROP_M) {
            take_away(*world, node);
            return true;
        }
        return false;
    });
    for (const Variant* reserve : reserves_near(*world, SUPPLY_SHOW_M)) {
        if (!supply_nodes.contains(engine::text_field(*reserve, "id"))) {
            place_reserve(*world, *reserve);
        }
    }
    // Comes last because place_reserve does not look at the gathered times: a reserve just placed
    // may still have to be hidden.
    show_reserves(*world);
}
