// Stand-in: QNV52Items — the Flooded City reward weapons added to the game data at start (none yet).
#pragma once

#include "engine/core/variant.h"

namespace QNV52Items {
inline void install(engine::Variant&) {}
} // namespace QNV52Items
