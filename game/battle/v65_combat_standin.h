// Stand-in: QNV65Combat — the arena death pose, as far as the player's step asks for it; it poses nothing.
#pragma once

class QNPlayer;

namespace QNV65Combat {
inline void death(QNPlayer& /*player*/, bool /*dead*/) {}
} // namespace QNV65Combat
