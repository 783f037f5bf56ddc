// A silent Ogg Theora video read frame by frame into RGBA images (the title backdrop's looping video). The
// whole file is read at open, within a size cap; a damaged stream ends early rather than failing later.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/image/texture.h"

namespace engine {

class TheoraStream {
public:
    // Files larger than this are refused.
    static constexpr size_t MAX_FILE_BYTES = size_t{64} << 20;
    // Pictures wider or higher than this are refused.
    static constexpr int MAX_SIDE = 4096;

    // Null, with the reason in error, when the file is unreadable or holds no Theora stream.
    static std::unique_ptr<TheoraStream> open(const std::filesystem::path& path, std::string* error = nullptr);
    // The same from bytes already in memory.
    static std::unique_ptr<TheoraStream> from_bytes(std::string bytes, std::string* error = nullptr);
    ~TheoraStream();
    TheoraStream(const TheoraStream&) = delete;
    TheoraStream& operator=(const TheoraStream&) = delete;

    int width() const;
    int height() const;
    // Frames per second; 0 when the stream names none.
    double frame_rate() const;
    // Decodes the next frame into `out` (rows from the top); false at the end of the stream.
    bool next_frame(Image& out);
    // Back to the first frame.
    void rewind();

private:
    struct State;
    explicit TheoraStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace engine
