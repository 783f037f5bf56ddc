// Ogg Theora decoding with libtheora and libogg.
#include "engine/video/theora_stream.h"

#include <algorithm>
#include <cstring>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "engine/core/files.h"

namespace engine {

namespace {

constexpr size_t CHUNK = 4096;
constexpr int HEADER_PACKETS = 3;

uint8_t clamp_byte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

// Holds the whole file and the libogg and libtheora objects that read it. Data goes from bytes
// through sync (pages) and stream (packets) to the decoder. The info and setup outlive header
// reading because restart() builds a new decoder from them.
struct TheoraStream::State {
    std::string bytes;
    size_t read = 0;
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool stream_open = false;
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;

    State() {
        ogg_sync_init(&sync);
        th_info_init(&info);
        th_comment_init(&comment);
    }
    // Also runs after read_headers() fails, when there may be no decoder and no stream. The stream
    // is cleared only if take() initialised it.
    ~State() {
        if (decoder != nullptr) {
            th_decode_free(decoder);
        }
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        if (stream_open) {
            ogg_stream_clear(&stream);
        }
        ogg_sync_clear(&sync);
    }

    // The next page of the file; false once the bytes run out.
    bool next_page(ogg_page& page) {
        while (ogg_sync_pageout(&sync, &page) != 1) {
            if (read >= bytes.size()) {
                return false;
            }
            // The last chunk is cut to what is left: 10,000 bytes go in as 4096, 4096 and 1808.
            const size_t n = std::min(CHUNK, bytes.size() - read);
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
            if (buffer == nullptr) {
                return false;
            }
            std::memcpy(buffer, bytes.data() + read, n);
            ogg_sync_wrote(&sync, static_cast<long>(n));
            read += n;
        }
        return true;
    }

    // Feeds the page to the video stream when it belongs to it (the first stream to start one takes it).
    void take(ogg_page& page) {
        if (!stream_open) {
            if (ogg_page_bos(&page) == 0) {
                return;
            }
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            stream_open = true;
        }
        // Pages of other streams in the file, such as a sound track, carry another serial number
        // and are dropped here.
        if (ogg_page_serialno(&page) == stream.serialno) {
            ogg_stream_pagein(&stream, &page);
        }
    }

    // Reads the three header packets of the first Theora stream; "" on success.
    std::string read_headers() {
        int headers = 0;
        ogg_page page;
        ogg_packet packet;
        while (headers < HEADER_PACKETS) {
            // One page can hold several packets, so they are drained before another page is read.
            // Stopping at three leaves a following video packet queued for next_frame().
            while (stream_open && headers < HEADER_PACKETS && ogg_stream_packetout(&stream, &packet) > 0) {
                // Zero means that a video packet came where a header was due, and a negative value
                // is an error; both refuse the file.
                if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0) {
                    return "not a Theora stream";
                }
                ++headers;
            }
            if (headers == HEADER_PACKETS) {
                break;
            }
            if (!next_page(page)) {
                return "the headers are incomplete";
            }
            take(page);
        }
        // Checked before the decoder is allocated. The limit also keeps the casts to int in
        // convert() in range and the RGBA buffer at no more than 4096 * 4096 * 4 = 67,108,864
        // bytes.
        if (info.pic_width == 0 || info.pic_height == 0 || info.pic_width > MAX_SIDE || info.pic_height > MAX_SIDE) {
            return "unsupported picture size";
        }
        decoder = th_decode_alloc(&info, setup);
        return decoder != nullptr ? "" : "the decoder refused the headers";
    }

    void restart() {
        // Pages and packets still buffered from the old position must go before reading starts
        // again at byte 0. The stream keeps its serial number and stays open, so take() accepts
        // the same pages again.
        ogg_sync_reset(&sync);
        if (stream_open) {
            ogg_stream_reset(&stream);
        }
        read = 0;
        // The decoder carries reference frames from one packet to the next, so it is replaced
        // rather than reused. The headers need no second parse, as info and setup are kept.
        th_decode_free(decoder);
        decoder = th_decode_alloc(&info, setup);
    }

