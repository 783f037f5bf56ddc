// Stand-in: QNV68ArenaWeapons — the arena weapon table installed into the game data at start (none yet) and the special
// weapon ids.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"

namespace QNV68ArenaWeapons {
// The arena special weapons (none listed yet).
inline std::vector<std::string> IDS;
inline void install(engine::Variant&) {}
} // namespace QNV68ArenaWeapons
