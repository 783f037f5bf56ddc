// Stand-in: QNV48Visual — the civilian looks and detail nodes, as far as the home interiors ask: `details` adds a
// detail-distance node, so what it holds hides away from the player.
#pragma once

#include <string>

#include "game/player/v48_detail_lod.h"

namespace QNV48Visual {

inline engine::Node3D* details(engine::Node* parent, const std::string& title) {
    return parent != nullptr ? parent->add_new<QNV48DetailLOD>(title) : nullptr;
}

} // namespace QNV48Visual
