// Walks over the scenery of a subtree: the engine's passes (material completion, batching, quality, level of
// detail) visit plain engine nodes and never enter a behaviour node (the game's own classes: players,
// creatures, controllers, services) nor anything below one.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/node.h"

namespace engine {

enum class Walk : uint8_t { Continue, SkipChildren, Stop };

// Depth first, parents before children, children in order. A behaviour node, the root included, is never
// visited. Returns false when the visitor stopped the walk.
bool walk_scenery(Node* root, const std::function<Walk(Node*)>& visit);

// Every node walk_scenery would visit, in that order.
std::vector<Node*> scenery_nodes(Node* root);

} // namespace engine
