/*
 * Keeps the companions' levels and the feat counters in the game's state, and works out health,
 * bite and upgrade cost from the stored level at each call, so no derived figure can go stale. An
 * upgrade first repairs the state, then checks the refusals, pays, stores the new level, heals the
 * live follower and at last announces and saves. The readouts clamp what they read, so they also
 * work on a state that was never repaired.
 */
#include "game/items/v16_pets.h"

#include <algorithm>

#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/companion.h"
#include "game/items/v151_progress.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV16Progress {

namespace {

// Each companion's own upgrade item, in the order of the companions.
constexpr std::array<const char*, 5> UNIQUE_ITEMS{"os_titan", "crystal_green", "solz_lava", "crystal_blue",
                                                  "fier_meteoric"};
constexpr double HEALTH_STEP = 25.0;

// An arena node that exists but is not locally active does not count, so its mere presence blocks
// no upgrade.
bool in_local_arena(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return arena != nullptr && arena->local_active;
}

// The live follower's health after a level: up by one step, not past the new maximum.
void heal_follower(Game& game, const std::string& kind) {
    // A missing world, a companion of another class or a follower of another kind leaves health
    // untouched; the level still counts.
    QNWorld* world = QNWorld::of(game);
    auto* follower = world != nullptr ? dynamic_cast<QNCompanionBody*>(world->companion.get()) : nullptr;
    if (follower != nullptr && follower->kind == kind) {
        // Relies on the new level being stored already, since health() is the cap. From level 1 to
        // 2 the cap goes from 80 to 105: a follower at 70 rises to 95, one at 80 to 105.
        follower->health = std::min(health(game, kind), follower->health + HEALTH_STEP);
    }
}

} // namespace

void ensure(Game& game) {
    Variant& levels = records::object_at(game.state, "v16_pet_levels");
    for (const char* kind : QNV151Progress::PETS) {
        levels[kind] = engine::clamped_int(engine::field(levels, kind), 1, MAX_LEVEL, 1);
    }
    Variant& stats = records::object_at(game.state, "v16_stats");
    for (const char* stat : STATS) {
        stats[stat] = engine::clamped_int(engine::field(stats, stat), 0, records::MAX_COUNTER, 0);
    }
}

int level(const Game& game, const std::string& kind) {
    return static_cast<int>(
        engine::clamped_int(engine::field(engine::field(game.state, "v16_pet_levels"), kind), 1, MAX_LEVEL, 1));
}

double health(const Game& game, const std::string& kind) {
    return 80.0 + HEALTH_STEP * (level(game, kind) - 1);
}

double damage(const Game& game, const std::string& kind) {
    const double base = kind == "dragon" ? 18.0 : 14.0;
    // A dragon at level 5 bites for 18 × 1.88 = 33.84, any other kind for 14 × 1.88 = 26.32.
    return base * (1.0 + 0.22 * (level(game, kind) - 1));
}

Variant cost(const Game& game, const std::string& kind) {
    const int i = QNV151Progress::pet_index(kind);
    const int l = level(game, kind);
    // The index is tested before it picks the unique item, because an unknown kind has none. At
    // level 2 the price is 12 metal, 6 crystal, 10 fiber and 2 of the own item.
    if (i < 0 || l >= MAX_LEVEL) {
        return Variant::object();
    }
    return Variant{
        {"metal", 6 * l}, {"crystal", 3 * l}, {"fiber", 5 * l}, {UNIQUE_ITEMS.at(static_cast<size_t>(i)), l}};
}

bool upgrade(Game& game, const std::string& kind) {
    ensure(game);
    if (game_context::connected(game) || in_local_arena(game) ||
        !records::holds(engine::field(game.state, "companions"), kind) || level(game, kind) >= MAX_LEVEL) {
        return false;
    }
    // The cost is read from the level before the raise, so payment has to come before the level is
    // written; a failed payment leaves the level as it was.
    if (!game.pay(cost(game, kind))) {
        return false;
    }
    game.state["v16_pet_levels"][kind] = level(game, kind) + 1;
    heal_follower(game, kind);
    game.changed.emit();
    game.save_game(false);
    return true;
}

} // namespace QNV16Progress
