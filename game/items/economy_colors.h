// QNEconomy — the colour of each rarity, as bags, labels and item cards show it.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace QNEconomy {
// Rarity to its colour (hex without '#').
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> COLORS{{
    {"Common", "c2c8cb"},
    {"Rare", "72b9ff"},
    {"Epic", "c98aff"},
    {"Legendary", "ffcc72"},
    {"Mythic", "ff819e"},
}};
// The colour of a rarity; a rarity missing from the table takes the common grey.
constexpr std::string_view rarity_color(std::string_view rarity) {
    for (const auto& [name, color] : COLORS) {
        if (name == rarity) {
            return color;
        }
    }
    return "c2c8cb";
}
} // namespace QNEconomy
