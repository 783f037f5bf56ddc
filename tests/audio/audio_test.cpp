// Sounds and music streams: the silent back end without a device, and the one music slot on the device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"

using engine::AudioDevice;
using engine::AudioPlayer;
using engine::Music;
using engine::Sound;

TEST(SilentAudio, NothingLoadsAsASoundAndNothingPlays) {
    ASSERT_FALSE(AudioDevice::is_open());
    EXPECT_EQ(Sound::load(engine::asset_path("assets/audio/UI.wav")), nullptr);
    auto stream = Music::load(engine::asset_path("assets/audio/music.mp3"));
    ASSERT_NE(stream, nullptr) << "the track loads so that it can be chosen without sound";
    EXPECT_EQ(stream->decoded(), nullptr);
    EXPECT_EQ(Music::load(engine::asset_path("assets/audio/none.mp3")), nullptr);
    AudioPlayer player(stream);
    player.play();
    EXPECT_FALSE(player.playing());
}

TEST(AudioPlayer, OnlyOneStreamHoldsTheMusicSlot) {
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
    int first_ends = 0;
    first->finished.connect([&] { ++first_ends; });
    first->play();
    second->play();
    tree.step(1.0 / 60.0);
    EXPECT_FALSE(first->playing());
    EXPECT_TRUE(second->playing());
    EXPECT_EQ(first_ends, 0) << "losing the slot is not the end of the stream";
    second->stop();
    EXPECT_FALSE(second->playing());
}
