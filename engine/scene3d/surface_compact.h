// Dropping the vertices a surface's indices no longer use (a garment cut out of a body mesh), so its bounds and
// uploads cover only what is drawn. Skin channels (joints, weights) are kept with their vertices.
#pragma once

#include "engine/scene3d/mesh.h"

namespace engine {

// Vertices renumbered in the order the indices first use them, every filled channel carried along; arrays
// without indices come back unchanged, and so do indices that name a vertex the arrays do not have.
MeshArrays compact_surface(const MeshArrays& arrays);

} // namespace engine
