// Stand-in: QNV56Medieval — the medieval storey stack, as far as the walkable modules ask: the call is only
// recorded and the root tagged with its storey count; no walls, floors or stairs are built yet.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/node.h"
#include "engine/image/color.h"

namespace QNV56Medieval {
// One recorded call of levels.
struct LevelsCall {
    const engine::Node* root;
    int64_t count;
    float half;
    bool collision;
    bool roof;
};
inline std::vector<LevelsCall> levels_calls;

// The medieval storey stack under the root; recorded and tagged here.
inline void levels(engine::Node* root, int64_t count, float half, const engine::Color& /*colour*/,
                   bool collision = true, bool roof = true) {
    levels_calls.push_back({root, count, half, collision, roof});
    if (root != nullptr) {
        root->set_meta("v11_floors", count);
    }
}
} // namespace QNV56Medieval
