// Stand-in: QNV15Equipment — every "gear_<tier>_<slot>_<rarity>" (rarity in lower case) of five tiers and five
// rarities, the save hook, the armour's reduction and the shield piece's efficiency.
#include "game/items/v15_equipment_standin.h"

#include <algorithm>
#include <string>

#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/items/progression.h"
#include "game/items/v61_gear.h"

using engine::Variant;

namespace QNV15Equipment {

namespace {

constexpr std::array<std::string_view, 5> RARITIES{"Common", "Rare", "Epic", "Mythic", "Legendary"};
constexpr int TIERS = 5;

// The astral sets' rows, as the full catalogue holds them.
void add_astral_rows(Variant& entries) {
    constexpr std::array<std::string_view, 7> LABELS{"Încălțăminte", "Pantaloni", "Haină / armură", "Cotiere", "Mănuși",
                                                     "Coif",         "Scut"};
    for (size_t set = 0; set < QNV61Gear::LEVELS.size(); ++set) {
        const int64_t level = QNV61Gear::LEVELS[set];
        for (size_t slot = 0; slot < SLOTS.size(); ++slot) {
            const std::string id = QNV61Gear::gear_id(level, SLOTS[slot]);
            entries[id] = Variant{{"id", id},
                                  {"slot", SLOTS[slot]},
                                  {"tier", 4},
                                  {"rarity", "Mythic"},
                                  {"name", std::string(QNV61Gear::NAMES[set]) + " • " + std::string(LABELS[slot]) +
                                               " • Lv." + std::to_string(level)},
                                  {"required_level", level},
                                  {"v61", true}};
        }
    }
}

Variant build() {
    Variant entries = Variant::object();
    for (int tier = 0; tier < TIERS; ++tier) {
        for (const auto slot : SLOTS) {
            for (const auto rarity : RARITIES) {
                entries[item_id(tier, slot, rarity)] = Variant{{"slot", slot}, {"tier", tier}, {"rarity", rarity}};
            }
        }
    }
    add_astral_rows(entries);
    return entries;
}

} // namespace

std::string item_id(int tier, std::string_view slot, std::string_view rarity) {
    return "gear_" + std::to_string(tier) + "_" + std::string(slot) + "_" + QNProgression::rarity_key(rarity);
}

const Variant& init() {
    static const Variant entries = build();
    return entries;
}

void look(AvatarModel& m, const Variant& /*state*/) {
    if (engine::Node3D* pack = m.pack.get()) {
        pack->set_visible(true);
    }
}

void ensure(Game& game) {
    records::ensure_key(game.state, "v15_gear", Variant::object());
    records::ensure_key(game.state, "v15_equipped", Variant::object());
    records::ensure_key(game.state, "v15_gear_mode", false);
}

double reduction(const Game& game) {
    if (engine::bool_field(game.state, "v15_gear_mode")) {
        return 0.0;
    }
    const std::string armour = engine::text_field(game.state, "armor");
    const double share = engine::float_field(engine::field(engine::field(game.data, "armors"), armour), "reduction");
    return std::clamp(share, 0.0, 0.78);
}

double shield_efficiency(const Game& game) {
    const auto* arena = game.get_tree() != nullptr ? game.get_tree()->autoload<V10Arena>() : nullptr;
    if ((arena != nullptr && arena->local_active) || !engine::bool_field(game.state, "v15_gear_mode")) {
        return 0.0;
    }
    const std::string id = engine::text_field(engine::field(game.state, "v15_equipped"), "shield");
    const Variant& row = engine::field(catalog(), id);
    if (row.is_null()) {
        return 0.0;
    }
    const auto rarity = std::find(RARITIES.begin(), RARITIES.end(), engine::text_field(row, "rarity"));
    constexpr std::array<double, 5> BONUS{0.0, 0.04, 0.07, 0.10, 0.13};
    const double bonus = rarity != RARITIES.end() ? BONUS[static_cast<size_t>(rarity - RARITIES.begin())] : 0.0;
    const int64_t tier = engine::clamped_int(engine::field(row, "tier"), 0, TIERS - 1, 0);
    const int64_t level = engine::clamped_int(engine::field(engine::field(game.state, "v15_gear"), id), 0, 3, 0);
    return std::min(0.35, 0.04 * static_cast<double>(tier) + bonus + 0.025 * static_cast<double>(level));
}

} // namespace QNV15Equipment
