// Image loading (stb for raster files, svg.cpp for vector ones), saving through stb, and the mipmap chain.
#include "engine/image/texture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/image/svg.h"

namespace engine {

namespace {
// Makes RGBA8 images from files or colours and builds textures as chains of halved levels.
// Image::load sends ".svg" paths to load_svg and the rest to stb, and both give four bytes per
// pixel. Texture2D::make and replace then apply Image::half until a level is 1 x 1. The sRGB flag
// set by from_image or from_data stays with the texture, so replace averages the way the first
// chain did. This counter hands each texture its id, starting at 1, and is atomic so that threads
// cannot draw the same one.
std::atomic<uint64_t> next_texture_id{1};

// Out-of-range values are clamped, then rounded to nearest: 0.5 gives 127.5, stored as 128.
uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Each byte value of an sRGB channel in linear light, rising with the byte.
const std::array<float, 256>& linear_of_byte() {
    // Built once, on first use; later calls return the same table.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            t[i] = Color(static_cast<float>(i) / 255.0f, 0.0f, 0.0f).linear().r;
        }
        return t;
    }();
    return table;
}

// The sRGB byte nearest to a linear value.
uint8_t byte_of_linear(float v) {
    const auto& table = linear_of_byte();
    // The binary search relies on the table rising; it finds the first entry not below v.
    const auto above = std::lower_bound(table.begin(), table.end(), v);
    // Also keeps above - 1 below from stepping in front of the table.
    if (above == table.begin()) {
        return 0;
    }
    if (above == table.end()) {
        return 255;
    }
    const auto index = above - table.begin();
    // Picks the closer of the two neighbours, the upper one on a tie. A value equal to an entry
    // returns that entry's own byte.
    return static_cast<uint8_t>(v - *(above - 1) < *above - v ? index - 1 : index);
}
} // namespace

Image Image::filled(int width, int height, const Color& color) {
    Image image;
    // Negative sides become 0, which makes an empty image.
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = to_byte(color.r);
        image.pixels[i + 1] = to_byte(color.g);
        image.pixels[i + 2] = to_byte(color.b);
        image.pixels[i + 3] = to_byte(color.a);
    }
    return image;
}

Image Image::load(const std::filesystem::path& path, std::string* error) {
    return load(path, 0, 0, error);
}

Image Image::load(const std::filesystem::path& path, int width, int height, std::string* error) {
    // The extension alone chooses the decoder; the file's content is not looked at.
    if (is_svg_path(path)) {
        return load_svg(path, width, height, error);
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 makes stb expand any file to RGBA, so the buffer holds w * h * 4 bytes whatever
    // count lands in channels.
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        if (error != nullptr) {
            *error = "cannot read image " + path.string() + ": " + stbi_failure_reason();
        }
        return {};
    }
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The pixels were copied into the vector, and stb's buffer is ours to release.
    stbi_image_free(data);
    return image;
}

std::string Image::save_png(const std::filesystem::path& path) const {
    if (empty()) {
        return "empty image";
    }
    std::error_code ec;
    // The result in ec is not read: a folder that could not be made shows up as a failed write
    // below.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4) == 0) {
        return "cannot write " + path.string();
    }
    return "";
}

Color Image::pixel(int x, int y) const {
    // Reading outside the image gives transparent black, so callers may sample past the edges.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Color(0, 0, 0, 0);
    }
    // Four bytes per pixel, rows packed: in an image 10 wide, (3, 2) starts at (2 * 10 + 3) * 4 =
    // 92.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
}

void Image::set_pixel(int x, int y, const Color& c) {
    // Writes outside the image are dropped.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    pixels[i] = to_byte(c.r);
    pixels[i + 1] = to_byte(c.g);
    pixels[i + 2] = to_byte(c.b);
    pixels[i + 3] = to_byte(c.a);
}

// Needs a non-empty image, as the clamps to width - 1 and height - 1 assume one; make and replace
// both check that first.
Image Image::half(bool srgb) const {
    Image out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The block of the source this pixel covers (1 or 2 wide in each direction).
            const int x0 = std::min(x * 2, width - 1);
            const int y0 = std::min(y * 2, height - 1);
            // With a source 1 pixel wide, x1 equals x0 and the column counts twice, which leaves
            // the mean right.
            const int x1 = std::min(x0 + 1, width - 1);
            const int y1 = std::min(y0 + 1, height - 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return pixels[(static_cast<size_t>(py) * width + px) * 4 + c]; };
                uint8_t& mean = out.pixels[(static_cast<size_t>(y) * out.width + x) * 4 + c];
                // Alpha is not sRGB encoded, so it takes the plain average even in a colour image.
                // For colour, two black and two white pixels mean 0.5 in linear light, about byte
                // 188 on the standard sRGB curve, not 128.
                if (srgb && c < 3) {
                    const auto& linear = linear_of_byte();
                    mean = byte_of_linear(
                        (linear[at(x0, y0)] + linear[at(x1, y0)] + linear[at(x0, y1)] + linear[at(x1, y1)]) / 4.0f);
                } else {
                    // Adding 2 rounds to nearest: 0, 0, 1, 1 gives 4 / 4 = 1.
                    mean = static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
            }
        }
    }
    return out;
}

Texture2D::Texture2D() : id_(next_texture_id.fetch_add(1)) {}

std::shared_ptr<Texture2D> Texture2D::from_image(Image image, bool mipmaps) {
    return make(std::move(image), mipmaps, true);
}

std::shared_ptr<Texture2D> Texture2D::from_data(Image image, bool mipmaps) {
    return make(std::move(image), mipmaps, false);
}

void Texture2D::replace(Image image) {
    if (image.empty()) {
        return;
    }
    // Read before the levels are cleared, as the old chain is the only record of whether mipmaps
    // were wanted.
    const bool mipmaps = levels_.size() > 1;
    levels_.clear();
    levels_.push_back(std::move(image));
    // An 8 x 2 image gives 4 x 1, 2 x 1 and 1 x 1 below it: the shorter side waits at 1.
    while (mipmaps && (levels_.back().width > 1 || levels_.back().height > 1)) {
        Image next = levels_.back().half(srgb_);
        levels_.push_back(std::move(next));
    }
    // The id stays the same; this number alone tells that the pixels changed.
    ++revision_;
}

std::shared_ptr<Texture2D> Texture2D::make(Image image, bool mipmaps, bool srgb) {
    // An image that failed to load is empty, so a failed load becomes a null texture here.
    if (image.empty()) {
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not call.
    std::shared_ptr<Texture2D> texture(new Texture2D());
    texture->srgb_ = srgb;
    texture->levels_.push_back(std::move(image));
    while (mipmaps && (texture->levels_.back().width > 1 || texture->levels_.back().height > 1)) {
        Image next = texture->levels_.back().half(srgb);
        texture->levels_.push_back(std::move(next));
    }
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::load(const std::filesystem::path& path, std::string* error) {
    // Loaded files count as sRGB colour and get mipmaps by default; use from_data for masks.
    return from_image(Image::load(path, error));
}

std::shared_ptr<Texture2D> Texture2D::load(const std::filesystem::path& path, int width, int height,
                                           std::string* error) {
    return from_image(Image::load(path, width, height, error));
}

} // namespace engine
