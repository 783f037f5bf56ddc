// QNEconomy — the weapons' look aliases.
#include "game/items/economy_visuals.h"

#include <array>
#include <utility>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"

namespace QNEconomy {

namespace {

using Aliases = std::array<std::pair<std::string_view, std::string_view>, 3>;
constexpr Aliases WEAPON_ALIASES{{
    {"dragon_sword", "sword"},
    {"plasma_cannon", "laser"},
    {"titan_hammer", "mace"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> ARMOR_ALIASES{{
    {"royal_armor", "knight"},
    {"arcane_armor", "leather"},
    {"exo_armor", "tech"},
    {"dragon_armor", "knight"},
}};

// The row's visual_alias in the table, else the built-in alias, else the id.
template <typename Table>
std::string alias_of(const engine::Variant& data, const char* table, std::string_view id, const Table& built_in) {
    const std::string key(id);
    const std::string alias = engine::text_field(engine::field(engine::field(data, table), key), "visual_alias");
    if (!alias.empty()) {
        return alias;
    }
    for (const auto& [from, to] : built_in) {
        if (id == from) {
            return std::string(to);
        }
    }
    return key;
}

const engine::Variant& running_data() {
    // Both branches are references: a temporary in one of them would copy the whole game data every call.
    static const engine::Variant no_data;
    const Game* game = engine::find<Game>();
    return game != nullptr ? game->data : no_data;
}

} // namespace

std::string visual_weapon(const engine::Variant& data, std::string_view id) {
    return alias_of(data, "weapons", id, WEAPON_ALIASES);
}

std::string visual_weapon(std::string_view id) {
    return visual_weapon(running_data(), id);
}

std::string visual_armor(const engine::Variant& data, std::string_view id) {
    return alias_of(data, "armors", id, ARMOR_ALIASES);
}

std::string visual_armor(std::string_view id) {
    return visual_armor(running_data(), id);
}

} // namespace QNEconomy
