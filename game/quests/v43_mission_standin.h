// Stand-in: QNV43Mission — private missions, as far as whether a record is in a running mission, an empty
// mission map, a count of the exit menus asked for, an empty mission context and a target point a test lays.
#pragma once

#include <limits>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNPlayer;
class QNWorld;

namespace QNV43Mission {
// The mission context a profile carries for an account; none yet.
inline engine::Variant context(const engine::Variant& /*account*/) {
    return engine::Variant::object();
}
inline bool active(const engine::Variant& a) {
    return !engine::text_field(engine::field(a, "v43_mission"), "instance").empty();
}
// Adds the empty node "PrivateMission" to the zone of the mission map.
void build(QNWorld& w);
// The exit menu of the mission map; only counted.
inline int exit_menus = 0;
inline void exit_menu() {
    ++exit_menus;
}
// The private mission's objective text; empty unless a caller sets one.
inline std::string mission_objective;
inline std::string objective() {
    return mission_objective;
}
// The point above the nearest mission enemy within the range; none (not finite) unless a caller lays one.
inline glm::vec3 aim_target{std::numeric_limits<float>::infinity()};
inline glm::vec3 aim(const QNPlayer& /*player*/, double /*range*/) {
    return aim_target;
}
} // namespace QNV43Mission
