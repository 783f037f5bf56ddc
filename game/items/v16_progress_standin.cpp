// Stand-in: QNV16Progress — the save hook's pet levels and feat counters, and the pet's readouts by level.
#include "game/items/v16_progress_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

using engine::Variant;

namespace QNV16Progress {

namespace {
constexpr int MAX_LEVEL = 5;
}

// The default for the pet levels is an empty object, not a level per pet; level() reads a missing
// kind as 1, so the readouts work from it directly.
void ensure(Game& game) {
    records::ensure_key(game.state, "v16_pet_levels", Variant::object());
    records::ensure_key(game.state, "v16_stats",
                        Variant{{"gear_drops", 0},
                                {"bosses", 0},
                                {"parries", 0},
                                {"dodges", 0},
                                {"blocks", 0},
                                {"thrown_hits", 0},
                                {"swim_meters", 0}});
}

// The clamp on reading keeps health() and damage() in range whatever the save holds: a stored 9
// reads as 5.
int level(const Game& game, const std::string& kind) {
    return static_cast<int>(
        engine::clamped_int(engine::field(engine::field(game.state, "v16_pet_levels"), kind), 1, MAX_LEVEL, 1));
}

// Runs from 80 at level 1 to 180 at level 5.
double health(const Game& game, const std::string& kind) {
    return 80.0 + 25.0 * (level(game, kind) - 1);
}

// Any kind but the dragon starts from 14; at level 3 that gives 14 × 1.44 = 20.16.
double damage(const Game& game, const std::string& kind) {
    const double base = kind == "dragon" ? 18.0 : 14.0;
    return base * (1.0 + 0.22 * (level(game, kind) - 1));
}

} // namespace QNV16Progress
