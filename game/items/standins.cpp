// Stand-in hooks of the item and progression services.
#include "game/items/standins.h"

#include "game/core/game.h"
#include "game/core/records.h"

using engine::Variant;
using records::ensure_key;

namespace QNEconomy {
void ensure(Game& game) {
    // The check is on the key "v8" as a whole, with the full record handed over as its default.
    ensure_key(game.state, "v8",
               Variant{{"bullion", 0}, {"owned", Variant::array()}, {"quest_steps", Variant::object()},
                       {"selected", ""}, {"cooldowns", Variant::object()}});
    // Runs on old and fresh saves alike, so a negative balance is raised to 0 each time the hook
    // is called.
    if (engine::to_int(game.state["coins"]) < 0) {
        game.state["coins"] = 0;
    }
}
} // namespace QNEconomy

namespace QNProgression {
void ensure(Game& game) {
    // Only the two top-level keys are looked after here; the coins and items inside a bank are not
    // checked one by one.
    ensure_key(game.state, "bank", Variant{{"coins", 0}, {"items", Variant::object()}});
    ensure_key(game.state, "temple_spells", Variant::array());
}
} // namespace QNProgression

namespace QNV15Equipment {
void ensure(Game& game) {
    ensure_key(game.state, "v15_gear", Variant::object());
    ensure_key(game.state, "v15_equipped", Variant::object());
    // An empty text stands for no mode chosen yet.
    ensure_key(game.state, "v15_gear_mode", "");
}
} // namespace QNV15Equipment

namespace QNV151Progress {
void ensure(Game& game) { ensure_key(game.state, "v151_rifts", Variant::object()); }
} // namespace QNV151Progress

namespace QNV16Progress {
void ensure(Game& game) {
    ensure_key(game.state, "v16_pet_levels", Variant::object());
    // Every counter starts at 0, so later code can add to it without a first-use case.
    ensure_key(game.state, "v16_stats",
               Variant{{"gear_drops", 0}, {"bosses", 0}, {"parries", 0}, {"dodges", 0}, {"blocks", 0},
                       {"thrown_hits", 0}, {"swim_meters", 0}});
}
} // namespace QNV16Progress


namespace QNV38Items {
// The parameter stays unnamed because the game data is left as it is.
void install(Variant&) {}
} // namespace QNV38Items
