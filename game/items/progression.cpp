// Stand-in hooks of the item and progression services.
#include "game/items/progression.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/items/v25_weapons_standin.h"
#include "game/online/v9_world_standin.h"

using engine::Variant;
using records::ensure_key;

namespace QNEconomy {
void ensure(Game& game) {
    ensure_key(game.state, "v8",
               Variant{{"bullion", 0},
                       {"owned", Variant::array()},
                       {"quest_steps", Variant::array({0, 0, 0, 0, 0})},
                       {"selected", ""},
                       {"cooldowns", Variant::object()}});
    if (engine::to_int(game.state["coins"]) < 0) {
        game.state["coins"] = 0;
    }
}
} // namespace QNEconomy

namespace QNProgression {

namespace {

// Era index by ladder position; the Industrial era (5) shares the Medieval tier.
constexpr std::array<int, 5> TIER_ERAS{0, 3, 1, 4, 2};
// The order in which eras open; a firearm opens with every era at or after its own.
constexpr std::array<int, 6> ORDER{0, 3, 1, 5, 4, 2};
constexpr int INDUSTRIAL = 5;
constexpr int FUTURE = 2;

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

int order_position(int64_t era) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), era);
    return at == ORDER.end() ? -1 : static_cast<int>(at - ORDER.begin());
}

// Online, the account's era passport decides: an era opens when its place in ORDER is within the tier.
bool account_allows(const Game& game, int era) {
    const auto* world = game.get_tree() != nullptr ? game.get_tree()->autoload<V9World>() : nullptr;
    if (world == nullptr) {
        return false;
    }
    const int64_t passport = std::clamp<int64_t>(
        engine::int_field(engine::field(world->profile, "v20_progress"), "tier"), 0, ORDER.size() - 1);
    const int position = order_position(era);
    return position >= 0 && position <= passport;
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

// Solo, a firearm opens once any visited era stands at or after the firearm's own era in ORDER.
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
    return std::find(QNV25Weapons::IDS.begin(), QNV25Weapons::IDS.end(), id) != QNV25Weapons::IDS.end();
}

} // namespace

void ensure(Game& game) {
    ensure_key(game.state, "bank", Variant{{"coins", 0}, {"items", Variant::object()}});
    ensure_key(game.state, "temple_spells", Variant::array());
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

namespace QNV15Equipment {
void ensure(Game& game) {
    ensure_key(game.state, "v15_gear", Variant::object());
    ensure_key(game.state, "v15_equipped", Variant::object());
    ensure_key(game.state, "v15_gear_mode", false);
}
} // namespace QNV15Equipment

namespace QNV151Progress {
void ensure(Game& game) {
    ensure_key(game.state, "v151_rifts", Variant::object());
}
} // namespace QNV151Progress

namespace QNV16Progress {
void ensure(Game& game) {
    ensure_key(game.state, "v16_pet_levels", Variant::object());
    ensure_key(game.state, "v16_stats",
               Variant{{"gear_drops", 0},
                       {"bosses", 0},
                       {"parries", 0},
                       {"dodges", 0},
                       {"blocks", 0},
                       {"thrown_hits", 0},
                       {"swim_meters", 0}});
}
} // namespace QNV16Progress

namespace QNV20Progress {

namespace {

bool whole_number(const Variant& v) {
    return engine::is_number(v) && std::trunc(engine::to_float(v)) == engine::to_float(v);
}

bool whole_in(const Variant& v, double lo, double hi) {
    return whole_number(v) && engine::to_float(v) >= lo && engine::to_float(v) <= hi;
}

bool flag_true(const Variant& flags, std::string_view key) {
    const Variant& value = engine::field(flags, key);
    return value.is_boolean() && value.get<bool>();
}

} // namespace

Variant passport(const Variant& source) {
    const Variant& flags = engine::field(source, "flags");
    const Variant& steps = engine::field(engine::field(source, "v8"), "quest_steps");
    return Variant{
        {"stage", engine::int_field(source, "stage")},
        {"ancient", flag_true(flags, "ancient_complete")},
        {"ancient_step", engine::int_field(flags, "ancient_step")},
        {"medieval", steps.is_array() ? steps : Variant::array()},
        {"present", flag_true(flags, "present_complete")},
        {"present_step", engine::int_field(flags, "present_step")},
        {"industrial", flag_true(flags, "v25_industrial_complete")},
    };
}

bool valid(const Variant& proof) {
    if (!proof.is_object() || (proof.size() != 6 && proof.size() != 7)) {
        return false;
    }
    if (proof.size() == 7 && !engine::field(proof, "industrial").is_boolean()) {
        return false;
    }
    if (!whole_in(engine::field(proof, "stage"), 0, 9) || !whole_in(engine::field(proof, "ancient_step"), 0, 6) ||
        !whole_in(engine::field(proof, "present_step"), 0, 7)) {
        return false;
    }
    const Variant& medieval = engine::field(proof, "medieval");
    if (!engine::field(proof, "ancient").is_boolean() || !engine::field(proof, "present").is_boolean() ||
        !medieval.is_array() || medieval.size() != 5) {
        return false;
    }
    return std::all_of(medieval.begin(), medieval.end(), [](const Variant& step) { return whole_in(step, 0, 3); });
}

int tier(const Variant& proof) {
    if (!valid(proof) || engine::int_field(proof, "stage") < 3) {
        return 0;
    }
    if (!engine::bool_field(proof, "ancient") || engine::int_field(proof, "ancient_step") < 6) {
        return 1;
    }
    const Variant& medieval = engine::field(proof, "medieval");
    if (!std::all_of(medieval.begin(), medieval.end(), [](const Variant& step) { return engine::to_int(step) == 3; })) {
        return 2;
    }
    const bool present = engine::bool_field(proof, "present");
    if (!engine::bool_field(proof, "industrial") && !present) {
        return 3;
    }
    if (!present || engine::int_field(proof, "present_step") < 7) {
        return 4;
    }
    return 5;
}

int solo_tier(const Variant& source) {
    int earned = tier(passport(source));
    if (engine::bool_field(source, "v65_unified")) {
        const int64_t imported = engine::int_field(engine::field(source, "v20_progress"), "tier");
        earned = std::max(earned, static_cast<int>(std::clamp<int64_t>(imported, 0, 5)));
    }
    return earned;
}

bool solo_allows(const Variant& source, int64_t era) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), era);
    return at != ORDER.end() && at - ORDER.begin() <= solo_tier(source);
}

} // namespace QNV20Progress

namespace QNV15Scorecard {

Variant earned(Game& game) {
    return records::list_at(game.state, "v15_achievements");
}

bool save_card(Game&) {
    ++cards_written;
    return true;
}

} // namespace QNV15Scorecard

namespace QNV38Items {
void install(Variant&) {}
} // namespace QNV38Items
