// Stand-in: the co-op maps' solo respawn.
#include "game/raids/coop_respawn_standin.h"

#include "game/core/game_context.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace QNCoopRespawn {

// Puts an offline player back at the checkpoint with full health and asks for a save; without a
// game, or when connected, it changes nothing and returns false. Without a player node, only the
// game state is updated.
bool solo(engine::Node& service, glm::vec3 checkpoint) {
    Game* game = game_context::game_of(service);
    if (game == nullptr || game_context::connected(*game)) {
        return false;
    }
    game->state["hp"] = game->max_hp();
    game->state["position"] = engine::from_vec3(checkpoint);
    const auto* world = QNWorld::of(*game);
    if (QNPlayer* player = world != nullptr ? world->player.get() : nullptr) {
        player->set_position(checkpoint);
        player->velocity = glm::vec3(0.0f);
    }
    game->request_save();
    return true;
}

} // namespace QNCoopRespawn
