// Stand-in: QNAvatar::weapon — builds no weapon mesh yet; the socket stays empty.
#pragma once

#include <string_view>

#include "game/player/avatar.h"

namespace QNAvatar {
// Replaces the weapon in the figure's socket by that of weapon id; "" leaves the hand empty.
inline void weapon(AvatarModel& /*m*/, std::string_view /*id*/) {}
} // namespace QNAvatar
