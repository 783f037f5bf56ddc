// Sounds and music streams: the silent back end without a device, and the one music slot on the device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/node3d.h"

using engine::AudioDevice;
using engine::AudioPlayer;
using engine::Music;
using engine::Sound;

// Without a device the two loaders differ: a sound gives null, while an existing music file still
// gives a stream object, just with nothing decoded in it. A player built on such a stream accepts
// play() and stays stopped.
TEST(SilentAudio, NothingLoadsAsASoundAndNothingPlays) {
    ASSERT_FALSE(AudioDevice::is_open());
    EXPECT_EQ(Sound::load(engine::asset_path("assets/audio/UI.wav")), nullptr);
    auto stream = Music::load(engine::asset_path("assets/audio/music.mp3"));
    ASSERT_NE(stream, nullptr) << "the track loads so that it can be chosen without sound";
    EXPECT_EQ(stream->decoded(), nullptr);
    // A null stream therefore means the file could not be loaded, not that sound is off.
    EXPECT_EQ(Music::load(engine::asset_path("assets/audio/none.mp3")), nullptr);
    AudioPlayer player(stream);
    player.play();
    EXPECT_FALSE(player.playing());
}

TEST(AudioPlayer, OnlyOneStreamHoldsTheMusicSlot) {
    // This has to come before the device is opened, because SDL picks its driver from the
    // environment when audio starts. The last argument replaces a value the shell may have set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = AudioDevice::open();
    if (!device) {
        GTEST_SKIP() << "no dummy audio driver";
    }
    auto stream = Music::load(engine::asset_path("assets/audio/music.mp3"));
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->decoded(), nullptr) << "MP3 decoding";
    engine::SceneTree tree;
    auto* first = tree.root()->add_new<AudioPlayer>(stream);
    auto* second = tree.root()->add_new<AudioPlayer>(Music::load(engine::asset_path("assets/audio/v27/obby_sky.mp3")));
    // Counts the finished signals of the first player, so that being pushed out of the slot can be
    // told apart from reaching the end of the track.
    int first_ends = 0;
    first->finished.connect([&] { ++first_ends; });
    first->play();
    second->play();
    // One frame runs before the checks, so a finished signal sent during the step would be counted
    // as well.
    tree.step(1.0 / 60.0);
    EXPECT_FALSE(first->playing());
    EXPECT_TRUE(second->playing());
    EXPECT_EQ(first_ends, 0) << "losing the slot is not the end of the stream";
    second->stop();
    EXPECT_FALSE(second->playing());
}

// Positional sound: the level heard at a distance from the listener (the current camera), the side it comes
// from, and what is not positional.
namespace {

struct FalloffCase {
    double distance, unit, max;
    double db;
};

} // namespace

TEST(PositionalSound, TheLevelFallsWithDistanceAndEndsAtTheMaximum) {
    // Up to the unit distance nothing is lost; beyond it the level is 20*log10(unit/distance): 8 m
    // with a unit of 4 gives 20*log10(0.5) = -6.0206 dB. The maximum itself is still heard (25.0)
    // and 25.1 is silent. A maximum of 0 sets no limit, so 1000 m gives -60 dB, but 1e9 m would
    // give -180 dB and is held at SILENT_DB.
    const FalloffCase cases[] = {
        {0.0, 4.0, 25.0, 0.0},       {4.0, 4.0, 25.0, 0.0},
        {8.0, 4.0, 25.0, -6.0206},   {16.0, 4.0, 25.0, -12.0412},
        {25.0, 4.0, 25.0, -15.9176}, {25.1, 4.0, 25.0, AudioPlayer::SILENT_DB},
        {1000.0, 1.0, 0.0, -60.0},   {1e9, 1.0, 0.0, AudioPlayer::SILENT_DB},
    };
    for (const FalloffCase& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(AudioPlayer::distance_attenuation_db(c.distance, c.unit, c.max), c.db, 1e-3);
    }
}

TEST(PositionalSound, HeardFromTheCurrentCameraAtItsParentsPlace) {
    struct Case {
        const char* name;
        glm::vec3 source;
        bool positional;
        double volume;
        double heard;
        double pan_sign;
    };
    // The heard level is the player's volume plus the falloff: -12 dB at 8 m is -12 - 6.0206 =
    // -18.0206 dB. Past the maximum, or when the volume is already -80 dB, the result is
    // SILENT_DB. The last number is the expected pan itself: 1 right, -1 left, 0 centred.
    const Case cases[] = {
        {"near, ahead", {0, 0, -2}, true, -12.0, -12.0, 0.0},
        {"8 m to the right", {8, 0, 0}, true, -12.0, -18.0206, 1.0},
        {"8 m to the left", {-8, 0, 0}, true, -12.0, -18.0206, -1.0},
        {"past the maximum", {0, 0, -30}, true, -12.0, AudioPlayer::SILENT_DB, 0.0},
        {"not positional", {0, 0, -30}, false, -12.0, -12.0, 0.0},
        {"already quiet", {0, 0, -2}, true, -80.0, AudioPlayer::SILENT_DB, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneTree tree;
        auto* camera = tree.root()->add_new<engine::Camera3D>();
        camera->set_position({0, 1, 0});
        auto* holder = tree.root()->add_new<engine::Node3D>();
        // Camera and holder are both raised by 1, so the offset between them is exactly c.source
        // and the distances in the table hold.
        holder->set_position(c.source + glm::vec3(0, 1, 0));
        auto* hum = holder->add_new<AudioPlayer>();
        hum->positional = c.positional;
        hum->volume_db = c.volume;
        hum->max_distance = 25.0;
        hum->unit_size = 4.0;
        EXPECT_EQ(hum->source_position(), c.source + glm::vec3(0, 1, 0));
        EXPECT_NEAR(hum->heard_volume_db(), c.heard, 1e-3);
        if (c.pan_sign == 0.0) {
            EXPECT_NEAR(hum->heard_pan(), 0.0, 1e-6);
        } else {
            EXPECT_NEAR(hum->heard_pan(), c.pan_sign, 1e-6);
        }
        // Level and pan come from the scene alone, so they are right even here, where play() has
        // no device to start on.
        hum->play();
        EXPECT_FALSE(hum->playing()) << "silent without a device";
    }
}

TEST(PositionalSound, WithoutAThreeDParentTheSourceIsItsOwnPositionAndWithoutACameraItIsNotAttenuated) {
    engine::SceneTree tree;
    auto* hum = tree.root()->add_new<AudioPlayer>();
    hum->positional = true;
    hum->position = {100, 0, 0};
    hum->max_distance = 25.0;
    EXPECT_EQ(hum->source_position(), glm::vec3(100, 0, 0));
    EXPECT_DOUBLE_EQ(hum->heard_volume_db(), 0.0) << "no listener";
    // The same player is asked again with no step in between, so the level must follow a listener
    // that appears later. The camera stands at the origin, 100 m away and past the maximum of 25.
    tree.root()->add_new<engine::Camera3D>();
    EXPECT_DOUBLE_EQ(hum->heard_volume_db(), AudioPlayer::SILENT_DB);
}