    void convert(Image& out) const {
        th_ycbcr_buffer planes;
        th_decode_ycbcr_out(decoder, planes);
        const int w = static_cast<int>(info.pic_width);
        const int h = static_cast<int>(info.pic_height);
        const int x0 = static_cast<int>(info.pic_x);
        const int y0 = static_cast<int>(info.pic_y);
        // Chroma is halved across in 4:2:0 and 4:2:2, but halved down only in 4:2:0. The picture
        // offset is added before the shift: with x0 = 8 and x = 5 in 4:2:0, luma column 13 uses
        // chroma column 6.
        const int shift_x = info.pixel_fmt == TH_PF_444 ? 0 : 1;
        const int shift_y = info.pixel_fmt == TH_PF_420 ? 1 : 0;
        out.width = w;
        out.height = h;
        out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            const unsigned char* luma = planes[0].data + static_cast<ptrdiff_t>(y + y0) * planes[0].stride + x0;
            const int cy = (y + y0) >> shift_y;
            const unsigned char* cb = planes[1].data + static_cast<ptrdiff_t>(cy) * planes[1].stride;
            const unsigned char* cr = planes[2].data + static_cast<ptrdiff_t>(cy) * planes[2].stride;
            uint8_t* row = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
            for (int x = 0; x < w; ++x) {
                const int cx = (x + x0) >> shift_x;
                // Studio-range BT.601 in 16.16 fixed point.
                const int c = 76309 * (luma[x] - 16);
                // Chroma is centred on 128, so grey gives d = e = 0. Luma 235 then yields (76309 *
                // 219 + 32768) >> 16 = 255 and luma 16 yields 0. The 32768 rounds to nearest, and
                // values outside the range, such as 278 from luma 255, are clamped.
                const int d = cb[cx] - 128;
                const int e = cr[cx] - 128;
                row[x * 4 + 0] = clamp_byte((c + 104597 * e + 32768) >> 16);
                row[x * 4 + 1] = clamp_byte((c - 25675 * d - 53279 * e + 32768) >> 16);
                row[x * 4 + 2] = clamp_byte((c + 132201 * d + 32768) >> 16);
                row[x * 4 + 3] = 255;
            }
        }
    }
};

TheoraStream::TheoraStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
TheoraStream::~TheoraStream() = default;

std::unique_ptr<TheoraStream> TheoraStream::open(const std::filesystem::path& path, std::string* error) {
    std::string bytes;
    if (!read_file(path, bytes, MAX_FILE_BYTES)) {
        if (error != nullptr) {
            *error = "cannot read " + path.string();
        }
        return nullptr;
    }
    return from_bytes(std::move(bytes), error);
}

std::unique_ptr<TheoraStream> TheoraStream::from_bytes(std::string bytes, std::string* error) {
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    if (const std::string problem = state->read_headers(); !problem.empty()) {
        if (error != nullptr) {
            *error = problem;
        }
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<TheoraStream>(new TheoraStream(std::move(state)));
}

int TheoraStream::width() const {
    return static_cast<int>(state_->info.pic_width);
}

int TheoraStream::height() const {
    return static_cast<int>(state_->info.pic_height);
}

double TheoraStream::frame_rate() const {
    const th_info& info = state_->info;
    return info.fps_denominator != 0 ? static_cast<double>(info.fps_numerator) / info.fps_denominator : 0.0;
}

bool TheoraStream::next_frame(Image& out) {
    State& s = *state_;
    ogg_packet packet;
    ogg_page page;
    while (true) {
        // Packets already queued are used up before another page is read. A negative result marks
        // a gap in the data, and the loop goes on with the packet after it.
        const int got = ogg_stream_packetout(&s.stream, &packet);
        if (got > 0) {
            // Header packets come round again after a rewind.
            if (packet.bytes > 0 && (packet.packet[0] & 0x80) != 0) {
                continue;
            }
            ogg_int64_t granule = 0;
            const int decoded = th_decode_packetin(s.decoder, &packet, &granule);
            // A duplicate frame is converted again and counts as a frame, so the caller's timing
            // holds. A packet that fails to decode is skipped and the next one is tried.
            if (decoded == 0 || decoded == TH_DUPFRAME) {
                s.convert(out);
                return true;
            }
            continue;
        }
        if (got < 0) {
            continue;
        }
        if (!s.next_page(page)) {
            return false;
        }
        s.take(page);
    }
}

void TheoraStream::rewind() {
    state_->restart();
}

} // namespace engine
