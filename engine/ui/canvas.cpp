// Recording 2D draw commands.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/style_box.h"

namespace engine {

namespace {

// Turns drawing calls made in an item's own units into commands in canvas units. The draw methods
// first drop input that would show nothing, then go through add(), which applies the transform,
// modulate and innermost clip in force at that moment, and fill in what their kind needs. Later
// changes of that state leave recorded commands as they are. Text is shaped at output pixel size
// and carries a factor back to canvas units. clear() starts the next frame: it resets everything
// but the density and keeps the glyph lists for reuse.
Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

bool finite(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// NaN fails the comparison by itself; the finite test is there to turn away positive infinity.
bool positive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

constexpr float TAU = 6.28318530718f;

} // namespace

// Replaces the transform rather than adding to it, so a caller placing nested items passes the
// full origin and scale.
void Canvas::set_transform(glm::vec2 origin, float scale) {
    origin_ = origin;
    scale_ = scale;
}

// Stored in canvas units, so a later set_transform does not move it. Cutting it with the enclosing
// clip means a nested clip can only narrow: 50..150 pushed inside 0..100 leaves 50..100.
void Canvas::push_clip(const Rect2& rect) {
    Rect2 r = to_canvas(rect);
    if (!clips_.empty()) {
        r = r.intersection(clips_.back());
    }
    clips_.push_back(r);
}

void Canvas::pop_clip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

// Glyph lists are moved out before the commands are destroyed, as their memory would go with them.
void Canvas::clear() {
    for (CanvasCommand& c : commands_) {
        // Capacity, not size, is what is worth keeping; commands that never held glyphs have none
        // and are passed over.
        if (c.shaped.glyphs.capacity() > 0) {
            spare_glyphs_.push_back(std::move(c.shaped.glyphs));
        }
    }
    commands_.clear();
    clips_.clear();
    origin_ = glm::vec2(0.0f);
    scale_ = 1.0f;
    modulate_ = Color::white();
}

// The reference points into commands_ and holds only until the next add(), which may move the
// whole list. With no clip pushed, the command keeps its negative clip size, meaning no scissor.
CanvasCommand& Canvas::add(CanvasCommand::Kind kind, const Rect2& rect, const Color& color) {
    CanvasCommand& c = commands_.emplace_back();
    c.kind = kind;
    c.rect = to_canvas(rect);
    c.color = multiply(color, modulate_);
    if (!clips_.empty()) {
        c.clip = clips_.back();
    }
    return c;
}

void Canvas::draw_rect(const Rect2& rect, const Color& color) {
    add(CanvasCommand::Kind::Rect, rect, color);
}

void Canvas::draw_style_box(const StyleBoxFlat& style, const Rect2& rect) {
    // The margins move the box outwards on each side: x 10 and width 100 with margins of 4 left
    // and 6 right become x 6 and width 110.
    const Rect2 outer(rect.position - glm::vec2(style.expand_margin[SIDE_LEFT], style.expand_margin[SIDE_TOP]),
                      rect.size + glm::vec2(style.expand_margin[SIDE_LEFT] + style.expand_margin[SIDE_RIGHT],
                                            style.expand_margin[SIDE_TOP] + style.expand_margin[SIDE_BOTTOM]));
    if (!outer.has_area()) {
        return;
    }
    const bool has_border =
        std::any_of(style.border_width.begin(), style.border_width.end(), [](float w) { return w > 0.0f; }) &&
        style.border_color.a > 0.0f;
    const bool has_shadow = style.shadow_size > 0.0f && style.shadow_color.a > 0.0f;
    const bool has_fill = style.draw_center && style.bg_color.a > 0.0f;
    if (!has_fill && !has_border && !has_shadow) {
        return;
    }
    // Without a fill the box is still recorded with a transparent centre, so that its border or
    // shadow shows.
    CanvasCommand& c = add(CanvasCommand::Kind::RoundedBox, outer, has_fill ? style.bg_color : Color(0, 0, 0, 0));
    // Radii never pass half the shorter side, as two round corners must fit along an edge.
    const float limit = std::min(outer.size.x, outer.size.y) * 0.5f;
    // Clamped in item units first and scaled after, as the limit is in item units too. A box of
    // 100 by 20 has a limit of 10, so a radius of 16 becomes 10, and 20 at scale 2.
    for (int i = 0; i < 4; ++i) {
        c.radius[i] = std::clamp(style.corner_radius[static_cast<size_t>(i)], 0.0f, limit) * scale_;
        c.border[i] = has_border ? std::max(0.0f, style.border_width[static_cast<size_t>(i)]) * scale_ : 0.0f;
    }
    c.border_color = multiply(style.border_color, modulate_);
    if (has_shadow) {
        c.shadow_size = style.shadow_size * scale_;
        c.shadow_offset = style.shadow_offset * scale_;
        c.shadow_color = multiply(style.shadow_color, modulate_);
    }
}

// The command shares ownership of the texture, which therefore lives at least until clear().
void Canvas::draw_texture_rect(const std::shared_ptr<Texture2D>& texture, const Rect2& rect, const Color& modulate,
                               const Rect2& uv) {
    if (!texture || !rect.has_area()) {
        return;
    }
    CanvasCommand& c = add(CanvasCommand::Kind::Texture, rect, modulate);
    c.texture = texture;
    c.uv = uv;
}

// The command shares the material itself, so its parameters are not frozen at the time of
// recording.
void Canvas::draw_shader_rect(const std::shared_ptr<const CanvasShaderMaterial>& material, const Rect2& rect,
                              const Color& modulate) {
    if (!material || !material->shader || !rect.has_area()) {
        return;
    }
    CanvasCommand& c = add(CanvasCommand::Kind::Shader, rect, modulate);
    c.material = material;
}

CanvasCommand& Canvas::add_shape(CanvasCommand::Kind kind, glm::vec2 low, glm::vec2 high, const Color& color,
                                 float width, bool antialiased) {
    CanvasCommand& c = add(kind, Rect2(low, high - low), color);
    c.width = width * scale_;
    c.antialiased = antialiased;
    return c;
}

// Two equal end points give no direction to draw along, so such a line is dropped with the invalid
// ones.
void Canvas::draw_line(glm::vec2 from, glm::vec2 to, const Color& color, float width, bool antialiased) {
    if (!finite(from) || !finite(to) || !positive(width) || from == to) {
        return;
    }
    // The bounds grow by half the width all round, or a level line would have no height: (0,0) to
    // (10,0) at width 2 covers (-1,-1) to (11,1).
    const float half = width * 0.5f;
    CanvasCommand& c = add_shape(CanvasCommand::Kind::Line, glm::min(from, to) - half, glm::max(from, to) + half, color,
                                 width, antialiased);
    c.from = origin_ + from * scale_;
    c.to = origin_ + to * scale_;
}

void Canvas::draw_circle(glm::vec2 center, float radius, const Color& color, bool antialiased) {
    if (!finite(center) || !positive(radius)) {
        return;
    }
    CanvasCommand& c =
        add_shape(CanvasCommand::Kind::Circle, center - radius, center + radius, color, 0.0f, antialiased);
    c.from = origin_ + center * scale_;
    c.shape_radius = radius * scale_;
}

void Canvas::draw_arc(glm::vec2 center, float radius, float start_angle, float end_angle, const Color& color,
                      float width, bool antialiased) {
    if (!finite(center) || !positive(radius) || !positive(width) || !std::isfinite(start_angle) ||
        !std::isfinite(end_angle) || start_angle == end_angle) {
        return;
    }
    // The band reaches half its width beyond the radius. The bounds take in the whole ring,
    // however short the arc.
    const float reach = radius + width * 0.5f;
    CanvasCommand& c = add_shape(CanvasCommand::Kind::Arc, center - reach, center + reach, color, width, antialiased);
    c.from = origin_ + center * scale_;
    c.shape_radius = radius * scale_;
    // Kept as a start and a positive turn, so the renderer tests one way round.
    const float start = std::min(start_angle, end_angle);
    // fmod keeps the sign, so a negative start stays negative. From 3 to 1 is stored as start 1
    // and turn 2.
    c.angles[0] = std::fmod(start, TAU);
    c.angles[1] = std::min(std::abs(end_angle - start_angle), TAU);
}

// Holds one result: two strings sharing a cache would shape each other out on every call. The font
// must not be null, which draw_string checks first. The reference is good until the next get().
const ShapedText& ShapedTextCache::get(const std::shared_ptr<const Font>& font, std::string_view text,
                                       int shaped_size) {
    if (font != font_ || shaped_size != size_ || text != text_) {
        shaped_ = font->shape(text, shaped_size);
        text_ = std::string(text);
        font_ = font;
        size_ = shaped_size;
    }
    return shaped_;
}

// Font size 10 at scale 1.25 and density 1 is 12.5, rounded to 13. The floor of 1 keeps add_text
// from dividing by zero.
int Canvas::shaped_size(int font_size) const {
    // Shaped at the output's pixel size, then scaled back to canvas units.
    const float pixels = scale_ * density_;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(font_size) * pixels)));
}

