// Stand-in: QNV49Building — the whole-building distance control, as far as the zone pass asks: `prepare`
// notes each structure root it is handed and changes nothing in the scene.
#pragma once

#include <vector>

#include "engine/core/node.h"

namespace QNV49Building {

// Gives the root its whole-building controller once; here it only notes the root.
void prepare(engine::Node* root);

// The roots handed to prepare since the last forget_prepared, in order (freed ones read as null).
const std::vector<engine::NodeRef<engine::Node>>& prepared();
void forget_prepared();

} // namespace QNV49Building
