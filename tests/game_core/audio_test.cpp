// Sound and music in the game: Game's sound rules, the music context and the track on the player.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <SDL.h>

#include "addons/network/v7_network.h"
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/v27_audio.h"
#include "game/core/v73_platform.h"
#include "game/core/v78_saves.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"

using engine::AudioDevice;
using engine::AudioPlayer;
using engine::Music;

namespace {

// Goes through V27Audio::track_for, so comparing a player's path with it shows which context's
// track was loaded, not that the table names the right file; the tests that spell out file names
// cover that. Contexts may share a file: era_7 resolves to the same path as menu.
std::filesystem::path track(std::string_view context) {
    return engine::asset_path(V27Audio::track_for(context));
}

// Counts direct children of the node, not deeper descendants. With a device the music player is
// itself a child of Game, so callers compare with a count taken beforehand instead of expecting
// zero.
size_t players_under(const engine::Node* node) {
    size_t n = 0;
    for (const auto& child : node->get_children()) {
        n += child->is<AudioPlayer>() ? 1 : 0;
    }
    return n;
}

// A UDP port nothing listens on now, for a host that only has to exist.
int free_udp_port() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof(address);
    int port = -1;
    // sin_port is still 0 from the zero initialisation, so bind lets the system pick a free port
    // and getsockname reads back which one it was, in network byte order.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // The probe socket must be gone before the host binds the same number. If a step above failed,
    // the result is -1, which go_online() rejects.
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

// A tree with the services the music choice reads, and Game; headless unless asked, so no sound is set up.
class GameAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together give every test its own directory, also when several
        // test processes run at once.
        user_dir =
            std::filesystem::temp_directory_path() / ("quarnel_audio_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(user_dir);
        setenv("QUARNEL_USER_DIR", user_dir.c_str(), 1);
    }
    void TearDown() override {
        // The services go first, while their directory still exists; removing it earlier would
        // pull files from under a live tree.
        tree.reset();
        std::filesystem::remove_all(user_dir);
    }

    // Call this first in a test: the pointers are null until then. The tree owns the services, so
    // the pointers are borrowed and end with the tree in TearDown(). The ASSERT at the end returns
    // from build() alone; a data error is recorded, but the calling test's body goes on.
    void build(bool headless = true) {
        engine::SceneTreeOptions options;
        options.headless = headless;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        tree->add_autoload(std::make_unique<engine::Input>());
        tree->add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "linux"}));
        game = tree->add_autoload(std::make_unique<Game>(singletons::game_hooks()));
        tree->add_autoload(std::make_unique<QNV78Saves>());
        online = tree->add_autoload(std::make_unique<V9World>());
        arena = tree->add_autoload(std::make_unique<V10Arena>());
        audio = tree->add_autoload(std::make_unique<V27Audio>());
        network = tree->add_autoload(std::make_unique<V7Network>());
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
    }

    // The music player a display's start-up would have made, for the silent headless tree.
    AudioPlayer* add_music_player() {
        // The player becomes a child of Game, so the tree owns it. Without this step a headless
        // refresh() has nothing to play on and leaves current empty.
        auto* player = game->add_new<AudioPlayer>();
        game->music = player;
        return player;
    }

    void go_online() {
        // A new port is asked for on every call, so hosting again after close() does not depend on
        // the former port being free. The variable has to be set before host_game() is called.
        const int port = free_udp_port();
        ASSERT_GT(port, 0);
        setenv("VMN_SERVER_PORT", std::to_string(port).c_str(), 1);
        ASSERT_EQ(network->host_game(false), V7Network::OK);
    }

    // Tests the condition before each step, so no frame runs if it already holds. It gives up
    // after 2000 frames, at least 4 s of real waiting but about 33 s of tree time, and does not
    // report which way it ended: callers must check their condition again afterwards.
    void frames_until(const std::function<bool()>& done) {
        // Sounds play in real time even on the dummy driver; this only bounds a broken run.
        for (int i = 0; i < 2000 && !done(); ++i) {
            tree->step(1.0 / 60.0);
            SDL_Delay(2);
        }
    }

    std::filesystem::path user_dir;
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;
    V9World* online = nullptr;
    V10Arena* arena = nullptr;
    V27Audio* audio = nullptr;
    V7Network* network = nullptr;
};

