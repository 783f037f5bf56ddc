// Stand-in: QNEconomy — the solo coins and bullion, as far as the fresh save's keys go, and the weapons'
// look aliases.
#pragma once

#include <string>
#include <string_view>

class Game;

namespace QNEconomy {
// Adds the bullion record with neutral defaults and keeps the coins at 0 or more.
void ensure(Game& game);
// The look alias of a weapon id: its row's visual_alias in the game data when it has one, else the built-in
// alias, else the id itself.
std::string visual_weapon(std::string_view id);
} // namespace QNEconomy
