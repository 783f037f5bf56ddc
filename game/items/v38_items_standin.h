// Stand-in: QNV38Items — the rift item tables installed into the game data at start (none yet).
#pragma once

#include "engine/core/variant.h"

namespace QNV38Items {
inline void install(engine::Variant&) {}
} // namespace QNV38Items
