// Sound output through SDL_mixer: the audio device, loaded effects, music streams and the player node.
// Without an open device everything stays silent: nothing loads as a sound and no player plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/signal.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

// The process's one audio output (SDL_mixer itself is process-wide). It stays open while anyone holds it:
// every loaded sound and decoded stream holds it, so it closes after the last of them is gone.
class AudioDevice {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int OUTPUT_CHANNELS = 2;
    // Mixing channels: one per sound playing at once. More are made when all are busy, up to the maximum.
    static constexpr int MIX_CHANNELS = 32;
    static constexpr int MAX_MIX_CHANNELS = 256;

    // The open device, opened now when needed; null (and the reason in error) when there is no audio output.
    static std::shared_ptr<AudioDevice> open(std::string* error = nullptr);
    // The open device, or null; never opens one.
    static std::shared_ptr<AudioDevice> current();
    static bool is_open() { return current() != nullptr; }

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    AudioDevice() = default;
};

// A sound effect decoded into memory in the device's format.
class Sound {
public:
    // Null when the file cannot be read or decoded, or when no device is open.
    static std::shared_ptr<Sound> load(const std::filesystem::path& path);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // A copy played `pitch` times as fast, so also that much higher; null when the device is gone.
    std::shared_ptr<Sound> resampled(double pitch) const;
    double length_seconds() const;
    Mix_Chunk* chunk() const { return chunk_; }

private:
    Sound() = default;

    std::shared_ptr<AudioDevice> device_;
    Mix_Chunk* chunk_ = nullptr;
    // The samples of a resampled copy, which its chunk only points at.
    std::vector<uint8_t> samples_;
};

// A music stream: the file's bytes, decoded while it plays. It loads with no device open, so the choice of
// a track can be made (and tested) on a machine without sound.
class Music {
public:
    // Null when the file cannot be read.
    static std::shared_ptr<Music> load(const std::filesystem::path& path);
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The stream ready to play on the open device, or null (no device, or bytes that do not decode).
    _Mix_Music* decoded();

private:
    Music() = default;

    std::filesystem::path path_;
    std::string bytes_;
    std::shared_ptr<AudioDevice> device_;
    _Mix_Music* music_ = nullptr;
    bool failed_ = false;
};

// Plays one sound or one music stream. SDL_mixer has a single music slot: a music player that starts takes it
// from any other, which then no longer plays (and does not report finishing).
class AudioPlayer : public Node {
public:
    AudioPlayer();
    explicit AudioPlayer(std::shared_ptr<Sound> sound);
    explicit AudioPlayer(std::shared_ptr<Music> music);
    ~AudioPlayer() override;
    NODE_CLASS(AudioPlayer)

    // Giving a new sound or stream stops the current one.
    void set_sound(std::shared_ptr<Sound> sound);
    void set_music(std::shared_ptr<Music> music);
    const std::shared_ptr<Sound>& sound() const { return sound_; }
    const std::shared_ptr<Music>& music() const { return music_; }

    double volume_db = 0.0;
    // Positional sound: heard from the listener (the tree's current camera), quieter with distance and
    // panned to the side it comes from. The source stands at its nearest 3D parent, or at `position` (world
    // space) when it has none. Music streams are never positional.
    bool positional = false;
    glm::vec3 position{0.0f};
    // Beyond this distance the sound is silent; 0: heard at any distance.
    double max_distance = 0.0;
    // The distance up to which it is heard at full volume; beyond it the level falls by 6 dB per doubling.
    double unit_size = 1.0;

    // The attenuation in dB (0 or less) at a distance; SILENT_DB beyond the maximum distance.
    static constexpr double SILENT_DB = -80.0;
    static double distance_attenuation_db(double distance, double unit_size, double max_distance);
    // Where the source stands now, in world space.
    glm::vec3 source_position() const;
    // The volume heard now: volume_db plus the attenuation at the listener's distance (volume_db for a sound
    // that is not positional or has no listener); the mix takes it whether or not a device is open.
    double heard_volume_db() const;
    // Left (-1) to right (+1) as the listener hears it; 0 when not positional or straight ahead.
    double heard_pan() const;

    // The speed (and so the pitch) factor of a sound; a music stream always plays at its own speed.
    double pitch = 1.0;
    bool loop = false;

    // From the start; does nothing when there is nothing to play or no device.
    void play();
    void stop();
    // A sound or stream that is paused keeps its place and still counts as playing (it has not ended);
    // resume goes on from there. Starting or stopping it again ends the pause.
    void pause();
    void resume();
    bool paused() const { return paused_; }
    bool playing() const;

    // The sound or stream ended by itself (not through stop), seen on the main thread during a frame.
    Signal<> finished;

protected:
    void _process(double delta) override;
    void _exit_tree() override;

private:
    void play_sound();
    void play_music();
    void apply_volume();
    void release();

    std::shared_ptr<Sound> sound_;
    std::shared_ptr<Music> music_;
    // The copy of the sound at the pitch it was last played with.
    std::shared_ptr<Sound> pitched_;
    double pitched_for_ = 1.0;
    int channel_ = -1;
    uint64_t music_token_ = 0;
    bool active_ = false;
    bool paused_ = false;
    double applied_volume_db_ = 0.0;
    int applied_pan_ = 0;
};

} // namespace engine
