// Stand-in: QNV39Nexus — the Nexus hub's era divisions: their table, spawn points and access.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"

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
// The half-size of the Nexus map.
inline constexpr double MAP_LIMIT = 219.0;
// The division row of an era {"era", "name", "sector", "center", "color"}, or an empty object.
engine::Variant spec(int64_t era);
// A point 15 m inside the era's division, on a line of ten slots; the plaza spawn for an era without one.
glm::vec3 spawn(int64_t era, int64_t slot);
// The spawn of the account's hub checkpoint division when it may enter that era, else the plaza spawn.
glm::vec3 restore_spawn(const engine::Variant& account, int64_t slot = 0);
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
