// Stand-in: QNPlayer's strike routes and arena special weapons — where a strike goes instead of the solo
// resolution (online maps, the solo prison and flood maps, a local arena match) and the presses the battle map's
// arena weapons take; each only records what it was handed in `routed`.
#include "game/player/player.h"

bool QNPlayer::route_strike() {
    const std::string map = map_key();
    const bool net = online();
    std::string route;
    if (net && (map == "colosseum" || map == "castle_siege")) {
        route = map;
    } else if (net && map == "battle" && arena_weapon()) {
        route = "arena_weapon";
    } else if (!net && (map == "prison" || map == "flood")) {
        route = map;
    } else if (arena_active()) {
        route = "local_arena";
    } else if (net) {
        route = "online";
    }
    if (route.empty()) {
        return false;
    }
    routed.push_back("strike:" + route);
    return true;
}

bool QNPlayer::arena_special_attack() {
    routed.emplace_back("arena_special_attack");
    return false;
}