void Canvas::draw_string(const std::shared_ptr<const Font>& font, glm::vec2 pos, std::string_view text,
                         HorizontalAlignment alignment, float width, int font_size, const Color& color,
                         int outline_size, const Color& outline_color) {
    if (!font || text.empty() || font_size <= 0) {
        return;
    }
    const int size = shaped_size(font_size);
    add_text(font, pos, font->shape(text, size), size, alignment, width, font_size, color, outline_size, outline_color);
}

void Canvas::draw_string(ShapedTextCache& cache, const std::shared_ptr<const Font>& font, glm::vec2 pos,
                         std::string_view text, HorizontalAlignment alignment, float width, int font_size,
                         const Color& color, int outline_size, const Color& outline_color) {
    if (!font || text.empty() || font_size <= 0) {
        return;
    }
    // The cache and add_text must get the same size, or the factor back to canvas units would not
    // fit the glyphs.
    const int size = shaped_size(font_size);
    add_text(font, pos, cache.get(font, text, size), size, alignment, width, font_size, color, outline_size,
             outline_color);
}

void Canvas::add_text(const std::shared_ptr<const Font>& font, glm::vec2 pos, const ShapedText& shaped, int shaped_size,
                      HorizontalAlignment alignment, float width, int font_size, const Color& color, int outline_size,
                      const Color& outline_color) {
    const float pixels = scale_ * density_;
    // Taken from the rounded size, so the rounding cancels out: 10 shaped at 13 gives 10/13, and a
    // width of 130 comes back as 100.
    const float back = pixels > 0.0f ? static_cast<float>(font_size) / static_cast<float>(shaped_size) : 1.0f;
    const float text_width = shaped.width * back;
    // Text 60 wide in a width of 100 moves by 20 when centred and by 40 at the right. Wider text
    // gets a negative shift, and Left and Fill stay at pos.
    if (width > 0.0f) {
        if (alignment == HorizontalAlignment::Center) {
            pos.x += (width - text_width) * 0.5f;
        } else if (alignment == HorizontalAlignment::Right) {
            pos.x += width - text_width;
        }
    }
    CanvasCommand& c = add(CanvasCommand::Kind::Text, Rect2(pos, glm::vec2(text_width, shaped.height() * back)), color);
    c.font = font;
    if (!spare_glyphs_.empty()) {
        c.shaped.glyphs = std::move(spare_glyphs_.back());
        spare_glyphs_.pop_back();
    }
    c.shaped = shaped; // into the recycled list's room
    c.text_scale = back * scale_;
    // The outline is in shaped pixels, unlike the widths of shapes: 2 at 1.5 pixels per unit is 3,
    // and a negative size counts as none.
    c.outline_size = std::max(0, static_cast<int>(std::lround(static_cast<float>(outline_size) * pixels)));
    c.outline_color = multiply(outline_color, modulate_);
}

} // namespace engine
