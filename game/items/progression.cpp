// QNProgression — the era ladder, the item tier table and the acquisition gate, solo and online.
#include "game/items/progression.h"

#include <algorithm>
#include <string_view>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/items/v15_equipment_standin.h"
#include "game/items/v20_progress.h"
#include "game/items/v25_weapons_standin.h"
#include "game/online/v9_world.h"

using engine::Variant;

namespace QNProgression {

namespace {

// Era index by ladder position; the Industrial era (5) shares the Medieval tier.
constexpr std::array<int, 5> TIER_ERAS{0, 3, 1, 4, 2};
using eras::FUTURE;
using eras::INDUSTRIAL;

struct SpecialTier {
    std::string_view id;
    int tier;
};
// Special items that are neither weapon nor armour rows.
constexpr std::array<SpecialTier, 18> SPECIAL_TIERS{{
    {"blade", 1},
    {"regeneration", 1},
    {"double_jump", 1},
    {"super_sprint", 1},
    {"fury", 2},
    {"absolute_shield", 2},
    {"meteor", 2},
    {"chain_lightning", 2},
    {"ice_storm", 2},
    {"ammo", 3},
    {"tnt_charge", 3},
    {"ulei_ferastrau", 3},
    {"runa_automatului", 3},
    {"cell", 4},
    {"helmet", 4},
    {"time_slow", 4},
    {"cell_pack", 4},
    {"nucleu_plasma", 4},
}};

// The era's place in the unlock order, -1 for an unknown era.
int order_position(int64_t era) {
    const auto& order = QNV20Progress::ORDER;
    const auto at = std::find(order.begin(), order.end(), era);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

// Online, the account's era passport decides.
bool account_allows(const Game& game, int era) {
    const auto* world = game.get_tree() != nullptr ? game.get_tree()->autoload<V9World>() : nullptr;
    return world != nullptr && QNV20Progress::allows(world->profile, era);
}

bool visited(const Variant& s, int era) {
    for (const auto& entry : engine::field(s, "visited")) {
        if (engine::to_int(entry, -1) == era) {
            return true;
        }
    }
    return false;
}

int required_era(const Game& game, const std::string& id) {
    return static_cast<int>(engine::int_field(engine::field(engine::field(game.data, "weapons"), id), "required_era"));
}

// Solo, a firearm opens once any visited era stands at or after the firearm's own era in the unlock order.
bool firearm_unlocked(const Game& game, const std::string& id) {
    const int needed = order_position(required_era(game, id));
    for (const auto& entry : engine::field(game.state, "visited")) {
        if (order_position(engine::to_int(entry, -1)) >= std::max(needed, 0)) {
            return true;
        }
    }
    return false;
}

bool is_firearm(const std::string& id) {
    return records::listed(QNV25Weapons::IDS, id);
}

} // namespace

void ensure(Game& game) {
    Variant& bank = records::ensure_key(game.state, "bank", Variant{{"coins", 0}, {"items", Variant::object()}});
    records::object_at(bank, "items");
    // A negative or non-finite balance reads below zero here and is set to 0.
    if (Variant& coins = records::ensure_key(bank, "coins", 0); engine::to_float(coins, -1.0) < 0.0) {
        coins = 0;
    }
    records::ensure_key(game.state, "temple_spells", Variant::array());
}

int tier(int64_t era) {
    if (era == INDUSTRIAL) {
        return 2;
    }
    const auto at = std::find(TIER_ERAS.begin(), TIER_ERAS.end(), era);
    return at == TIER_ERAS.end() ? 0 : static_cast<int>(at - TIER_ERAS.begin());
}

int unlocked_tier(const Variant& s) {
    int best = tier(engine::int_field(s, "era"));
    for (const auto& era : engine::field(s, "visited")) {
        best = std::max(best, tier(engine::to_int(era, -1)));
    }
    return best;
}

int item_tier(const Game& game, const std::string& id) {
    if (const Variant& piece = engine::field(QNV15Equipment::catalog(), id); piece.is_object()) {
        return static_cast<int>(engine::int_field(piece, "tier"));
    }
    for (const char* table : {"weapons", "armors"}) {
        if (const Variant& row = engine::field(engine::field(game.data, table), id); row.is_object()) {
            return static_cast<int>(engine::int_field(row, "tier"));
        }
    }
    for (const auto& special : SPECIAL_TIERS) {
        if (special.id == id) {
            return special.tier;
        }
    }
    return 0;
}

bool can_acquire(const Game& game, const std::string& id) {
    const bool is_online = game_context::connected(game);
    if (is_firearm(id)) {
        return is_online ? account_allows(game, required_era(game, id)) : firearm_unlocked(game, id);
    }
    if (is_online && (id == "ammo" || id == "cell")) {
        return account_allows(game, id == "ammo" ? INDUSTRIAL : FUTURE);
    }
    if (!is_online && id == "ammo" &&
        (engine::int_field(game.state, "era") == INDUSTRIAL || visited(game.state, INDUSTRIAL))) {
        return true;
    }
    return item_tier(game, id) <= unlocked_tier(game.state);
}

} // namespace QNProgression
