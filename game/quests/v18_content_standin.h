// Stand-in: QNV18Content — the expeditions and contracts, as far as the fresh save's keys, the terrain and the supply
// nodes go.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

class Game;

namespace QNV18Content {
// Adds the expedition records and the tracked one with neutral defaults.
void ensure(Game& game);
// The height with the era's expedition sites (and era 1's bastion) levelled; unchanged here.
inline double level_ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
// Whether the point lies in an area kept free for the era's missions and sites; none here.
inline bool reserved(const glm::vec3& /*position*/, int64_t /*era*/) {
    return false;
}
} // namespace QNV18Content
