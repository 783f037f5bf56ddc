// Stand-in: QNV24Wardrobe — split_leather leaves the body mesh as it is.
#pragma once

#include "engine/scene3d/mesh_instance_3d.h"

namespace QNV24Wardrobe {
// Splits the body mesh's leather surface into leather, boots and gloves; here it keeps the mesh whole.
inline void split_leather(engine::MeshInstance3D* /*body*/) {}
} // namespace QNV24Wardrobe
