// Stand-in: QNAvatar::outfit — shows or hides the shield only.
#include "game/player/avatar_outfit_standin.h"

namespace QNAvatar {
void outfit(AvatarModel& m, std::string_view /*id*/, bool shield_on) {
    if (m.shield) {
        m.shield->set_visible(shield_on);
    }
}
} // namespace QNAvatar
