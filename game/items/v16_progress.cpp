// QNV16Progress — equipment drops: the draws of an enemy's piece and the receipt of dropped pieces.
#include "game/items/v16_progress.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/items/progression.h"
#include "game/items/v15_equipment.h"

using engine::Variant;

namespace QNV16Progress {

namespace {

constexpr double DROP_CHANCE = 0.32;
// Upper bounds of the rarity draw, in this order; a draw above the last gives a Rare piece.
struct RarityBound {
    double below;
    std::string_view rarity;
};
// The bounds are cumulative and must rise: a draw has a 2.5% chance of Legendary, 7.5% of Mythic,
// 26% of Epic and 64% of Rare.
constexpr std::array<RarityBound, 3> RARITY_DRAW{{{0.025, "Legendary"}, {0.10, "Mythic"}, {0.36, "Epic"}}};
constexpr std::string_view QUEEN_RARITY = "Mythic";
constexpr int64_t QUEEN_CRYSTALS = 12;
constexpr int64_t QUEEN_GREEN_CRYSTALS = 6;
constexpr int64_t OWNED_BASE_COINS = 20;
constexpr int64_t OWNED_COINS_PER_TIER = 15;

// A draw held inside [0, 1), so that an odd generator can never pick past the last slot.
double draw(const Uniform& uniform) {
    // Without a generator the draw is 1.0, clamped to just below 1. That lies above the drop
    // chance, so an ordinary enemy then leaves nothing. A draw that is not finite counts as 0.
    const double u = uniform ? uniform() : 1.0;
    return std::isfinite(u) ? std::clamp(u, 0.0, std::nextafter(1.0, 0.0)) : 0.0;
}

std::string_view drawn_rarity(double u) {
    // The first bound above the draw wins: 0.05 passes 0.025 and stops at 0.10, which gives
    // Mythic.
    for (const RarityBound& bound : RARITY_DRAW) {
        if (u < bound.below) {
            return bound.rarity;
        }
    }
    return "Rare";
}

void add_count(Variant& items, std::string_view id, int64_t amount) {
    engine::add_clamped(items, id, amount, 0, records::MAX_ITEM_COUNT);
}

} // namespace

void gear_drop(Game& game, const QNCreature& enemy, Variant& row, const Uniform& uniform) {
    // Checked before any draw, so a refused call uses up no random numbers and leaves the bag as
    // it is.
    if (game_context::connected(game) || enemy.row("damage") <= 0.0 || !row.is_object()) {
        return;
    }
    const bool queen = enemy.id == SPIDER_QUEEN;
    // An ordinary enemy takes up to three draws, in the order chance, rarity, slot. The queen
    // takes the slot draw alone, so a scripted generator has to count differently for her.
    if (!queen && draw(uniform) > DROP_CHANCE) {
        return;
    }
    const std::string_view rarity = queen ? QUEEN_RARITY : drawn_rarity(draw(uniform));
    // The cast cuts the fraction off, which gives each slot an equal share; the draw stays below
    // 1, so the index stays below the number of slots.
    const auto slot = static_cast<size_t>(draw(uniform) * static_cast<double>(QNV15Equipment::SLOTS.size()));
    const int tier = QNProgression::tier(eras::current(game.state));
    const std::string piece = QNV15Equipment::item_id(tier, QNV15Equipment::SLOTS[slot], rarity);
    Variant& gear = records::list_at(row, "gear");
    // A piece already in the bag is not added twice, though the bag's rarity is still set below.
    if (!records::holds(gear, piece)) {
        gear.push_back(piece);
    }
    if (queen) {
        Variant& items = records::object_at(row, "items");
        // Crystals add to those already in the bag, up to the item cap, while the green crystals
        // are set to a fixed amount.
        add_count(items, "crystal", QUEEN_CRYSTALS);
        items["crystal_green"] = QUEEN_GREEN_CRYSTALS;
    }
    row["rarity"] = std::string(rarity);
}

bool receive(Game& game, const std::string& id) {
    // Both states are put in order before the id is looked up, so even a refused id leaves them
    // filled in.
    QNV15Equipment::ensure(game);
    ensure(game);
    const Variant& piece = engine::field(QNV15Equipment::catalog(), id);
    if (!piece.is_object()) {
        return false;
    }
    Variant& owned = records::object_at(game.state, "v15_gear");
    // An owned piece keeps its level and turns into coins: tier 3 pays 20 + 15 × 3 = 65, up to the
    // coin cap.
    if (owned.contains(id)) {
        const int64_t tier = engine::clamped_int(engine::field(piece, "tier"), 0, 4, 0);
        engine::add_clamped(game.state, "coins", OWNED_BASE_COINS + OWNED_COINS_PER_TIER * tier, 0, records::MAX_COINS);
    } else {
        owned[id] = 0;
    }
    // Counts new and already owned pieces alike; only an unknown id, turned away above, goes
    // uncounted.
    engine::add_clamped(records::object_at(game.state, "v16_stats"), "gear_drops", 1, 0, records::MAX_COUNTER);
    return true;
}

} // namespace QNV16Progress
