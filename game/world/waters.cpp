// QNWaters — the water queries of the current map.
#include "game/world/waters.h"

#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/world/terrain_state.h"
#include "game/world/v42_surface.h"
#include "game/world/world.h"

namespace QNWaters {

namespace {

std::string map_key(const engine::SceneTree& tree) {
    const Game* game = tree.autoload<Game>();
    const auto* root = game != nullptr ? dynamic_cast<const QNWorld*>(game->world.get()) : nullptr;
    return root != nullptr ? root->map : "world";
}

} // namespace

double water_level(engine::SceneTree& tree, const glm::dvec3& p) {
    QNTerrainState& state = QNTerrainState::of(tree);
    return QNV42Surface::water_level(state, map_key(tree), state.water_era, {p.x, 0.0, p.z});
}

bool is_wet(engine::SceneTree& tree, const glm::dvec3& p, double margin) {
    const double level = water_level(tree, p);
    return level != QNV42Surface::DRY && p.y < level + margin;
}

} // namespace QNWaters
