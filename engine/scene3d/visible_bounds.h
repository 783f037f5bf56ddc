// The box that bounds every visible mesh below a node, for framing a model in a view (item previews, showcase
// figures).
#pragma once

#include "engine/scene3d/transform.h"

namespace engine {

class Node;

// In the space `transform` maps the node's children from (identity: the node's own space). Hidden 3D nodes and
// their subtrees are left out, as are subtrees whose bounds are thinner than a millimetre across; an empty box
// when nothing contributes.
AABB visible_bounds(const Node& node, const Transform3D& transform = Transform3D());

} // namespace engine
