// SDL_mixer back end of the audio device, sounds, music streams and players.
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include <glm/geometric.hpp>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

namespace {

// Both file limits are passed to read_file. They also keep byte counts small enough for the int
// size that SDL_RWFromConstMem takes: 64 << 20 is 67108864.
constexpr size_t MAX_SOUND_FILE_BYTES = size_t{16} << 20;
constexpr size_t MAX_MUSIC_FILE_BYTES = size_t{64} << 20;
constexpr int MIX_BUFFER_FRAMES = 1024;
constexpr double MIN_PITCH = 0.1;
constexpr double MAX_PITCH = 10.0;

// SDL_mixer's state is process-wide, so is this bookkeeping of it; only the main thread touches it.
std::weak_ptr<AudioDevice> open_device;
// Which mixing channels a player holds. A player keeps its channel until it has seen its sound end, so a
// channel that is not playing while held means that holder's sound has ended.
std::vector<bool> channel_held;
// The player whose stream has SDL_mixer's one music slot.
uint64_t music_owner = 0;
// Incremented before use, so the first token is 1 and 0 stays free to mean that nobody owns the
// music slot.
uint64_t last_music_token = 0;

// Finds a channel that is neither held nor playing. The held flag matters on its own: a sound may
// have ended while its player has yet to notice, and reusing the channel then would make that
// player take the new sound for its own. Returns -1 when the maximum is reached.
int claim_channel() {
    for (size_t i = 0; i < channel_held.size(); ++i) {
        if (!channel_held[i] && Mix_Playing(static_cast<int>(i)) == 0) {
            channel_held[i] = true;
            return static_cast<int>(i);
        }
    }
    const int have = static_cast<int>(channel_held.size());
    if (have >= AudioDevice::MAX_MIX_CHANNELS) {
        return -1;
    }
    // Doubling takes the pool from 32 to 64, 128 and 256. Existing channels keep their numbers, so
    // the first new one has the old count as its index.
    const int more = std::min(have * 2, AudioDevice::MAX_MIX_CHANNELS);
    Mix_AllocateChannels(more);
    channel_held.resize(static_cast<size_t>(more), false);
    channel_held[static_cast<size_t>(have)] = true;
    return have;
}

// Accepts -1, which release passes for a music player, and numbers beyond the table, which is
// empty once the device has closed.
void free_channel(int channel) {
    if (channel >= 0 && static_cast<size_t>(channel) < channel_held.size()) {
        channel_held[static_cast<size_t>(channel)] = false;
    }
}

// SDL_mixer's panning: the two sides' levels, 255 each when centred; a side never falls silent.
std::pair<uint8_t, uint8_t> panning(double pan) {
    // Only the far side is lowered, by up to 70 percent. A pan of 0.5 gives left 255 * 0.65 = 166
    // and right 255, since the min holds the near side at full level.
    pan = std::clamp(pan, -1.0, 1.0);
    const auto left = static_cast<uint8_t>(std::lround(255.0 * std::min(1.0, 1.0 - 0.7 * pan)));
    const auto right = static_cast<uint8_t>(std::lround(255.0 * std::min(1.0, 1.0 + 0.7 * pan)));
    return {left, right};
}

// Pan in whole hundredths, so that tiny movements compare equal: 0.501 and 0.504 both give 50.
int pan_key(double pan) {
    return static_cast<int>(std::lround(std::clamp(pan, -1.0, 1.0) * 100.0));
}

// Converts decibels to SDL_mixer's 0 to 128 scale: 0 dB gives 128, -6 dB gives 64 and -80 dB
// rounds to 0. Gains above 0 dB are capped at 128.
int mixer_volume(double db) {
    const double linear = std::pow(10.0, db / 20.0);
    return std::clamp(static_cast<int>(std::lround(linear * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

} // namespace

// ---- AudioDevice ----------------------------------------------------------------------------------------

std::shared_ptr<AudioDevice> AudioDevice::current() {
    return open_device.lock();
}

// Returns the device already open, if there is one, so repeated calls share it. The caller must
// keep the result or load something that holds it, because open_device is only a weak reference
// and the device closes with its last holder.
std::shared_ptr<AudioDevice> AudioDevice::open(std::string* error) {
    if (auto device = current()) {
        return device;
    }
    auto fail = [&](const std::string& what) -> std::shared_ptr<AudioDevice> {
        if (error != nullptr) {
            *error = what + ": " + SDL_GetError();
        }
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail("SDL audio");
    }
    // The result is not checked: whether the device opens depends on Mix_OpenAudioDevice alone.
    Mix_Init(MIX_INIT_MP3);
    // The final 0 allows no change of format, so SDL converts for the hardware and decoded samples
    // are always 16-bit stereo at FREQUENCY. length_seconds and resampled count on that layout.
    if (Mix_OpenAudioDevice(FREQUENCY, AUDIO_S16SYS, OUTPUT_CHANNELS, MIX_BUFFER_FRAMES, nullptr, 0) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("audio output");
    }
    Mix_AllocateChannels(MIX_CHANNELS);
    channel_held.assign(MIX_CHANNELS, false);
    music_owner = 0;
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<AudioDevice> device(new AudioDevice());
    open_device = device;
    return device;
}

// Runs when the last holder lets go. Playback is halted before the mixer closes, and the
// bookkeeping is cleared so that a later open starts afresh.
AudioDevice::~AudioDevice() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    channel_held.clear();
    music_owner = 0;
}

// ---- Sound ----------------------------------------------------------------------------------------------

std::shared_ptr<Sound> Sound::load(const std::filesystem::path& path) {
    auto device = AudioDevice::current();
    if (!device) {
        return nullptr;
    }
    std::string bytes;
    if (!read_file(path, bytes, MAX_SOUND_FILE_BYTES)) {
        log_warning("sound file missing: " + path.string());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_mixer close rw, on failure too. The chunk holds decoded samples of its own,
    // so the local bytes may go when load returns.
    Mix_Chunk* chunk = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (chunk == nullptr) {
        log_warning("sound file not decoded: " + path.string() + ": " + Mix_GetError());
        return nullptr;
    }
    std::shared_ptr<Sound> sound(new Sound());
    // Holding the device keeps the mixer open for as long as this chunk exists.
    sound->device_ = std::move(device);
    sound->chunk_ = chunk;
    return sound;
}

// The chunk is freed in the body, before the members go, so the mixer is still open and samples_
// still valid at that point.
Sound::~Sound() {
    if (chunk_ != nullptr) {
        Mix_FreeChunk(chunk_); // stops any channel still playing it
    }
}

double Sound::length_seconds() const {
    // One frame is 2 bytes for each of 2 channels, so 176400 bytes are 44100 frames, or one
    // second.
    constexpr double BYTES_PER_FRAME = sizeof(Sint16) * AudioDevice::OUTPUT_CHANNELS;
    return chunk_ != nullptr ? static_cast<double>(chunk_->alen) / BYTES_PER_FRAME / AudioDevice::FREQUENCY : 0.0;
}

// Builds a new sound by stepping through the source `pitch` frames at a time and blending
// neighbouring frames linearly. At pitch 2, 44100 frames become 22050. The source is left
// unchanged.
std::shared_ptr<Sound> Sound::resampled(double pitch) const {
    if (chunk_ == nullptr || !AudioDevice::is_open()) {
        return nullptr;
    }
    // Keeps the division below away from zero and bounds the copy to about ten times the source's
    // length.
    pitch = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
    constexpr size_t CHANNELS = AudioDevice::OUTPUT_CHANNELS;
    const auto* in = reinterpret_cast<const Sint16*>(chunk_->abuf);
    const size_t frames_in = chunk_->alen / (sizeof(Sint16) * CHANNELS);
    const auto frames_out = static_cast<size_t>(std::floor(static_cast<double>(frames_in) / pitch));
    std::shared_ptr<Sound> copy(new Sound());
    copy->device_ = device_;
    // At least one silent frame is kept, so the buffer is never empty. It must not be resized
    // after the chunk is made, because the chunk points into it.
    copy->samples_.resize(std::max<size_t>(frames_out, 1) * CHANNELS * sizeof(Sint16), 0);
    auto* out = reinterpret_cast<Sint16*>(copy->samples_.data());
    for (size_t f = 0; f < frames_out; ++f) {
        // At pitch 1.5, output frame 1 reads position 1.5, so i is 1, t is 0.5 and the result is
        // the mean of source frames 1 and 2.
        const double at = static_cast<double>(f) * pitch;
        const auto i = static_cast<size_t>(at);
        // The last source frame has no successor and is blended with itself.
        const size_t j = std::min(i + 1, frames_in - 1);
        const double t = at - static_cast<double>(i);
        for (size_t c = 0; c < CHANNELS; ++c) {
            const double v = in[i * CHANNELS + c] * (1.0 - t) + in[j * CHANNELS + c] * t;
            out[f * CHANNELS + c] = static_cast<Sint16>(std::lround(v));
        }
    }
    copy->chunk_ = Mix_QuickLoad_RAW(copy->samples_.data(), static_cast<Uint32>(copy->samples_.size()));
    return copy->chunk_ != nullptr ? copy : nullptr;
}

// ---- Music ----------------------------------------------------------------------------------------------

std::shared_ptr<Music> Music::load(const std::filesystem::path& path) {
    std::shared_ptr<Music> music(new Music());
    if (!read_file(path, music->bytes_, MAX_MUSIC_FILE_BYTES)) {
        log_warning("music file missing: " + path.string());
        return nullptr;
    }
    music->path_ = path;
    return music;
}

Music::~Music() {
    if (music_ != nullptr) {
        Mix_FreeMusic(music_); // a player holds its stream, so this one is no longer playing
    }
}

// Decoding waits until the first play and the stream is then kept. A failed decode is remembered,
// so it is logged once and not tried again; a missing device is not remembered, so a later call
// can still succeed.
_Mix_Music* Music::decoded() {
    if (music_ != nullptr || failed_) {
        return music_;
    }
    device_ = AudioDevice::current();
    if (!device_) {
        return nullptr;
    }
    // SDL_mixer reads from the bytes while it plays; they live as long as this stream.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    music_ = rw != nullptr ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (music_ == nullptr) {
        failed_ = true;
        // A stream that cannot play has no need to keep the device open.
        device_.reset();
        log_warning("music file not decoded: " + path_.string() + ": " + Mix_GetError());
    }
    return music_;
}

// ---- AudioPlayer ----------------------------------------------------------------------------------------

AudioPlayer::AudioPlayer() : Node(std::string(CLASS_NAME)) {
    // Playback goes on through a paused tree, so the end of a sound is noticed there too.
    set_process_mode(ProcessMode::Always);
}

AudioPlayer::AudioPlayer(std::shared_ptr<Sound> sound) : AudioPlayer() {
    sound_ = std::move(sound);
}

AudioPlayer::AudioPlayer(std::shared_ptr<Music> music) : AudioPlayer() {
    music_ = std::move(music);
}

// Halts playback while sound_, pitched_ and music_ still hold what is being played.
AudioPlayer::~AudioPlayer() {
    stop();
}

// Stops before the old sound is let go, and drops the pitched copy because it was made from that
// sound.
void AudioPlayer::set_sound(std::shared_ptr<Sound> sound) {
    stop();
    music_.reset();
    sound_ = std::move(sound);
    pitched_.reset();
}

void AudioPlayer::set_music(std::shared_ptr<Music> music) {
    stop();
    sound_.reset();
    pitched_.reset();
    music_ = std::move(music);
}

// Always restarts from the beginning. The helpers set active_ only once playback has really begun,
// and only then is per-frame processing turned on to follow the volume and notice the end.
void AudioPlayer::play() {
    stop();
    if (!AudioDevice::is_open()) {
        return;
    }
    if (sound_) {
        play_sound();
    } else if (music_) {
        play_music();
    }
    if (active_) {
        set_process(true);
    }
}

void AudioPlayer::play_sound() {
    std::shared_ptr<Sound> chosen = sound_;
    // A pitch of practically 1 plays the original. Any other pitch uses a copy that is kept
    // between plays and rebuilt when the pitch changes or no copy exists.
    if (std::abs(pitch - 1.0) > 1e-6) {
        if (!pitched_ || pitched_for_ != pitch) {
            pitched_ = sound_->resampled(pitch);
            pitched_for_ = pitch;
        }
        chosen = pitched_;
    }
    if (!chosen) {
        return;
    }
    const int channel = claim_channel();
    if (channel < 0) {
        return;
    }
    const double heard = heard_volume_db();
    const double pan = heard_pan();
    // Volume and panning are set before the start, so the first samples are already heard at the
    // right level and side.
    Mix_Volume(channel, mixer_volume(heard));
    const auto [left, right] = panning(pan);
    Mix_SetPanning(channel, left, right);
    // For channels the last argument counts extra repeats, so 0 plays once and -1 loops without
    // end.
    if (Mix_PlayChannel(channel, chosen->chunk(), loop ? -1 : 0) < 0) {
        free_channel(channel);
        return;
    }
    channel_ = channel;
    applied_volume_db_ = heard;
    applied_pan_ = pan_key(pan);
    active_ = true;
}

void AudioPlayer::play_music() {
    Mix_Music* stream = music_->decoded();
    if (stream == nullptr) {
        return;
    }
    Mix_VolumeMusic(mixer_volume(volume_db));
    // Unlike for channels, this argument is the number of plays, so 1 plays once.
    if (Mix_PlayMusic(stream, loop ? -1 : 1) != 0) {
        return;
    }
    // A fresh token for each start makes the previous owner's token stale, which is how that
    // player learns that it lost the slot.
    music_token_ = ++last_music_token;
    music_owner = music_token_;
    applied_volume_db_ = volume_db;
    active_ = true;
}

// Paused playback counts as playing, because SDL_mixer reports a paused channel or stream as still
// playing.
bool AudioPlayer::playing() const {
    if (!active_) {
        return false;
    }
    if (channel_ >= 0) {
        return Mix_Playing(channel_) != 0;
    }
    return music_owner == music_token_ && Mix_PlayingMusic() != 0;
}

// Resets the state shared by stop and the natural end, without halting anything. Callers must
// compare music_token_ with music_owner beforehand, since the token becomes 0 here.
void AudioPlayer::release() {
    if (channel_ >= 0) {
        Mix_SetPanning(channel_, 255, 255); // centred again: the channel's next sound may not be positional
    }
    free_channel(channel_);
    channel_ = -1;
    music_token_ = 0;
    active_ = false;
    paused_ = false;
}

void AudioPlayer::pause() {
    if (!active_ || paused_) {
        return;
    }
    if (channel_ >= 0) {
        Mix_Pause(channel_);
    } else if (music_owner == music_token_) {
        // Reached only by the slot's owner; otherwise another player's music would be paused.
        Mix_PauseMusic();
    }
    paused_ = true;
}

void AudioPlayer::resume() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    if (channel_ >= 0) {
        Mix_Resume(channel_);
    } else if (music_owner == music_token_) {
        Mix_ResumeMusic();
    }
}

// Halts only what this player still owns and never emits finished. Processing is left on; the next
// _process call turns it off.
void AudioPlayer::stop() {
    if (!active_) {
        return;
    }
    if (channel_ >= 0) {
        Mix_HaltChannel(channel_);
    } else if (music_owner == music_token_) {
        Mix_HaltMusic();
        music_owner = 0;
    }
    release();
}

// Sends the mixer only what changed since the last call. Panning is compared in hundredths and
// volume exactly, so a moving source or camera is followed each frame while a still one costs no
// mixer calls.
void AudioPlayer::apply_volume() {
    const double heard = channel_ >= 0 ? heard_volume_db() : volume_db;
    if (channel_ >= 0) {
        const double pan = heard_pan();
        if (pan_key(pan) != applied_pan_) {
            applied_pan_ = pan_key(pan);
            const auto [left, right] = panning(pan);
            Mix_SetPanning(channel_, left, right);
        }
    }
    if (applied_volume_db_ == heard) {
        return;
    }
    applied_volume_db_ = heard;
    if (channel_ >= 0) {
        Mix_Volume(channel_, mixer_volume(heard));
    } else if (music_owner == music_token_) {
        Mix_VolumeMusic(mixer_volume(heard));
    }
}

// Inverse distance law: with a unit size of 1, distance 2 gives about -6 dB and distance 10 gives
// -20 dB, with a floor of -80. The maximum distance is tested first, so it silences even a source
// within the unit size.
double AudioPlayer::distance_attenuation_db(double distance, double unit_size, double max_distance) {
    if (max_distance > 0.0 && distance > max_distance) {
        return SILENT_DB;
    }
    // Guards the division against a zero or negative unit size.
    const double unit = std::max(unit_size, 1e-3);
    if (distance <= unit) {
        return 0.0;
    }
    return std::max(SILENT_DB, -20.0 * std::log10(distance / unit));
}

glm::vec3 AudioPlayer::source_position() const {
    for (const Node* n = get_parent(); n != nullptr; n = n->get_parent()) {
        if (const auto* n3 = dynamic_cast<const Node3D*>(n)) {
            return n3->global_position();
        }
    }
    return position;
}

namespace {

// The tree's current camera, the one the sound is heard from; null without one.
const Camera3D* listener_of(const Node& player) {
    // A player outside a tree, a tree without a RenderScene and a scene without a camera all give
    // null, and the sound is then heard at plain volume and centred.
    const SceneTree* tree = player.get_tree();
    const RenderScene* scene = tree != nullptr ? tree->find<RenderScene>() : nullptr;
    return scene != nullptr ? scene->current_camera() : nullptr;
}

} // namespace

double AudioPlayer::heard_volume_db() const {
    const Camera3D* listener = positional && !music_ ? listener_of(*this) : nullptr;
    if (listener == nullptr) {
        return volume_db;
    }
    const double distance = glm::distance(listener->global_position(), source_position());
    const double attenuation = distance_attenuation_db(distance, unit_size, max_distance);
    // Silence from distance is returned as it is, so a positive volume_db cannot lift it: +10 dB
    // beyond the maximum distance is still -80.
    return attenuation <= SILENT_DB ? SILENT_DB : std::max(SILENT_DB, volume_db + attenuation);
}

double AudioPlayer::heard_pan() const {
    const Camera3D* listener = positional && !music_ ? listener_of(*this) : nullptr;
    if (listener == nullptr) {
        return 0.0;
    }
    const Transform3D& t = listener->global_transform();
    const glm::vec3 to = source_position() - t.origin;
    const float length = glm::length(to);
    // A source practically at the camera has no direction, and dividing by its length would be
    // meaningless.
    if (length < 1e-4f) {
        return 0.0;
    }
    // The camera's x axis, normalized because the basis may carry scale. A source 45 degrees to
    // the right gives about 0.71; one straight behind gives 0, as one straight ahead does.
    const glm::vec3 right = glm::normalize(t.basis[0]);
    return std::clamp(static_cast<double>(glm::dot(to / length, right)), -1.0, 1.0);
}

void AudioPlayer::_process(double) {
    if (!active_) {
        set_process(false);
        return;
    }
    if (playing()) {
        apply_volume();
        return;
    }
    // Another player taking the music slot is not an end of this stream.
    const bool ended = channel_ >= 0 || music_owner == music_token_;
    // Gives the slot back only if it is still this player's, so a newer owner's token is not
    // wiped.
    if (music_owner == music_token_) {
        music_owner = 0;
    }
    // The state is cleared and processing turned off before finished is emitted, so a handler may
    // call play() at once without its new playback being undone here.
    release();
    set_process(false);
    if (ended) {
        finished.emit();
    }
}

// Leaving the tree cuts the sound off without emitting finished.
void AudioPlayer::_exit_tree() {
    stop();
}

} // namespace engine
