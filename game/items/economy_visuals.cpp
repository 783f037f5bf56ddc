// QNEconomy — the weapons' look aliases.
#include "game/items/economy_visuals.h"

#include <array>
#include <utility>

#include "game/core/game.h"

namespace QNEconomy {

std::string visual_weapon(const engine::Variant& data, std::string_view id) {
    const std::string key(id);
    const std::string alias = engine::text_field(engine::field(engine::field(data, "weapons"), key), "visual_alias");
    if (!alias.empty()) {
        return alias;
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

std::string visual_weapon(std::string_view id) {
    // Both branches are references: a temporary in one of them would copy the whole game data every call.
    static const engine::Variant no_data;
    const Game* game = Game::get();
    return visual_weapon(game != nullptr ? game->data : no_data, id);
}

} // namespace QNEconomy
