// Vector images: SVG documents drawn into RGBA8 pixels (librsvg and cairo stay inside svg.cpp).
#pragma once

#include <filesystem>
#include <string>

#include "engine/image/texture.h"

namespace engine {

// True for a path whose extension is ".svg" in any case.
bool is_svg_path(const std::filesystem::path& path);

// The document drawn at its own size when width and height are 0, else fitted into width x height (aspect
// kept, centred, the rest transparent). Straight alpha, as Image stores. An empty image with the reason in
// error when the file is missing, unreadable, malformed, sizeless or too large.
Image load_svg(const std::filesystem::path& path, int width, int height, std::string* error);

} // namespace engine
