// Stand-in: QNV43Mission — private missions, as far as whether a record is in a running mission.
#pragma once

#include "engine/core/variant.h"

namespace QNV43Mission {
inline bool active(const engine::Variant& a) {
    return !engine::text_field(engine::field(a, "v43_mission"), "instance").empty();
}
} // namespace QNV43Mission
