// Stand-in: QNV52Items — the Flooded City reward weapons added to the game data at start (none yet), their ids, and
// a weapon model of one glowing rod.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/variant.h"
#include "game/geometry/visual.h"

namespace QNV52Items {
inline constexpr std::array<std::string_view, 3> WEAPONS{"v52_venom_crossbow", "v52_tide_spear", "v52_anaconda_blade"};
inline void install(engine::Variant&) {}
// The weapon's glowing meshes with the grip at the origin; here one rod.
inline void model(engine::Node* node, std::string_view /*id*/) {
    QNVisual::segment(node, {0, 0, 0}, {0, 0.9f, 0}, 0.05f, engine::Color::hex("3fd6a0"));
}
} // namespace QNV52Items
