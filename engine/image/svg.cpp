// SVG decoding: librsvg lays the document out, cairo draws it premultiplied, and the pixels come back straight.
#include "engine/image/svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/files.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <cairo.h>
#include <librsvg/rsvg.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
// Draws one SVG file into straight-alpha RGBA bytes. load_svg checks the requested size, reads the
// text under a byte limit, parses it, settles the pixel size, renders onto a cairo surface and
// lets straight_rgba convert the result. A step that fails leaves through failed, which yields an
// empty Image and the reason. The unique_ptr deleters release the librsvg and cairo objects on
// those early returns just as on success.
constexpr size_t MAX_SVG_BYTES = size_t{16} << 20;
// A larger side is refused: an 8192 x 8192 image already takes 256 MiB.
constexpr int MAX_SIDE = 8192;

// unique_ptr skips its deleter for a null pointer, so a failed parse never reaches g_object_unref.
struct HandleUnref {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

Image failed(const std::filesystem::path& path, const std::string& why, std::string* error) {
    // Callers may pass no error string; the default Image returned below has zero sides, so
    // empty() is true for it.
    if (error != nullptr) {
        *error = "cannot read SVG " + path.string() + ": " + why;
    }
    return {};
}

// The message of a GLib error, which it frees.
std::string take_message(GError* err) {
    // The text is copied before g_error_free, which releases the message along with the error.
    std::string message = err != nullptr && err->message != nullptr ? err->message : "unknown error";
    if (err != nullptr) {
        g_error_free(err);
    }
    return message;
}

// The document's own size in pixels: its width and height, else its viewBox; 0 x 0 when it has neither.
void own_size(RsvgHandle* handle, double& width, double& height) {
    // Fails for sizes that have no fixed pixel value, such as percentages; the viewBox then
    // decides.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        return;
    }
    gboolean has_viewbox = FALSE;
    RsvgRectangle viewbox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &has_viewbox, &viewbox);
    // viewBox units count as pixels one to one: "0 0 24 24" gives 24 x 24.
    width = has_viewbox ? viewbox.width : 0.0;
    height = has_viewbox ? viewbox.height : 0.0;
}

// Whole pixels covering a side (a fraction still covers one), 0 when the side is unusable.
int side_pixels(double side) {
    // NaN passes both comparisons unnoticed, so isfinite has to catch it before the cast to int.
    if (!std::isfinite(side) || side <= 0.0 || side > MAX_SIDE) {
        return 0;
    }
    // The small subtraction absorbs rounding noise: 24.0000001 stays 24, while 24.2 becomes 25.
    return static_cast<int>(std::ceil(side - 1e-6));
}

// Undoes the alpha scaling, rounded to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. Alpha must not be 0, which straight_rgba ensures by skipping such pixels.
uint8_t unpremultiplied(uint32_t channel, uint32_t alpha) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

// Cairo's native-endian premultiplied ARGB words as straight RGBA bytes.
Image straight_rgba(cairo_surface_t* surface, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    // The zero fill is what fully transparent pixels keep, as the loop passes over them.
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t word = 0;
            // Rows are stride bytes apart, which may be more than width * 4. Copying into a whole
            // word lets the shifts below work in either byte order.
            std::memcpy(&word, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + x * 4, 4);
            const uint32_t alpha = word >> 24;
            if (alpha == 0) {
                continue;
            }
            uint8_t* out = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = unpremultiplied((word >> 16) & 0xff, alpha);
            out[1] = unpremultiplied((word >> 8) & 0xff, alpha);
            out[2] = unpremultiplied(word & 0xff, alpha);
            out[3] = static_cast<uint8_t>(alpha);
        }
    }
    return image;
}
} // namespace

bool is_svg_path(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) {
        // tolower is undefined for negative values, which a plain char can hold, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".svg";
}

Image load_svg(const std::filesystem::path& path, int width, int height, std::string* error) {
    // Only 0 x 0 asks for the document's own size; 0 x 64 is refused below.
    const bool own = width == 0 && height == 0;
    if (!own && (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE)) {
        return failed(path, "cannot draw at " + std::to_string(width) + "x" + std::to_string(height), error);
    }
    std::string text;
    if (!read_file(path, text, MAX_SVG_BYTES)) {
        return failed(path, "missing, unreadable or larger than 16 MiB", error);
    }
    GError* err = nullptr;
    std::unique_ptr<RsvgHandle, HandleUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &err));
    if (handle == nullptr) {
        return failed(path, take_message(err), error);
    }
    // Set before own_size, since lengths in physical units depend on it: 1in becomes 96 pixels.
    rsvg_handle_set_dpi(handle.get(), 96.0);
    if (own) {
        double w = 0.0;
        double h = 0.0;
        own_size(handle.get(), w, h);
        width = side_pixels(w);
        height = side_pixels(h);
        if (width == 0 || height == 0) {
            return failed(path, "no usable width, height or viewBox", error);
        }
    }
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // cairo reports a failed creation through the surface's status, not by a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return failed(path, "no drawing surface", error);
    }
    {
        // The inner block ends the context's life before the pixels are read.
        std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &err)) {
            return failed(path, take_message(err), error);
        }
    }
    // Direct access to the pixel data needs pending drawing finished first.
    cairo_surface_flush(surface.get());
    return straight_rgba(surface.get(), width, height);
}

} // namespace engine
