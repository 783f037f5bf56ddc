// Stand-in: QNV39Nexus — what of the divisions' rules is not built yet: access, the request kinds and the hub
// state a request backs up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"
#include "game/scenery/v39_nexus.h"

namespace QNV39Nexus {
// The hub's shared state as a request backs it up and puts it back; the commits of group activities, counted.
inline engine::Variant hub_state = engine::Variant::object();
inline engine::Variant backup() {
    return hub_state;
}
inline void restore(const engine::Variant& saved) {
    hub_state = saved;
}
inline int commits = 0;
inline void commit() {
    ++commits;
}
// Server: each peer's position corrections in the hub, dropped when the peer leaves.
inline std::map<int, engine::Variant> corrections;
// Whether the account may stand at the position; no division refuses anyone here.
inline bool access(const engine::Variant& /*account*/, const glm::vec3& /*position*/) {
    return true;
}
// The centre of the hub the position stands in; none unless a caller sets one.
inline std::optional<glm::vec3> hub_centre;
inline std::optional<glm::vec3> hub_at(const glm::vec3& /*position*/) {
    return hub_centre;
}

// Server: the hub's request kinds handed over.
inline StandinHandoffs handoffs;
inline std::string apply(int peer, engine::Variant& /*account*/, const std::string& kind, const engine::Variant& data) {
    return handoffs.take({{"op", "apply"}, {"peer", peer}, {"kind", kind}, {"data", data}});
}
} // namespace QNV39Nexus
