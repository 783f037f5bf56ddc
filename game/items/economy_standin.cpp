// Stand-in: QNEconomy — the save hook's bullion record, the coin floor and the weapons' look aliases.
#include "game/items/economy_standin.h"

#include <array>
#include <utility>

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

namespace QNEconomy {
std::string visual_weapon(std::string_view id) {
    const std::string key(id);
    if (const Game* game = Game::get()) {
        const std::string alias =
            engine::text_field(engine::field(engine::field(game->data, "weapons"), key), "visual_alias");
        if (!alias.empty()) {
            return alias;
        }
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> BUILT_IN{{
        {"dragon_sword", "sword"},
        {"plasma_cannon", "laser"},
        {"titan_hammer", "mace"},
    }};
    for (const auto& [from, to] : BUILT_IN) {
        if (id == from) {
            return std::string(to);
        }
    }
    return key;
}
} // namespace QNEconomy
