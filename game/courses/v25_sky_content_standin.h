// Stand-in: QNV25SkyContent — the sky obstacle course, as far as the ids of its three bosses.
#pragma once

#include <array>
#include <string_view>

namespace QNV25SkyContent {
inline constexpr std::array<std::string_view, 3> BOSSES{"sky_hades", "sky_poseidon", "sky_zeus"};
} // namespace QNV25SkyContent
