// Stand-in: QNV37Physics — fall damage, as far as tracking the highest point of a fall; no damage is dealt.
#pragma once

#include <algorithm>

#include "engine/core/variant.h"
#include "game/player/player.h"

namespace QNV37Physics {
inline void fall_local(QNPlayer& player) {
    const double y = player.position().y;
    if (player.is_on_floor() || !player.has_meta("v37_fall_peak")) {
        player.set_meta("v37_fall_peak", y);
        return;
    }
    player.set_meta("v37_fall_peak", std::max(engine::to_float(player.get_meta("v37_fall_peak")), y));
}
} // namespace QNV37Physics
