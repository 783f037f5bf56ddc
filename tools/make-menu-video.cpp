// Writes the title backdrop's looping video, assets/video/menu_v29.ogv: slow drifting bands of colour over a
// dark night blue, every motion a whole number of turns per clip so the last frame runs on into the first.
// Built with the game (target make_menu_video); run from the checkout:
//   build/dev/make_menu_video assets/video/menu_v29.ogv
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

namespace {

// Computes each frame from a formula, converts it to one full-size brightness plane and two
// half-size colour planes, and passes these to the Theora encoder. The encoder's packets go
// through a single Ogg stream, which gathers them into pages for the output file. The order is
// fixed: all header packets are written before the first frame, and the last frame is marked as
// the end of the stream.
constexpr int WIDTH = 480;
constexpr int HEIGHT = 272; // frames are whole 16-pixel blocks
constexpr int FPS = 24;
// Six seconds, 144 frames; the player and decoder tests expect this count.
constexpr int FRAMES = FPS * 6;
constexpr int QUALITY = 36;
constexpr double TAU = 6.283185307179586;

struct Rgb {
    double r, g, b;
};

// The picture at phase t (0..1 over the clip).
Rgb colour_at(double x, double y, double t) {
    // The angle enters the sines and cosines only in whole multiples, so t = 1 would give the same
    // picture as t = 0. A fractional multiple would make the loop jump.
    const double a = TAU * t;
    const double wave = std::sin(x * 5.0 + y * 2.0 + a) + std::sin(x * 3.1 - y * 4.0 - 2.0 * a) +
                        std::sin(std::hypot(x - 0.5 - 0.2 * std::cos(a), y - 0.45 - 0.15 * std::sin(a)) * 11.0 - a);
    // Three sines sum to between -3 and 3, so glow stays between 0 and 1.
    const double glow = 0.5 + wave / 6.0;
    // A soft band, 1 at y = 0.62 and down to about 0.37 a quarter of the height away.
    const double horizon = std::exp(-std::pow((y - 0.62) * 4.0, 2.0));
    // The largest sums are 0.47, 0.41 and 0.52, so no channel overflows. Blue stays above red for
    // any glow and horizon, which the decoder test checks.
    return {0.05 + 0.20 * glow * glow + 0.22 * horizon * glow, 0.09 + 0.22 * glow + 0.10 * horizon,
            0.16 + 0.30 * glow + 0.06 * horizon};
}

uint8_t byte(double v) {
    // Clamped before the cast, since 256 would otherwise wrap to 0.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void fill_frame(std::vector<uint8_t>& luma, std::vector<uint8_t>& cb, std::vector<uint8_t>& cr, int frame) {
    // Runs from 0 to 143/144 and never reaches 1, which would show the first picture twice in a
    // row.
    const double t = static_cast<double>(frame) / FRAMES;
    for (int py = 0; py < HEIGHT; ++py) {
        for (int px = 0; px < WIDTH; ++px) {
            const Rgb c = colour_at(static_cast<double>(px) / WIDTH, static_cast<double>(py) / HEIGHT, t);
            const double r = c.r * 255.0, g = c.g * 255.0, b = c.b * 255.0;
            // Brightness uses the video range: black gives 16 and white about 235.
            luma[static_cast<size_t>(py * WIDTH + px)] = byte(16.0 + 0.257 * r + 0.504 * g + 0.098 * b);
            // Each 2 by 2 block takes its colour from its top left pixel; pixel (2, 2) lands at 1
            // * 240 + 1 = 241.
            if (px % 2 == 0 && py % 2 == 0) {
                const size_t at = static_cast<size_t>((py / 2) * (WIDTH / 2) + px / 2);
                cb[at] = byte(128.0 - 0.148 * r - 0.291 * g + 0.439 * b);
                cr[at] = byte(128.0 + 0.439 * r - 0.368 * g - 0.071 * b);
            }
        }
    }
}

// With flush set, partly filled pages are forced out; without it, a page comes only once enough
// data has gathered. The page points into the stream's own memory, so it is written before the
// next call.
void write_pages(ogg_stream_state& stream, FILE* out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) != 0 : ogg_stream_pageout(&stream, &page) != 0) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.ogv>\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    th_info info;
    th_info_init(&info);
    info.frame_width = WIDTH;
    info.frame_height = HEIGHT;
    info.pic_width = WIDTH;
    info.pic_height = HEIGHT;
    info.fps_numerator = FPS;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_ITU_REC_470BG;
    info.pixel_fmt = TH_PF_420;
    info.quality = QUALITY;
    // The low 6 bits of a frame's position count the frames since its keyframe, so at most 63 can
    // follow one.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    // The encoder keeps its own copy of the settings, so they can be released even if it was
    // refused.
    th_info_clear(&info);
    if (encoder == nullptr) {
        std::fprintf(stderr, "the encoder refused the settings\n");
        return 1;
    }
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7a29);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header alone on the first page, the others after it, as players expect.
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            write_pages(stream, out, true);
            first = false;
        }
    }
    // Ends the header pages here, so the first frame starts on a fresh page.
    write_pages(stream, out, true);
    std::vector<uint8_t> luma(WIDTH * HEIGHT), cb(WIDTH * HEIGHT / 4), cr(WIDTH * HEIGHT / 4);
    for (int frame = 0; frame < FRAMES; ++frame) {
        fill_frame(luma, cb, cr, frame);
        th_ycbcr_buffer planes{{WIDTH, HEIGHT, WIDTH, luma.data()},
                               {WIDTH / 2, HEIGHT / 2, WIDTH / 2, cb.data()},
                               {WIDTH / 2, HEIGHT / 2, WIDTH / 2, cr.data()}};
        if (th_encode_ycbcr_in(encoder, planes) != 0) {
            std::fprintf(stderr, "frame %d was refused\n", frame);
            return 1;
        }
        // The flag is 1 only for frame 143, so its packet closes the stream.
        while (th_encode_packetout(encoder, frame == FRAMES - 1 ? 1 : 0, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            write_pages(stream, out, false);
        }
    }
    // Writes the packets still waiting for a full page; without this the end of the clip would be
    // lost.
    write_pages(stream, out, true);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    ogg_stream_clear(&stream);
    std::fclose(out);
    return 0;
}
