// Stand-in: QNFurnishing — furnishing and homes, as far as the grid, the placement rules, the interact action and
// the piece builder ask: the home and furniture ids, one fallback footprint for every item, a record of the
// pieces used, plain boxes without the atlas, doors and gates as a frame with a swinging leaf, a home as a box
// with its door, a piece of furniture as one box of its footprint, and the furniture stairs as an accessible flight.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/world/v17_access.h"

class QNWorld;

namespace QNFurnishing {
inline constexpr std::array<std::string_view, 6> HOMES = {"cavehome", "lodge",  "techhome",
                                                          "villa",    "castle", "bunkerhome"};
// The furniture ids, in order (the decor ids follow once the decor items are built).
inline constexpr std::array<std::string_view, 14> SMALL = {
    "table", "chair",     "sofa",    "wardrobe", "bookshelf",      "rug",      "torch",
    "forge", "workbench", "furnace", "fridge",   "terminal_decor", "aquarium", "planter"};

// The item's unturned footprint: the fallback size for every id until the furnishing sizes are built.
inline glm::vec3 size_of(std::string_view /*id*/) {
    return {0.9f, 1.6f, 0.9f};
}

// The ids of the pieces (or "door") the interact action was used on, in order.
inline std::vector<std::string> used;
// Uses a piece or a home's door; only recorded here.
inline void interact(QNWorld& /*world*/, const engine::Variant& entry) {
    used.push_back(engine::text_field(entry, "id"));
}

// Registers a built home or furniture piece with the world (`register` is a keyword here); only recorded.
struct Registration {
    std::string id;
    std::string uid;
};
inline std::vector<Registration> registered;
inline void register_item(QNWorld& /*world*/, engine::Node* /*node*/, const std::string& id, const std::string& uid) {
    registered.push_back({id, uid});
}

// A box of the colour, solid when asked; the atlas tile is left to the kit.
inline engine::MeshInstance3D* box(engine::Node* node, const glm::vec3& position, const glm::vec3& size,
                                   int /*tile*/ = 4, const engine::Color& colour = engine::Color::white(),
                                   bool collision = false) {
    auto* mesh = QNVisual::box(node, position, size, colour);
    if (mesh != nullptr && collision) {
        QNVisual::collider(node, position, size);
    }
    return mesh;
}

// The furniture stairs: an accessible flight 2.2 m wide climbing 3.0 m towards -z from the position.
inline engine::Node3D* stairs(engine::Node* node, const glm::vec3& position, bool collision) {
    return QNV17Access::stairs(node, position + glm::vec3(0.0f, 0.03f, 3.05f),
                               position + glm::vec3(0.0f, 3.03f, -3.05f), 2.2f, collision);
}

// A door frame 3.0 m wide (3.8 m when large) with its leaf "DoorLeaf" hinged at the left jamb, closed.
inline void door(engine::Node3D* node, bool collision, bool large = false) {
    const float w = large ? 3.8f : 3.0f;
    for (const float side : {-1.0f, 1.0f}) {
        box(node, {side * (w / 2.0f - 0.12f), 1.25f, 0.0f}, {0.24f, 2.5f, 0.3f}, 4, engine::Color::white(), collision);
    }
    box(node, {0.0f, 2.4f, 0.0f}, {w, 0.2f, 0.32f}, 4, engine::Color::white(), collision);
    auto* leaf = node->add_new<engine::Node3D>("DoorLeaf");
    leaf->set_position({-w / 2.0f + 0.24f, 0.0f, 0.0f});
    box(leaf, {(w - 0.48f) / 2.0f, 1.12f, 0.0f}, {w - 0.48f, 2.24f, 0.12f}, 4, engine::Color::hex("bda17e"), collision);
    box(leaf, {w - 0.65f, 1.15f, -0.1f}, {0.10f, 0.2f, 0.08f}, 7);
    node->set_meta("door_open", false);
}

// Builds the item into the node and returns the node: a door or gate, a home (a box of its footprint with an
// open door "HomeDoor" in front), or any other item as a box of its footprint.
inline engine::Node3D* make(engine::Node3D* node, const std::string& id, bool collision = true) {
    if (node == nullptr) {
        return nullptr;
    }
    if (id == "door" || id == "gate") {
        door(node, collision, id == "gate");
        return node;
    }
    const glm::vec3 size = size_of(id);
    box(node, {0.0f, size.y / 2.0f, 0.0f}, size, 4, engine::Color::white(), collision);
    if (records::listed(HOMES, id)) {
        auto* entrance = node->add_new<engine::Node3D>("HomeDoor");
        entrance->set_position({0.0f, 0.0f, size.z / 2.0f});
        door(entrance, collision);
        if (auto* leaf = dynamic_cast<engine::Node3D*>(entrance->find_child("DoorLeaf", false))) {
            leaf->set_rotation({0.0f, 1.5707964f, 0.0f});
        }
        entrance->set_meta("door_open", true);
    }
    return node;
}
} // namespace QNFurnishing
