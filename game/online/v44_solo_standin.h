// Stand-in: QNV44Solo — the solo and online split, as far as the last solo place that online play returns to
// and the safe place of an era that a failed transfer goes back to; the rift menus asked for are only recorded.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class Game;

namespace QNV44Solo {
// A known era, finite, |x| and |z| below 450, height from -5 to below 120.
bool valid_pose(int64_t era, const engine::Variant& position);
// Outside online play and on the world map, stores the solo place {"era", "position"} in v44_last_solo and
// under the era in v44_solo_places.
void remember(const Game& game, engine::Variant& s);
// The safe solo place of an era: its remembered place when that pose is valid, else the era's ground at
// (-21, 15) raised 0.2; never below the era's ground there + 0.15. Ground comes from the game's tree.
glm::vec3 target(const Game& game, const engine::Variant& s, int64_t era);
// The eras whose solo rift menu was asked for.
inline std::vector<int64_t> menus;
inline void menu(int64_t era) {
    menus.push_back(era);
}
// The solo snapshot a client sends with its login; empty until the split is built.
inline engine::Variant snapshot(const Game& /*game*/) {
    return engine::Variant::object();
}
} // namespace QNV44Solo
