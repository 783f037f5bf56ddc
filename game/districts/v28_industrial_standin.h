// Stand-in: QNV28Industrial — the Industrial bosses, as far as the interact action asks: the bosses talked to are only
// recorded.
// The costumes asked for its bosses' figures are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"
#include "game/geometry/avatar_model.h"

namespace QNV28Industrial {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(const std::string& id) {
    standin_record(calls, "boss:" + id);
}
// The costumes asked for, by boss id.
inline std::vector<std::string> costumes;
inline void costume(AvatarModel& /*model*/, const std::string& id) {
    standin_record(costumes, id);
}
} // namespace QNV28Industrial
