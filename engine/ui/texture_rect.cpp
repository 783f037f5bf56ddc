// Image controls.
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Shows a texture in the control's rectangle. draw_rect turns the stretch mode and flips into a
// target rectangle and a uv rectangle, which draw_self passes to the canvas; the expand mode
// affects only the minimum size.
TextureRect::TextureRect(std::string name) : Control(std::move(name)) {
    mouse_filter = MouseFilter::Pass;
}

void TextureRect::set_texture(std::shared_ptr<Texture2D> texture) {
    texture_ = std::move(texture);
    update_minimum_size();
}

void TextureRect::set_expand_mode(ExpandMode mode) {
    expand_mode = mode;
    update_minimum_size();
}

glm::vec2 TextureRect::get_minimum_size() {
    if (!texture_ || expand_mode == ExpandMode::IgnoreSize) {
        return glm::vec2(0.0f);
    }
    return {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
}

Rect2 TextureRect::draw_rect(Rect2* uv) {
    Rect2 tex_uv(0.0f, 0.0f, 1.0f, 1.0f);
    const glm::vec2 size = get_size();
    Rect2 r(glm::vec2(0.0f), size);
    if (texture_ && texture_->width() > 0 && texture_->height() > 0) {
        const glm::vec2 tex(static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
        switch (stretch_mode) {
        case StretchMode::Scale:
            break;
        case StretchMode::Tile:
            // The uv size counts repeats: a width of 256 with a texture 64 wide gives 4.
            tex_uv.size = size / tex;
            break;
        case StretchMode::Keep:
            r.size = tex;
            break;
        case StretchMode::KeepCentered:
            // Rounded down so that an odd difference does not put the texture on half units.
            r = Rect2(glm::floor((size - tex) * 0.5f), tex);
            break;
        case StretchMode::KeepAspect:
        case StretchMode::KeepAspectCentered: {
            // The smaller factor makes both sides fit: a 100 by 100 texture in a 200 by 100
            // control keeps factor 1 and, when centred, starts at x = 50.
            const float k = std::min(size.x / tex.x, size.y / tex.y);
            const glm::vec2 s = tex * k;
            r = Rect2(stretch_mode == StretchMode::KeepAspectCentered ? (size - s) * 0.5f : glm::vec2(0.0f), s);
            break;
        }
        case StretchMode::KeepAspectCovered: {
            // Fills the rectangle; the texture's overflowing part is cut off through the uv.
            const float k = std::max(size.x / tex.x, size.y / tex.y);
            // Share of the scaled texture that stays visible. For 100 by 100 in 200 by 100 the
            // factor is 2 and the part is (1, 0.5), so the uv starts at (0, 0.25).
            const glm::vec2 part = size / (tex * k);
            tex_uv = Rect2((glm::vec2(1.0f) - part) * 0.5f, part);
            break;
        }
        }
    }
    if (flip_h) {
        // Starts at the far edge and runs backwards: 0.25 with size 0.5 becomes 0.75 with size
        // -0.5. The position must move before the size changes sign.
        tex_uv.position.x += tex_uv.size.x;
        tex_uv.size.x = -tex_uv.size.x;
    }
    if (flip_v) {
        tex_uv.position.y += tex_uv.size.y;
        tex_uv.size.y = -tex_uv.size.y;
    }
    if (uv != nullptr) {
        *uv = tex_uv;
    }
    return r;
}

void TextureRect::draw_self(Canvas& canvas) {
    if (texture_) {
        Rect2 uv;
        const Rect2 r = draw_rect(&uv);
        canvas.draw_texture_rect(texture_, r, Color::white(), uv);
    }
    Control::draw_self(canvas);
}

uint64_t TextureRect::layout_fingerprint() const {
    // The stretch mode and flips are left out because they change only the drawing, not the
    // minimum size.
    return mix(Control::layout_fingerprint(), static_cast<uint64_t>(expand_mode));
}

} // namespace engine