// Opens the dummy audio driver for the tests that check real playback.
class GameAudioWithDevice : public GameAudio {
protected:
    void SetUp() override {
        GameAudio::SetUp();
        // SDL reads the driver name when audio is opened, so this has to come before
        // AudioDevice::open(). A skip here leaves out the test body, but TearDown() still runs,
        // with a null tree and a null device; resetting those does nothing.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        device = AudioDevice::open(&error);
        if (!device) {
            GTEST_SKIP() << "no dummy audio driver: " << error;
        }
    }
    void TearDown() override {
        // The tree must be destroyed before the test drops its own handle. Only then does
        // is_open() tell whether anything else kept a reference to the shared device; in the other
        // order the tree's own players could still be holding it.
        GameAudio::TearDown();
        device.reset();
        EXPECT_FALSE(AudioDevice::is_open()) << "something still holds the audio device";
    }

    std::shared_ptr<AudioDevice> device;
};

} // namespace

TEST_F(GameAudio, HeadlessGameLoadsNoSoundAndHasNoMusicPlayer) {
    build();
    EXPECT_TRUE(game->sounds.empty());
    EXPECT_FALSE(game->music);
    game->sound("Reward");
    EXPECT_EQ(players_under(game), 0u);
    // The game is not started, so the context is the menu, yet current stays empty: a refresh
    // without a music player records nothing.
    audio->refresh();
    EXPECT_EQ(audio->current, "");
}

TEST_F(GameAudio, MusicContext) {
    struct Case {
        const char* name;
        bool started;
        int era;
        bool local_arena;
        bool connected;
        bool profile_ready;
        const char* ticket;
        const char* context;
    };
    // The rows fix the precedence. A game not started gives the menu even with a ticket; a local
    // arena match beats an online ticket; a ticket counts only while connected with the profile
    // ready; otherwise the era decides. So sky_zeus yields sky when online, but era_2 when the
    // profile has not arrived or the connection is gone. A ticket such as temporal_raid, with no
    // context of its own, falls to arena.
    const std::vector<Case> cases = {
        {"title menu", false, 3, false, false, false, "", "menu"},
        {"title menu while hosting", false, 0, false, true, true, "sky_zeus", "menu"},
        {"new game", true, 0, false, false, false, "", "era_0"},
        {"later era", true, 4, false, false, false, "", "era_4"},
        {"local arena match", true, 2, true, true, true, "sky_zeus", "arena"},
        {"sky course", true, 1, false, true, true, "sky_zeus", "sky"},
        {"lava labyrinth", true, 1, false, true, true, "obby", "lava"},
        {"storm sanctuary", true, 1, false, true, true, "storm", "storm"},
        {"raid on the world map", true, 1, false, true, true, "temporal_raid", "arena"},
        {"online without a ticket", true, 5, false, true, true, "", "era_5"},
        {"profile not arrived", true, 2, false, true, false, "sky_zeus", "era_2"},
        {"ticket kept offline", true, 2, false, false, true, "sky_zeus", "era_2"},
    };
    build();
    go_online();
    for (const auto& c : cases) {
        game->started = c.started;
        game->state["era"] = c.era;
        arena->local_active = c.local_arena;
        online->profile_ready = c.profile_ready;
        // No ticket means a profile without the v24_return key at all. The case of a key holding
        // an empty id is covered by TracksOfContexts.
        online->profile = std::string(c.ticket).empty() ? engine::Variant::object()
                                                        : engine::Variant{{"v24_return", {{"id", c.ticket}}}};
        // The host is opened or closed only when the row differs from the present state, so the
        // seven connected rows from the local arena match to the late profile share one host.
        if (c.connected != network->active()) {
            c.connected ? go_online() : network->close();
        }
        EXPECT_EQ(audio->context(), c.context) << c.name;
    }
}

TEST(V27AudioAlone, NoGameMeansTheMenu) {
    engine::SceneTree tree;
    auto* audio = tree.add_autoload(std::make_unique<V27Audio>());
    EXPECT_EQ(audio->context(), "menu");
    // Without Game there is no music player either; refresh() has to cope with that and leave
    // current as it was.
    audio->refresh();
    EXPECT_EQ(audio->current, "");
}

