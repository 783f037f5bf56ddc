// Stand-in: QNV48Visual — the civilian looks and detail nodes, as far as the home interiors ask: `details` adds a
// plain named node, always shown (no distance hiding yet).
#pragma once

#include <string>

#include "engine/scene3d/node3d.h"

namespace QNV48Visual {

inline engine::Node3D* details(engine::Node* parent, const std::string& title) {
    return parent != nullptr ? parent->add_new<engine::Node3D>(title) : nullptr;
}

} // namespace QNV48Visual
