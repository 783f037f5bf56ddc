// Stand-in: QNV16Atmosphere — the weather, as far as the wind's strength; a steady half-strength breeze.
#pragma once

namespace QNV16Atmosphere {
// 0 .. 1.
inline double wind() {
    return 0.5;
}
} // namespace QNV16Atmosphere
