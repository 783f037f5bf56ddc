// Stand-in: QNFurnishing — furnishing and homes, as far as the grid and the placement rules ask: the home and
// furniture ids, and one fallback footprint for every item.
#pragma once

#include <array>
#include <string_view>

#include <glm/vec3.hpp>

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
} // namespace QNFurnishing
