// Images and textures: RGBA8 pixels with a chain of mipmaps, loaded from PNG or SVG or made in code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/color.h"

namespace engine {

// RGBA8 pixels, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    static Image filled(int width, int height, const Color& color);
    // The PNG (or any format stb_image reads), or a ".svg" file drawn at its own size; an empty image with the
    // reason in error when unreadable.
    static Image load(const std::filesystem::path& path, std::string* error = nullptr);
    // The same, with an SVG drawn to fit width x height pixels (aspect kept, centred, the rest transparent) so
    // a glyph stays sharp at the size it is shown; 0 x 0 is its own size. A raster file keeps its own size.
    static Image load(const std::filesystem::path& path, int width, int height, std::string* error = nullptr);
    // "" on success, else the reason.
    std::string save_png(const std::filesystem::path& path) const;
    bool empty() const { return width <= 0 || height <= 0; }
    Color pixel(int x, int y) const;
    void set_pixel(int x, int y, const Color& color);
    // Half the size in each direction (at least 1), each pixel the mean of the block it covers. Colour (sRGB)
    // is averaged in linear light, so a level keeps the true brightness of the one above; data as stored.
    Image half(bool srgb) const;
};

// How a texture is sampled. Clamp-to-edge keeps neighbouring tiles of an atlas from bleeding in.
struct Sampler {
    bool linear = true;
    bool mipmaps = true;
    bool repeat = true;
};

class Texture2D {
public:
    // A colour image, stored in sRGB and read linear by the shaders. Levels are made down to 1×1 when
    // mipmaps is true.
    static std::shared_ptr<Texture2D> from_image(Image image, bool mipmaps = true);
    // Data such as masks: stored, read and averaged as the bytes are.
    static std::shared_ptr<Texture2D> from_data(Image image, bool mipmaps = true);
    // Null, with the reason in error, when the file is unreadable (Image::load).
    static std::shared_ptr<Texture2D> load(const std::filesystem::path& path, std::string* error = nullptr);
    static std::shared_ptr<Texture2D> load(const std::filesystem::path& path, int width, int height,
                                           std::string* error = nullptr);

    int width() const { return levels_.empty() ? 0 : levels_.front().width; }
    int height() const { return levels_.empty() ? 0 : levels_.front().height; }
    size_t mip_count() const { return levels_.size(); }
    const Image& level(size_t index) const { return levels_.at(index); }
    bool srgb() const { return srgb_; }
    uint64_t id() const { return id_; }
    // Bumped by replace: a GPU copy made at another revision is sent again under the same id, so a picture
    // redrawn every frame (an off-screen view's) keeps one copy on the GPU.
    uint64_t revision() const { return revision_; }
    // New pixels in place, with mipmaps when the texture had them; an empty image is ignored.
    void replace(Image image);

private:
    Texture2D();
    static std::shared_ptr<Texture2D> make(Image image, bool mipmaps, bool srgb);
    std::vector<Image> levels_;
    bool srgb_ = true;
    uint64_t id_ = 0;
    uint64_t revision_ = 0;
};

} // namespace engine
