// QNV68Consumables — consumables and boosters: online potions, repair kit, boosters and the booster multiplier.
// It also gives the level-requirement message.
#pragma once

#include <string>

#include "engine/core/variant.h"

namespace QNV68Consumables {

// Adds the consumable items to the game data's item table.
void install(engine::Variant& data);
// Applies one consumable to an account on the server; "" or the refusal.
std::string use(engine::Variant& account, const std::string& id, int peer);
// 1 + the running booster's value of that kind ("xp" or "resource"), else 1.
double multiplier(const engine::Variant& record, const std::string& kind);
std::string level_message(int level);
std::string text(const std::string& key);

} // namespace QNV68Consumables
