// QNEconomy — the look a weapon or armour id is drawn and posed with.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace QNEconomy {
// The look alias of a weapon id: its row's visual_alias in the game data when it has one, else the built-in
// alias of the few weapons that borrow another's look, else the id itself.
std::string visual_weapon(const engine::Variant& data, std::string_view id);
// The same with the running game's data; only the built-in aliases when no game runs.
std::string visual_weapon(std::string_view id);
// The look alias of an armour id, by the same rule with the armours' built-in aliases.
std::string visual_armor(const engine::Variant& data, std::string_view id);
std::string visual_armor(std::string_view id);
} // namespace QNEconomy
