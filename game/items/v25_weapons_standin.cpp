// Stand-in: QNV25Weapons — the solo unlock of a firearm by the campaign order of the visited eras.
#include "game/items/v25_weapons_standin.h"

#include <algorithm>

#include "game/core/game.h"
#include "game/items/v20_progress.h"

using engine::Variant;

namespace QNV25Weapons {

namespace {

// The era's place in the campaign order, -1 for an unknown era.
int order_position(int64_t era) {
    const auto& order = QNV20Progress::ORDER;
    const auto at = std::find(order.begin(), order.end(), era);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

} // namespace

bool unlocked(const Game& game, std::string_view id, const Variant& visited) {
    const Variant& row = engine::field(engine::field(game.data, "weapons"), id);
    const int needed = std::max(order_position(engine::int_field(row, "required_era")), 0);
    if (!visited.is_array()) {
        return false;
    }
    return std::any_of(visited.begin(), visited.end(),
                       [needed](const Variant& era) { return order_position(engine::to_int(era, -1)) >= needed; });
}

} // namespace QNV25Weapons
