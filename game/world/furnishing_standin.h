// Stand-in: QNFurnishing — furnishing and homes, as far as the grid, the placement rules and the interact action
// ask: the home and furniture ids, one fallback footprint for every item, and a record of the pieces used.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNWorld;
namespace engine {
class Node;
}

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
} // namespace QNFurnishing
