// Stand-in: QNV68ArenaWeapons — the arena weapon table installed into the game data at start (none yet).
#pragma once

#include "engine/core/variant.h"

namespace QNV68ArenaWeapons {
inline void install(engine::Variant&) {}
} // namespace QNV68ArenaWeapons
