// Label3D bounds.
#include "engine/scene3d/label_3d.h"

#include <algorithm>

#include "engine/core/utf8.h"

namespace engine {

AABB Label3D::local_aabb() const {
    // Code points, not bytes: the labels are mostly Romanian with diacritics.
    size_t chars = 0;
    size_t line = 0;
    size_t lines = 1;
    for (size_t pos = 0; pos < text.size();) {
        const utf8::CodePoint cp = utf8::at(text, pos);
        pos += cp.length;
        if (cp.value == U'\n') {
            ++lines;
            line = 0;
            continue;
        }
        chars = std::max(chars, ++line);
    }
    const float em = static_cast<float>(font_size) * pixel_size;
    const float w = std::max(1.0f, static_cast<float>(chars)) * 0.6f * em;
    const float h = static_cast<float>(lines) * em;
    // A billboard turns, so its bounds cover every heading.
    const float depth = billboard == BillboardMode::Disabled ? 0.01f : w;
    return {{-w * 0.5f, -h * 0.5f, -depth * 0.5f}, {w, h, depth}};
}

} // namespace engine
