// Stand-in: QNEconomy — the save hook's bullion record, the coin floor and the solo check.
#include "game/items/economy_standin.h"

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/records.h"

using engine::Variant;

namespace QNEconomy {
void ensure(Game& game) {
    // Spells out the whole record, so a fresh save can read every field under "v8" at once.
    records::ensure_key(game.state, "v8",
                        Variant{{"bullion", 0},
                                {"owned", Variant::array()},
                                {"quest_steps", Variant::array({0, 0, 0, 0, 0})},
                                {"selected", ""},
                                {"cooldowns", Variant::object()}});
    // A balance of -5 becomes 0, while 0 and above stay untouched.
    if (engine::to_int(game.state["coins"]) < 0) {
        game.state["coins"] = 0;
    }
}

bool open(const Game& game) {
    const auto* network = engine::find<V7Network>(game);
    // With no network node found the economy counts as open; one that is still connecting closes
    // it just as an active one does.
    return network == nullptr || (!network->active() && !network->connecting);
}

bool solo(Game& game) {
    // The notice goes out only on refusal, so callers can use the result as a guard.
    if (!open(game)) {
        game.say(SOLO_ONLY);
        return false;
    }
    return true;
}
} // namespace QNEconomy
