// QNV46Cosmetics — the cosmetic looks a player may wear over the equipment: the ids the game knows. The looks
// themselves are laid over a figure by `apply` (game/player/v46_cosmetics_standin.h).
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace QNV46Cosmetics {
// The two chrono suits, the neon veil on the back, the chrono tint of the weapon and the temporal bear form.
inline constexpr std::array<std::string_view, 5> IDS{"chrono_emerald", "chrono_azure", "neon_veil", "weapon_chrono",
                                                     "temporal_bear"};
// "" (no cosmetic) or one of IDS.
inline bool known(std::string_view id) {
    return id.empty() || std::find(IDS.begin(), IDS.end(), id) != IDS.end();
}
} // namespace QNV46Cosmetics
