// Stand-in: QNV43Mission — private missions, as far as whether a record is in a running mission and an empty
// mission map.
#pragma once

#include "engine/core/variant.h"

class QNWorld;

namespace QNV43Mission {
inline bool active(const engine::Variant& a) {
    return !engine::text_field(engine::field(a, "v43_mission"), "instance").empty();
}
// Adds the empty node "PrivateMission" to the zone of the mission map.
void build(QNWorld& w);
} // namespace QNV43Mission