TEST_F(GameAudio, NewGamePutsTheFirstErasTrackOnThePlayerOnce) {
    build();
    AudioPlayer* player = add_music_player();
    ASSERT_TRUE(game->new_game());
    // The test has not called refresh() itself: new_game() alone must bring about the change of
    // track, on a player that was added after the services started.
    EXPECT_EQ(audio->current, "era_0");
    ASSERT_NE(player->music(), nullptr);
    EXPECT_EQ(player->music()->path(), track("era_0"));
    EXPECT_EQ(player->music()->path().filename(), "era_jurassic.mp3");
    EXPECT_DOUBLE_EQ(player->volume_db, -18.0);
    EXPECT_TRUE(player->loop);
    // Holding the first track keeps it alive, so a reloaded one could not land at the same address
    // and pass the pointer comparison by chance.
    const std::shared_ptr<Music> first = player->music();
    audio->refresh();
    EXPECT_EQ(player->music(), first) << "an unchanged context keeps the loaded track";
}

TEST_F(GameAudio, TracksOfContexts) {
    struct Case {
        int era;
        const char* ticket;
        const char* file;
    };
    // The ticket rows use era 0, whose own track is era_jurassic.mp3, so a ticket that was ignored
    // would show. The lava and storm contexts share one file, and era 7 falls back to music.mp3.
    const std::vector<Case> cases = {
        {1, "", "era_medieval.mp3"},         {5, "", "era_industrial.mp3"},        {7, "", "music.mp3"},
        {0, "obby", "arena_storm_lava.mp3"}, {0, "storm", "arena_storm_lava.mp3"}, {0, "sky_zeus", "obby_sky.mp3"},
        {0, "school", "arena_battle.mp3"},
    };
    build();
    go_online();
    AudioPlayer* player = add_music_player();
    game->started = true;
    online->profile_ready = true;
    for (const auto& c : cases) {
        game->state["era"] = c.era;
        online->profile = engine::Variant{{"v24_return", {{"id", c.ticket}}}};
        audio->refresh();
        ASSERT_NE(player->music(), nullptr) << c.file;
        EXPECT_EQ(player->music()->path().filename(), c.file);
        EXPECT_TRUE(std::filesystem::exists(player->music()->path())) << c.file;
    }
    // Left over from the last row: the school ticket has no context of its own.
    EXPECT_EQ(audio->current, "arena");
    game->state["era"] = 7;
    online->profile = engine::Variant::object();
    audio->refresh();
    // current holds the name of the context, not of the file: era_7 is recorded although the
    // player has the menu's track.
    EXPECT_EQ(audio->current, "era_7");
    EXPECT_EQ(player->music()->path(), track("menu"));
}

TEST_F(GameAudioWithDevice, SetUpLoadsTheSoundTableAndAQuietMusicPlayer) {
    build(false);
    // The list below has 13 names as well, so finding all of them also rules out any extra entry.
    EXPECT_EQ(game->sounds.size(), 13u);
    for (const char* id : {"Footstep", "Swing", "Impact", "Gather", "Build", "UI", "Dodge", "Dinosaur", "Alert",
                           "Reward", "Defeat", "RiftCross", "RiftHum"}) {
        ASSERT_TRUE(game->sounds.contains(id) && game->sounds[id]) << id;
        EXPECT_GT(game->sounds[id]->length_seconds(), 0.0) << id;
    }
    ASSERT_TRUE(game->music);
    EXPECT_EQ(game->music->get_parent(), game);
    EXPECT_EQ(game->music->music()->path(), track("menu"));
    EXPECT_DOUBLE_EQ(game->music->volume_db, -17.0);
    // The track is loaded but silent after start-up, although the music setting is on by default.
    EXPECT_FALSE(game->music->playing());
}

TEST_F(GameAudioWithDevice, OneShotSoundsFollowTheSettingsAndFreeThemselves) {
    build(false);
    // Already includes the music player, which is a child of Game too.
    const size_t before = players_under(game);
    game->settings["sfx"] = false;
    game->sound("Reward");
    // Sound effects go back on before the unknown name is tried; otherwise the setting would hide
    // how a missing sound is handled.
    game->settings["sfx"] = true;
    game->sound("NoSuchSound");
    EXPECT_EQ(players_under(game), before);

    game->sound("UI", -6.0, 1.5);
    game->sound("UI");
    ASSERT_EQ(players_under(game), before + 2) << "one-shots overlap";
    // New players are appended, so the last two children are the two shots, and the one before
    // last is the first call's, with its own volume and pitch.
    const auto* shot = dynamic_cast<AudioPlayer*>(game->get_child(game->get_child_count() - 2));
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->playing());
    EXPECT_DOUBLE_EQ(shot->volume_db, -6.0);
    EXPECT_DOUBLE_EQ(shot->pitch, 1.5);
    frames_until([&] { return players_under(game) == before; });
    EXPECT_EQ(players_under(game), before) << "finished one-shots are freed";
}

