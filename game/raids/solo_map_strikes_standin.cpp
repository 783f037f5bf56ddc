// Stand-in: the solo special maps' strike intake (SoloMapStrikes): a strike on the map's own solo map is only counted.
#include "game/raids/solo_map_strikes_standin.h"

#include "game/core/game_context.h"
#include "game/player/player.h"
#include "game/world/v42_surface.h"

bool take_solo_strike(QNPlayer& player, std::string_view map, int& count) {
    const engine::SceneTree* tree = player.get_tree();
    if (tree == nullptr || game_context::online(player) || QNV42Surface::current_map(*tree) != map) {
        return false;
    }
    ++count;
    return true;
}
