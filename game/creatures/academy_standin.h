// Stand-in: QNAcademy — the academy, as far as the order its classic spells are learned in and whether a lesson
// was taken; nothing is taught, and a lesson the server granted is only kept.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "game/core/game.h"

namespace QNAcademy {
// Learning order; the network add-on sends a spell as its index here.
inline constexpr std::array<std::string_view, 7> ORDER{"fire", "ice", "lightning", "shield", "heal", "wave", "blink"};

// The spell's lesson lies among those taken (the save's learned_spells).
inline bool unlocked(const Game& game, std::string_view id) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), id);
    const int64_t learned = engine::clamped_int(engine::field(game.state, "learned_spells"), 0, ORDER.size(), 0);
    return at != ORDER.end() && at - ORDER.begin() < learned;
}

// The lesson counts the server granted, in order.
inline std::vector<int> granted_lessons;
inline void grant_lesson(Game& /*game*/, int count) {
    granted_lessons.push_back(count);
}
} // namespace QNAcademy
