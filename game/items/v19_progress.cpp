// QNV19Progress — the solo skill checks, over the game's own state and data.
#include "game/items/v19_progress.h"

#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/items/v61_skills.h"

namespace QNV19Progress {

namespace {

constexpr double ARCANE_FOCUS = 0.9;

} // namespace

// The skill is tested first, then the connection. A missing arena counts as no local match, so the
// pointer is checked before local_active is read.
bool active(const Game& game, const std::string& id) {
    if (!QNV61Skills::has_skill(game.state, id) || game_context::connected(game)) {
        return false;
    }
    const auto* arena = engine::find<V10Arena>(game);
    return arena == nullptr || !arena->local_active;
}

bool available(const Game& game, const std::string& id) {
    return QNV61Skills::learnable(game.data, id);
}

double mana_cost(const Game& game, double value) {
    // A spell of 50 mana costs 45 while the skill acts and the full 50 otherwise.
    return active(game, "arcane_focus") ? value * ARCANE_FOCUS : value;
}

} // namespace QNV19Progress
