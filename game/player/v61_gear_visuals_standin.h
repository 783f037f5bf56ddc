// Stand-in: QNV61GearVisuals — the astral blade of a level in the weapon socket; here one pale blade box that
// carries the level it was asked for.
#pragma once

#include <cstdint>

#include "game/geometry/visual.h"

namespace QNV61GearVisuals {
inline void weapon(engine::Node* socket, int64_t level) {
    if (engine::MeshInstance3D* blade =
            QNVisual::box(socket, {0, 0.7f, 0}, {0.09f, 1.3f, 0.03f}, engine::Color::hex("c9d8ff"), 0.5f)) {
        blade->name = "AstralBlade";
        blade->set_meta("level", level);
    }
}
} // namespace QNV61GearVisuals
