// Stand-in: QNV56Population — the legacy ambient population, as far as the sector population asks how many
// ambient creature slots are left: the profile's whole creature cap, as no legacy creature is counted here.
#pragma once

#include "engine/core/scene_tree.h"
#include "game/geometry/v151_performance.h"
#include "game/world/world.h"

namespace QNV56Population {
inline int remaining(QNWorld& world) {
    const engine::SceneTree* tree = world.get_tree();
    return tree != nullptr ? QNV151Performance::budget(*tree).creatures : QNV151Performance::budget().creatures;
}
} // namespace QNV56Population
