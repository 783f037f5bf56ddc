// Stand-in: QNV44Solo — the solo rift menu, only recorded, and the solo record a client sends with its login,
// empty; the solo places and the pose check are game/online/v44_solo.h.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/variant.h"
#include "game/online/v44_solo.h"

class Game;

namespace QNV44Solo {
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
