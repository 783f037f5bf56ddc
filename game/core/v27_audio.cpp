// V27Audio — the music context from the game's state and the track it puts on the music player.
#include "game/core/v27_audio.h"

#include "addons/network/v7_network.h"
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/ledger.h"

namespace {

// The online music of a separate map, from the id of the player's return ticket; "" for none.
std::string ticket_context(const std::string& ticket) {
    if (ticket == "sky_zeus") {
        return "sky";
    }
    if (ticket == "obby") {
        return "lava";
    }
    if (ticket == "storm") {
        return "storm";
    }
    return ticket.empty() ? "" : "arena";
}

} // namespace

std::string_view V27Audio::track_for(std::string_view context) {
    for (const Track& track : TRACKS) {
        if (track.context == context) {
            return track.path;
        }
    }
    return TRACKS[0].path;
}

std::string V27Audio::context() const {
    const engine::SceneTree* tree = get_tree();
    const Game* game = engine::find<Game>(tree);
    if (game == nullptr || !game->started) {
        return "menu";
    }
    if (const auto* arena = tree->find<V10Arena>(); arena != nullptr && arena->local_active) {
        return "arena";
    }
    const auto* network = tree->find<V7Network>();
    const auto* ledger = tree->find<Ledger>();
    if (network != nullptr && network->active() && ledger != nullptr && ledger->client_profile_ready()) {
        const std::string ticket = engine::text_field(engine::field(ledger->client_profile(), "v24_return"), "id");
        if (std::string music = ticket_context(ticket); !music.empty()) {
            return music;
        }
    }
    // The stored number itself, not the era it reads as: a number with no track plays the menu one.
    return "era_" + std::to_string(engine::int_field(game->state, "era"));
}

void V27Audio::refresh() {
    Game* game = engine::find<Game>(get_tree());
    engine::AudioPlayer* player = game != nullptr ? game->music.get() : nullptr;
    if (player == nullptr) {
        return;
    }
    if (const std::string now = context(); now != current) {
        player->stop();
        player->set_music(engine::Music::load(engine::asset_path(track_for(now))));
        player->loop = true;
        player->volume_db = TRACK_VOLUME_DB;
        current = now;
    }
    if (engine::bool_field(game->settings, "music", true)) {
        if (!player->playing()) {
            player->play();
        }
    } else {
        player->stop();
    }
}
