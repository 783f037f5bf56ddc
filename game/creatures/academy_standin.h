// Stand-in: QNAcademy — the academy, as far as the order its classic spells are learned in; nothing is taught.
#pragma once

#include <array>
#include <string_view>

namespace QNAcademy {
// Learning order; the network add-on sends a spell as its index here.
inline constexpr std::array<std::string_view, 7> ORDER{"fire", "ice", "lightning", "shield", "heal", "wave", "blink"};
} // namespace QNAcademy
