// Game — its sounds and music: the sound table, one-shot effect players and the music player.
#include <array>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/v27_audio.h"

namespace {

// Each id is both the file name under assets/audio and the key that sound() looks up. Keep the
// array size equal to the number of ids: a larger size fills the rest with null pointers, which
// setup_audio() would turn into strings.
constexpr std::array<const char*, 13> SOUND_IDS{"Footstep", "Swing", "Impact", "Gather", "Build",     "UI",     "Dodge",
                                                "Dinosaur", "Alert", "Reward", "Defeat", "RiftCross", "RiftHum"};
constexpr const char* MENU_MUSIC = "assets/audio/music.mp3";
constexpr double MUSIC_VOLUME_DB = -17.0;

} // namespace

void Game::setup_audio() {
    std::string error;
    // Every loaded sound and the decoded stream keep the device open; without one the game stays silent.
    const auto device = engine::AudioDevice::open(&error);
    if (!device) {
        // Setup goes on without a device, so the music player node still exists for the pause,
        // resume and stop calls.
        engine::log_warning("no sound: " + error);
    }
    for (const char* id : SOUND_IDS) {
        // A sound that fails to load gets no entry, and sound() then treats its id as unknown and
        // stays silent.
        if (auto loaded = engine::Sound::load(engine::asset_path(std::string("assets/audio/") + id + ".wav"))) {
            sounds[id] = std::move(loaded);
        }
    }
    auto* player = add_new<engine::AudioPlayer>(engine::Music::load(engine::asset_path(MENU_MUSIC)));
    player->name = "Music";
    player->volume_db = MUSIC_VOLUME_DB;
    // Repeats the track by starting it again at its end. The setting is read each time, so
    // switching music off also stops the repeat.
    player->finished.connect(player->life(), [this, player] {
        if (engine::bool_field(settings, "music", true)) {
            player->play();
        }
    });
    music = player;
}

void Game::stop_audio() {
    if (engine::AudioPlayer* player = music.get()) {
        player->stop();
        // Dropping the stream here and the sounds below lets go of this node's hold on the audio
        // device.
        player->set_music(nullptr);
    }
    sounds.clear();
}

void Game::sound(const std::string& id, double volume_db, double pitch) {
    if (!engine::bool_field(settings, "sfx", true)) {
        return;
    }
    const auto it = sounds.find(id);
    if (it == sounds.end() || !it->second) {
        return;
    }
    // Each effect gets its own player, so sounds can overlap. The player frees itself when it
    // finishes.
    auto* player = add_new<engine::AudioPlayer>(it->second);
    player->volume_db = volume_db;
    player->pitch = pitch;
    player->finished.connect(player->life(), [player] { player->queue_free(); });
    player->play();
    if (!player->playing()) {
        player->queue_free(); // no free channel or no device: nothing will ever finish
    }
}

// Leaves the choice of what to play to the V27Audio node; without one, no music starts.
void Game::start_music() {
    if (auto* audio = engine::find<V27Audio>(get_tree())) {
        audio->refresh();
    }
}

void Game::pause_music() {
    if (engine::AudioPlayer* player = music.get()) {
        player->pause();
    }
}

void Game::resume_music() {
    if (engine::AudioPlayer* player = music.get()) {
        player->resume();
    }
}
