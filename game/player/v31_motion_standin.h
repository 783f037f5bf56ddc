// Stand-in: QNV31Motion — double and long jumps in the air; nothing happens in the air yet.
#pragma once

class QNPlayer;

namespace QNV31Motion {
inline void airborne(QNPlayer& /*player*/, double /*dt*/) {}
} // namespace QNV31Motion
