// Stand-in: QNV25SkyContent — the sky obstacle course, as far as the ids of its three bosses and an empty course.
#pragma once

#include <array>
#include <string_view>

class QNWorld;

namespace QNV25SkyContent {
inline constexpr std::array<std::string_view, 3> BOSSES{"sky_hades", "sky_poseidon", "sky_zeus"};
// Adds the empty node "SkyCourse" to the zone.
void build(QNWorld& w);
} // namespace QNV25SkyContent
