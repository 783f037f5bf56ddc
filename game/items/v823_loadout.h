// QNV823Loadout — puts on or takes off a whole group of owned items at once: an armour set, one armour piece or
// a weapon, on the solo state or (server) on an account. Taking a group off brings back the starter pieces and
// the sword, so a player can always return to the basic equipment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/variant.h"

class Game;

namespace QNV823Loadout {

// One group: its kind ("armor_set", "armor_piece" or "weapon") and the catalogue or weapon ids it holds.
struct Group {
    std::string kind;
    std::vector<std::string> items;
};

// The groups by key:
//   "astral_set_<level>"   the seven astral pieces of a level (50..90)
//   "astral_helmet_<level>" the astral helmet of a level alone
//   "astral_blade_<level>" the astral blade of a level
//   "sword", "axe", "bow", "staff" the starter weapons
const std::map<std::string, Group>& groups();
// The group of a key, or null.
const Group* group(const std::string& key);

bool is_equipment(const Group& row);
// How many of the group's items are in use: the held weapon counts 1; armour counts only in gear mode.
int64_t active_count(const engine::Variant& record, const Group& row);
// Puts the group on (enable) or takes it off; "" or the refusal, the record unchanged on a refusal.
std::string apply(engine::Variant& record, const std::string& key, bool enable);
// The client's entry: applies in solo play or sends the request online; whether it was done or sent.
bool request(Game& game, const std::string& key, bool enable);

} // namespace QNV823Loadout
