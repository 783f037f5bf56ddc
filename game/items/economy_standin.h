// Stand-in: QNEconomy — the solo coins and bullion, as far as the fresh save's keys go, whether a legendary
// item is owned, and the weapons' look aliases.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/variant.h"

class Game;

namespace QNEconomy {
// Adds the bullion record with neutral defaults and keeps the coins at 0 or more.
void ensure(Game& game);
// The look alias of a weapon id: its row's visual_alias in the game data when it has one, else the built-in
// alias, else the id itself.
std::string visual_weapon(std::string_view id);
// Whether the solo shop's owned list of the save (under "v8") holds the id.
inline bool owns(const engine::Variant& state, const std::string& id) {
    const engine::Variant& owned = engine::field(engine::field(state, "v8"), "owned");
    if (!owned.is_array()) {
        return false;
    }
    for (const auto& item : owned) {
        if (engine::to_text(item) == id) {
            return true;
        }
    }
    return false;
}
} // namespace QNEconomy
