// QNV16Building — the modular building families: which pieces are walls and floors, and where a floor
// piece's slab lies above its row.
//
// Built here: the family lists, `modular` and `offset`. The glass pieces are built with the piece builder.
#pragma once

#include <array>
#include <string_view>

#include "game/core/records.h"

namespace QNV16Building {

inline constexpr std::array<std::string_view, 13> WALLS = {
    "wall",       "stonewall",       "window",       "defense",     "bunker",     "door",     "glass_wall",
    "glass_door", "v25_wood_window", "v31_halfwall", "v31_archway", "v31_pillar", "v31_brace"};
inline constexpr std::array<std::string_view, 6> FLOORS = {"foundation", "floor_upper", "glass_floor",
                                                           "roof",       "glass_roof",  "v25_balcony"};

inline bool is_wall(std::string_view id) {
    return records::listed(WALLS, id);
}
inline bool is_floor(std::string_view id) {
    return records::listed(FLOORS, id);
}
// Modular pieces snap to floors.
inline bool modular(std::string_view id) {
    return is_wall(id) || is_floor(id);
}
// The height of the piece's slab centre above its row's position.
inline double offset(std::string_view id) {
    if (id == "floor_upper") {
        return 2.575;
    }
    if (id == "roof" || id == "glass_roof") {
        return 2.65;
    }
    return 0.12;
}

} // namespace QNV16Building