TEST_F(GameAudioWithDevice, MusicPlaysAgainAfterItEndsOnlyWhileMusicIsOn) {
    build(false);
    AudioPlayer* player = game->music.get();
    ASSERT_NE(player, nullptr);
    // A very short stream, so that it ends within a few frames.
    player->set_music(Music::load(engine::asset_path("assets/audio/UI.wav")));
    int ends = 0;
    player->finished.connect([&] { ++ends; });
    player->play();
    ASSERT_TRUE(player->playing());
    // One end would only show that the stream ran out; a second one proves that it was started
    // again in between.
    frames_until([&] { return ends >= 2; });
    EXPECT_GE(ends, 2) << "the stream started again after its first end";
    game->settings["music"] = false;
    // Switching the setting off does not cut the current run short, so the test waits for one more
    // end, counted from here, and then for the player to fall silent.
    const int seen = ends;
    frames_until([&] { return ends > seen; });
    frames_until([&] { return !player->playing(); });
    EXPECT_FALSE(player->playing());
}

TEST_F(GameAudioWithDevice, RefreshStartsAndStopsTheTrackByTheMusicSetting) {
    build(false);
    AudioPlayer* player = game->music.get();
    ASSERT_TRUE(game->new_game());
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(player->music()->path(), track("era_0"));
    game->settings["music"] = false;
    // Here the setting takes effect at once, because refresh() stops a running track instead of
    // letting it play out.
    audio->refresh();
    EXPECT_FALSE(player->playing());
    game->settings["music"] = true;
    // The context is still era_0, so an unchanged context spares the loading but must not keep
    // refresh() from starting the player again.
    audio->refresh();
    EXPECT_TRUE(player->playing());
}

TEST_F(GameAudioWithDevice, LeavingTheTreeStopsTheMusicAndEmptiesTheSoundTable) {
    build(false);
    ASSERT_TRUE(game->new_game());
    AudioPlayer* player = game->music.get();
    ASSERT_TRUE(player->playing());
    // remove_child() hands over ownership, so Game and its child player outlive the removal and
    // can still be inspected.
    std::unique_ptr<engine::Node> removed = tree->root()->remove_child(game);
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->music(), nullptr);
    EXPECT_TRUE(game->sounds.empty());
    tree->root()->add_child(std::move(removed)); // the tree still lists Game among its services
}

TEST_F(GameAudioWithDevice, APausedStreamKeepsItsPlaceUntilItResumes) {
    build(false);
    AudioPlayer* player = game->music.get();
    ASSERT_NE(player, nullptr);
    // A stream short enough to end within a few frames once it runs.
    player->set_music(Music::load(engine::asset_path("assets/audio/UI.wav")));
    player->loop = false;
    int ends = 0;
    player->finished.connect([&] { ++ends; });
    game->settings["music"] = false; // no restart after the end
    player->play();
    ASSERT_TRUE(player->playing());
    player->pause();
    EXPECT_TRUE(player->paused());
    // A fixed count instead of frames_until(), since nothing is meant to happen: the stream gets
    // at least 240 ms of real time in which it could wrongly run out.
    for (int i = 0; i < 120; ++i) {
        tree->step(1.0 / 60.0);
        SDL_Delay(2);
    }
    EXPECT_EQ(ends, 0) << "a paused stream does not run out";
    EXPECT_TRUE(player->playing()) << "paused is not ended";
    player->resume();
    EXPECT_FALSE(player->paused());
    frames_until([&] { return ends > 0; });
    // Exactly one end: with loop and the music setting both off, nothing starts the stream again.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->playing());
    player->resume(); // nothing to resume
    player->pause();  // nothing playing
    // pause() on a player that has ended must not leave it marked as paused.
    EXPECT_FALSE(player->paused());
}

TEST_F(GameAudioWithDevice, TheAppInTheBackgroundPausesTheMusicAndResumesItOnReturn) {
    build(false);
    AudioPlayer* player = game->music.get();
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(player->playing());
    // Calls the handlers directly; the OffscreenGame test reaches the same behaviour through SDL
    // events.
    game->on_background();
    EXPECT_TRUE(player->paused());
    game->on_foreground();
    EXPECT_FALSE(player->paused());
    EXPECT_TRUE(player->playing());
    // Pauses by hand, without the background handler, to show that play() itself clears the pause
    // and no resume() is needed.
    player->pause();
    player->play();
    EXPECT_FALSE(player->paused()) << "starting again ends the pause";
}
