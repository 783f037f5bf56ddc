// Stand-in: QNExpansion — the companion's spawn into the world's slot and the fog handed its points.
#include "game/quests/expansion_standin.h"

#include <memory>

#include "game/core/game_context.h"
#include "game/creatures/companion.h"
#include "game/creatures/v28_companion.h"
#include "game/items/v151_progress.h"
#include "game/player/player.h"
#include "game/quests/map_fog.h"
#include "game/world/world.h"

void QNExpansion::reveal_map(const glm::vec3& pos) {
    // The point is recorded before the game is looked up, so the list also holds requests made
    // without a game, when no fog is changed.
    standin_record(revealed, pos);
    if (Game* game = game_context::game_of(*this)) {
        QNMapFog::reveal(game->state, pos);
    }
}

void QNExpansion::spawn_companion(QNWorld& world) {
    if (engine::Node3D* old = world.companion.get()) {
        old->queue_free();
    }
    // Emptied ahead of the checks below: a call that ends early leaves no companion in the slot,
    // not the one just queued for removal.
    world.companion.reset();
    const Game* game = game_context::game_of(world);
    engine::Node3D* zone = world.zone.get();
    const QNPlayer* player = world.player.get();
    if (game == nullptr || zone == nullptr || player == nullptr) {
        return;
    }
    const std::string kind = engine::text_field(game->state, "companion");
    // Everything the setup reads is set before the companion enters the zone.
    std::unique_ptr<QNCompanionBody> made;
    if (kind == QNV28Companion::KIND) {
        made = std::make_unique<QNV28Companion>();
    } else if (QNV151Progress::is_pet(kind)) {
        made = std::make_unique<QNCompanion>();
    } else {
        return;
    }
    made->kind = kind;
    // Relative to the zone, which becomes the parent on the next line.
    made->set_position(player->global_position() + COMPANION_OFFSET - zone->global_position());
    // The zone takes ownership here, and made is empty afterwards; the returned pointer is what
    // the world's slot refers to.
    auto* body = static_cast<QNCompanionBody*>(zone->add_child(std::move(made)));
    world.companion.reset(body);
}
