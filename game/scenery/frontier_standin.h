// Stand-in: QNFrontier — the frontier routes and outposts, as far as the four outpost sites other builders keep
// their distance from; nothing is built.
#pragma once

#include <array>

#include <glm/vec2.hpp>

namespace QNFrontier {
// The outposts' sites (x, z), outposts 0 to 3.
inline constexpr std::array<glm::vec2, 4> SITES{
    {{-212.0f, -126.0f}, {208.0f, -172.0f}, {-211.0f, 153.0f}, {199.0f, 196.0f}}};
} // namespace QNFrontier
