// QNV151Access — stair flights out of the sea at fixed shore points of each era, so that a swimmer can always
// climb back onto a quay, and in the present era vertical ladders besides. The world runs build once per era
// load, after the era's content. Static operations, client only.
#pragma once

#include <optional>
#include <string_view>

#include <glm/vec3.hpp>

class QNWorld;

namespace QNV151Access {

// The flights' node name and the text over their tops.
inline constexpr std::string_view FLIGHT = "WaterExitStairs";
inline constexpr std::string_view TITLE = "IEȘIRE DIN APĂ";
// Every flight starts this far below the sea surface.
inline constexpr float FOOT_Y = -2.85f;

// One flight in the world's zone from the foot a under water up to the top b, and from there a level walk onto
// the landing when one is given; nothing without a zone.
void water_stairs(QNWorld& world, const glm::vec3& a, const glm::vec3& b,
                  const std::optional<glm::vec3>& landing = std::nullopt);
// Every water exit of the era.
void build(QNWorld& world, int era);

} // namespace QNV151Access
