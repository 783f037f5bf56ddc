// Ogg Theora decoding: the title's looping video frame by frame, rewinding to its first frame, and files that
// are missing, damaged or no video at all.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/video/theora_stream.h"

namespace {

using engine::TheoraStream;

// Loads the menu video's raw bytes so that tests can cut or scramble them in memory and hand them
// to the decoder. A failed read is recorded as a test failure, but the caller still gets a string
// and carries on. The tests cover three outcomes: a whole file decodes to its end, a file with
// unusable headers opens no stream, and one damaged after its headers opens and yields fewer or
// equal frames.
std::string menu_video_bytes() {
    std::string bytes;
    EXPECT_TRUE(engine::read_file(engine::asset_path("assets/video/menu_v29.ogv"), bytes));
    return bytes;
}

TEST(TheoraStream, TheMenuVideoDecodesEveryFrameAndRewindsToTheFirst) {
    std::string error;
    auto video = TheoraStream::open(engine::asset_path("assets/video/menu_v29.ogv"), &error);
    ASSERT_NE(video, nullptr) << error;
    EXPECT_EQ(video->width(), 480);
    EXPECT_EQ(video->height(), 272);
    EXPECT_DOUBLE_EQ(video->frame_rate(), 24.0);
    engine::Image first;
    ASSERT_TRUE(video->next_frame(first));
    ASSERT_EQ(first.width, 480);
    ASSERT_EQ(first.height, 272);
    // Four bytes a pixel, with no padding at the row ends.
    ASSERT_EQ(first.pixels.size(), 480u * 272u * 4u);
    // A night-blue picture: blue above red everywhere, opaque.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{240, 136}, std::pair{470, 260}}) {
        const engine::Color c = first.pixel(x, y);
        EXPECT_GT(c.b, c.r) << x << "," << y;
        EXPECT_EQ(c.a, 1.0f);
    }
    // Starts at one because the first frame has already been read above.
    int frames = 1;
    engine::Image frame;
    while (video->next_frame(frame)) {
        ++frames;
        // Stops the test if the stream never reports its end.
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 144);
    EXPECT_NE(frame.pixels, first.pixels) << "the picture moves";
    video->rewind();
    ASSERT_TRUE(video->next_frame(frame));
    // Rewinding must restore the decoder fully: the first frame comes back byte for byte.
    EXPECT_EQ(frame.pixels, first.pixels);
}

TEST(TheoraStream, MissingDamagedOrForeignFilesOpenNoVideo) {
    const std::string video = menu_video_bytes();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case fails before a full set of headers is read; the last has the marker that starts an
    // Ogg page, followed only by zeros.
    const Case cases[] = {
        {"empty", ""},
        {"not ogg", std::string(5000, 'x')},
        {"cut inside the headers", video.substr(0, 200)},
        {"an ogg page of garbage", "OggS" + std::string(300, '\0')},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(TheoraStream::from_bytes(c.bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_EQ(TheoraStream::open("/nonexistent/menu.ogv", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(TheoraStream, ACutOrScrambledVideoEndsEarlyWithoutFailing) {
    const std::string video = menu_video_bytes();
    std::string scrambled = video;
    // The first third, which holds the headers, is left alone so the stream still opens; after it
    // every 97th byte is changed.
    for (size_t i = video.size() / 3; i < video.size(); i += 97) {
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    }
    for (const std::string& bytes : {video.substr(0, video.size() / 2), scrambled}) {
        auto stream = TheoraStream::from_bytes(bytes);
        ASSERT_NE(stream, nullptr);
        engine::Image frame;
        int frames = 0;
        while (stream->next_frame(frame) && frames < 1000) {
            ++frames;
            EXPECT_EQ(frame.pixels.size(), 480u * 272u * 4u);
        }
        // Damage may cost frames, but some must come out, and never more than the whole video's
        // 144.
        EXPECT_GT(frames, 0);
        EXPECT_LE(frames, 144);
    }
}

} // namespace
