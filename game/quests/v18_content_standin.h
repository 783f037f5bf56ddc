// Stand-in: QNV18Content — the expeditions and contracts, as far as the fresh save's keys and the terrain go.
#pragma once

class Game;

namespace QNV18Content {
// Adds the expedition records and the tracked one with neutral defaults.
void ensure(Game& game);
// The height with the era's expedition sites (and era 1's bastion) levelled; unchanged here.
inline double level_ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
} // namespace QNV18Content
