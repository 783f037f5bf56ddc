// Stand-in: QNV68ArenaWeapons — the arena weapon table installed into the game data at start (none yet), the special
// weapon ids, and a weapon model of one grey box in the socket.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/geometry/visual.h"

namespace QNV68ArenaWeapons {
inline std::vector<std::string> IDS{"v68_arena_chainsaw", "v68_arena_shock",  "v68_arena_bazooka", "v68_arena_grenade",
                                    "v68_arena_molotov",  "v68_arena_sniper", "v68_arena_pistol"};
inline void install(engine::Variant&) {}
// The weapon's box meshes under the socket; here one box.
inline void model(engine::Node* socket, const std::string& /*id*/) {
    QNVisual::box(socket, {0, 0.05f, -0.15f}, {0.12f, 0.14f, 0.45f}, engine::Color::hex("5a6470"));
}
} // namespace QNV68ArenaWeapons
