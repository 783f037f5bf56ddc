// Stand-in: QNV38Items — the rift item tables installed into the game data at start (none yet).
#pragma once

#include <string>

#include "engine/core/variant.h"

namespace QNV38Items {
// An item's shown name by kind ("weapon", "gear"); the catalogue is not built, so the id.
inline std::string name_of(const std::string& id, const std::string& /*kind*/) {
    return id;
}
inline void install(engine::Variant&) {}
} // namespace QNV38Items
