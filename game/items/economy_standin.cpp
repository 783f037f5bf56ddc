// Stand-in: QNEconomy — the save hook's bullion record and the coin floor.
#include "game/items/economy_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

using engine::Variant;

namespace QNEconomy {
void ensure(Game& game) {
    records::ensure_key(game.state, "v8",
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
