// Stand-in: QNAvatar::outfit — shows or hides the shield only; the garments and armour looks come later.
#pragma once

#include <string_view>

#include "game/player/avatar.h"

namespace QNAvatar {
// Dresses the figure in the armour look of id; shield_on shows or hides the shield.
void outfit(AvatarModel& m, std::string_view id, bool shield_on);
} // namespace QNAvatar
