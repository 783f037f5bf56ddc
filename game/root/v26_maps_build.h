// QNV26Maps — the special maps' build, the half of the map rules that drives every mode's builder, so it sits
// in the composition root above them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/task.h"

class QNWorld;

namespace QNV26Maps {

// Builds the special map of a key other than "world" into the world root's zone: its builder, the player,
// the marker and the map's sky, fog and sun. False when the loading ticket died on the way, and for a world
// with no zone or a key that names no special map. The key must outlive the build.
engine::Task<bool> build(QNWorld& w, const std::string& key, int64_t ticket = 0);

} // namespace QNV26Maps
