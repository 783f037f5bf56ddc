// Video players.
#include "engine/ui/video_player.h"

namespace engine {

namespace {

constexpr double DEFAULT_RATE = 24.0;
// After a long stall the video skips ahead rather than decoding every frame it missed.
constexpr int MOST_FRAMES_PER_STEP = 3;

} // namespace

VideoPlayer::VideoPlayer(std::string name) : TextureRect(std::move(name)) {}

VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::open(const std::filesystem::path& path, std::string* error) {
    stream_ = TheoraStream::open(path, error);
    frames_shown_ = 0;
    clock_ = 0.0;
    set_texture(nullptr);
    return stream_ != nullptr && show_next();
}

void VideoPlayer::play() {
    if (stream_ != nullptr) {
        playing_ = true;
        set_process(true);
    }
}

void VideoPlayer::stop() {
    playing_ = false;
    set_process(false);
}

bool VideoPlayer::show_next() {
    if (!stream_->next_frame(frame_)) {
        if (!loop) {
            return false;
        }
        // One retry is enough: if the first read after a rewind fails as well, the stream holds no
        // frame that decodes, and returning false keeps a looping video from spinning here.
        stream_->rewind();
        if (!stream_->next_frame(frame_)) {
            return false;
        }
    }
    set_texture(Texture2D::from_image(frame_, false));
    ++frames_shown_;
    return true;
}

void VideoPlayer::_process(double delta) {
    if (!playing_ || paused_ || stream_ == nullptr || !is_visible_in_tree()) {
        return;
    }
    // A rate of 0 means the stream names none, and the fallback keeps the division below finite.
    const double rate = stream_->frame_rate() > 0.0 ? stream_->frame_rate() : DEFAULT_RATE;
    const double interval = 1.0 / rate;
    clock_ += delta;
    int decoded = 0;
    while (clock_ >= interval) {
        clock_ -= interval;
        // With 24 frames per second and a delta of 0.5 s, three frames are shown, then the fourth
        // pass zeroes the clock. The remaining backlog is dropped instead of being carried into
        // later calls.
        if (++decoded > MOST_FRAMES_PER_STEP) {
            clock_ = 0.0;
            break;
        }
        if (!show_next()) {
            stop();
            return;
        }
    }
}

} // namespace engine
