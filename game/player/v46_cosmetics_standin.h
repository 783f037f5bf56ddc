// Stand-in: QNV46Cosmetics — the cosmetic looks laid over a figure last; here they only count their calls.
#pragma once

#include "engine/core/variant.h"
#include "game/player/avatar.h"

namespace QNV46Cosmetics {
inline int apply_calls = 0;
inline void apply(AvatarModel& /*m*/, const engine::Variant& /*state*/) {
    ++apply_calls;
}
} // namespace QNV46Cosmetics
