// Stand-in: QNV28Riding — mounted combat from a bike's saddle, as far as the ride step asks: each step is only
// counted; no timer, stamina or attack runs.
#pragma once

class QNPlayer;
class QNV33Vehicle;

namespace QNV28Riding {
inline int bike_steps = 0;
inline void combat(QNPlayer& /*p*/, const QNV33Vehicle& /*bike*/, double /*dt*/) {
    ++bike_steps;
}
} // namespace QNV28Riding
