// A control that plays a silent Ogg Theora video as its picture, looping if asked. It advances only while it
// plays, is not paused and is visible in the tree, so a hidden backdrop costs no decoding.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/ui/texture_rect.h"
#include "engine/video/theora_stream.h"

namespace engine {

class VideoPlayer : public TextureRect {
public:
    explicit VideoPlayer(std::string name = "");
    ~VideoPlayer() override;
    CONTROL_CLASS(VideoPlayer)
    std::string_view theme_base_type() const override { return "TextureRect"; }

    bool loop = false;
    // The video has no sound track of its own; the level is kept for callers that set one.
    float volume_db = 0.0f;

    // Opens the stream and shows its first frame; false (nothing shown, with the reason) when it cannot.
    bool open(const std::filesystem::path& path, std::string* error = nullptr);
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    void set_paused(bool on) { paused_ = on; }
    bool is_paused() const { return paused_; }
    // Frames shown since the stream was opened (the first included).
    uint64_t frames_shown() const { return frames_shown_; }

protected:
    void _process(double delta) override;

private:
    bool show_next();
    std::unique_ptr<TheoraStream> stream_;
    Image frame_;
    bool playing_ = false;
    bool paused_ = false;
    double clock_ = 0.0;
    uint64_t frames_shown_ = 0;
};

} // namespace engine
