// Stand-in: QNV59CreatureBrain — creature behaviour, as far as a spawn asks whether a defeated creature still
// waits to come back: none does yet.
#pragma once

#include <string>

class Game;

namespace QNV59CreatureBrain {
inline bool cooling_down(const Game& /*game*/, const std::string& /*id*/) {
    return false;
}
} // namespace QNV59CreatureBrain
