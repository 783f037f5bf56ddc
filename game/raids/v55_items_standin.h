// Stand-in: QNV55Items — the Temporal Prison reward weapons added to the game data at start (none yet).
#pragma once

#include "engine/core/variant.h"

namespace QNV55Items {
inline void install(engine::Variant&) {}
} // namespace QNV55Items
