// The client's shown shared world: the buildings of the current era stand as the snapshot's rows say, with
// their doors, and the online reserves show whether they can be gathered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/online/v9_world.h"
#include "game/world/construction.h"
#include "game/world/furnishing.h"
#include "game/world/v21_building.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

bool within(const engine::Node* root, const engine::Node* node) {
    return node != nullptr && root != nullptr && (node == root || root->is_ancestor_of(node));
}

// The entry goes with every interaction and home point on its node or below it (a home's door is a child).
void forget_building(QNWorld& world, size_t index) {
    StructureEntry& entry = world.structures[index];
    const engine::Node3D* node = entry.node.get();
    std::erase_if(world.interactables, [node](const NodeEntry& e) { return within(node, e.node.get()); });
    std::erase_if(world.home_points, [node](const NodeEntry& e) { return within(node, e.node.get()); });
    world.clear_nearest();
    construction::free_node(entry.node);
    world.structures.erase(world.structures.begin() + static_cast<std::ptrdiff_t>(index));
}

StructureEntry* shown_entry(QNWorld& world, const std::string& uid) {
    for (StructureEntry& entry : world.structures) {
        if (engine::text_field(entry.data, "uid") == uid) {
            return &entry;
        }
    }
    return nullptr;
}

// A home's leaf hangs in its "HomeDoor"; a door piece's is its own child. The mark is kept on the building and,
// for a home, on the entrance its door interaction reads.
void show_door(engine::Node3D& node, const Variant& row) {
    const bool home = records::listed(QNFurnishing::HOMES, engine::text_field(row, "id"));
    auto* entrance = home ? dynamic_cast<engine::Node3D*>(node.find_child("HomeDoor", false)) : &node;
    auto* leaf = entrance != nullptr ? dynamic_cast<engine::Node3D*>(entrance->find_child("DoorLeaf", false)) : nullptr;
    if (leaf == nullptr) {
        return;
    }
    const bool open = engine::bool_field(row, "open", home);
    glm::vec3 turn = leaf->rotation();
    turn.y = open ? static_cast<float>(construction::QUARTER) : 0.0f;
    leaf->set_rotation(turn);
    node.set_meta("door_open", open);
    entrance->set_meta("door_open", open);
}

void show_building(QNWorld& world, const Variant& row) {
    const std::string uid = engine::text_field(row, "uid");
    StructureEntry* entry = shown_entry(world, uid);
    if (entry != nullptr) {
        entry->data = row;
    } else {
        world.add_structure(row);
        entry = shown_entry(world, uid);
    }
    if (entry != nullptr && entry->node.get() != nullptr) {
        show_door(*entry->node.get(), row);
    }
}

} // namespace

void V9World::refresh_world() {
    ++world_refreshes;
    engine::SceneTree* tree = get_tree();
    const auto* rifts = tree != nullptr ? engine::find<V47Rifts>(tree) : nullptr;
    Game* game = tree != nullptr ? engine::find<Game>(tree) : nullptr;
    auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    // Solo play keeps its own buildings: the rift service asks after every transition, online or not.
    if ((rifts != nullptr && rifts->transition_in_progress) || world == nullptr || world->zone.get() == nullptr ||
        !game->state.is_object() || !game_context::connected(*game)) {
        return;
    }
    Variant rows = Variant::array();
    for (const auto& [uid, row] : structures.items()) {
        rows.push_back(row);
    }
    game->state["structures"] = std::move(rows);
    if (world->map_key != "world") {
        return;
    }
    for (size_t i = world->structures.size(); i-- > 0;) {
        const std::string uid = engine::text_field(world->structures[i].data, "uid");
        if (!structures.contains(uid)) {
            forget_building(*world, i);
        }
    }
    const int64_t era = eras::current(game->state);
    for (const auto& [uid, row] : structures.items()) {
        // A row is shown under the uid it is kept by.
        if (row.is_object() && engine::int_field(row, "era", -1) == era && engine::text_field(row, "uid") == uid) {
            show_building(*world, row);
        }
    }
    show_reserves(*world);
    QNV21Building::refresh_floors(*world);
    world->rebuild_nav();
}
