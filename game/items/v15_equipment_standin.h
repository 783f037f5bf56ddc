// Stand-in: QNV15Equipment::look — the worn gear drawn on a figure; here no gear is drawn, so the backpack only
// shows again.
#pragma once

#include "engine/core/variant.h"
#include "game/items/v15_equipment.h"
#include "game/player/avatar.h"

namespace QNV15Equipment {
void look(AvatarModel& m, const engine::Variant& state);
} // namespace QNV15Equipment
