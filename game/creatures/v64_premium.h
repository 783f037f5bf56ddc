// QNV64Premium — the bear form's saddle: a padded seat, two girths with side plates and two glowing rails.
#pragma once

#include "game/creatures/v16_wildlife.h"

namespace QNV64Premium {
inline constexpr const char* BEAR_DETAIL = "V64BearDetail";
// Adds the saddle under the bear's rig once; a model that already has it, or has no rig, is left as it is.
void bear_detail(AnimalModel& model);
} // namespace QNV64Premium
