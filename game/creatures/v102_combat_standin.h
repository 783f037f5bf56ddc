// Stand-in: QNV102Combat — melee timing, as far as the strike's moment within an attack.
#pragma once

#include <string_view>

namespace QNV102Combat {
// The fraction of an attack at which its strike lands.
inline float impact_phase(std::string_view weapon, bool heavy) {
    if (weapon == "bow") {
        return 0.64f;
    }
    return heavy ? 0.56f : 0.50f;
}
} // namespace QNV102Combat
