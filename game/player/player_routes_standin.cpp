// Stand-in: QNPlayer's TNT throw — it only records the call in `routed`.
#include "game/player/player.h"

bool QNPlayer::throw_tnt() {
    routed.emplace_back("throw_tnt");
    return false;
}
