// The canvas: a list of 2D draw commands in interface units, recorded by canvas items while the interface is
// drawn and replayed by a renderer (the GL back end's canvas pass). Headless runs can record and inspect it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/image/color.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_shader.h"
#include "engine/ui/rect2.h"

namespace engine {

class Texture2D;
class StyleBoxFlat;

enum class HorizontalAlignment : uint8_t { Left, Center, Right, Fill };
enum class VerticalAlignment : uint8_t { Top, Center, Bottom, Fill };

struct CanvasCommand {
    enum class Kind : uint8_t { Rect, RoundedBox, Texture, Text, Shader, Line, Circle, Arc };
    Kind kind = Kind::Rect;
    // Corners of the rectangle after the item's transform (canvas units); uv spans the texture or shader. For
    // lines, circles and arcs it bounds what they cover.
    Rect2 rect;
    Rect2 uv{0.0f, 0.0f, 1.0f, 1.0f};
    Color color = Color::white();
    // Scissor of the command in canvas units; none when clip.size is negative.
    Rect2 clip{0.0f, 0.0f, -1.0f, -1.0f};

    // RoundedBox: corner radii (per Corner), border widths (per Side) and border colour, shadow; the box's
    // fill is `color` (alpha 0 leaves the centre out).
    float radius[4] = {0, 0, 0, 0};
    float border[4] = {0, 0, 0, 0};
    Color border_color = Color(0, 0, 0, 0);
    float shadow_size = 0.0f;
    glm::vec2 shadow_offset{0.0f};
    Color shadow_color = Color(0, 0, 0, 0);

    std::shared_ptr<Texture2D> texture;

    // Text: shaped glyphs with the pen at rect.position on the baseline; scale maps font pixels to canvas
    // units (the text was shaped at font_size · scale, so glyphs stay sharp when the canvas is scaled up).
    std::shared_ptr<const Font> font;
    ShapedText shaped;
    int outline_size = 0;
    Color outline_color = Color::black();
    float text_scale = 1.0f;

    std::shared_ptr<const CanvasShaderMaterial> material;

    // Line: from one end point to the other, cut square at both, `width` across. Circle and Arc: `from` is the
    // centre; an arc is a band `width` wide centred on `shape_radius`, from `angles[0]` turning through
    // `angles[1]` radians (positive, at most a full turn; angles run clockwise on screen from +x). Canvas units
    // after the transform; antialiased shapes get a soft edge of one output pixel.
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    float width = 0.0f;
    float shape_radius = 0.0f;
    float angles[2] = {0, 0};
    bool antialiased = false;
};

// Text shaped for drawing, kept by a control from frame to frame: shaped again only when the text, the font
// or the shaped size changes.
class ShapedTextCache {
public:
    const ShapedText& get(const std::shared_ptr<const Font>& font, std::string_view text, int shaped_size);

private:
    std::string text_;
    std::shared_ptr<const Font> font_;
    int size_ = 0;
    ShapedText shaped_;
};

class Canvas {
public:
    // Transform (translation and uniform scale) and clip are applied to every command recorded afterwards.
    void set_transform(glm::vec2 origin, float scale = 1.0f);
    glm::vec2 origin() const { return origin_; }
    float scale() const { return scale_; }
    // Narrows the scissor to rect (in the current item's units) until the matching pop.
    void push_clip(const Rect2& rect);
    void pop_clip();
    void set_modulate(const Color& c) { modulate_ = c; }
    const Color& modulate() const { return modulate_; }
    // The pixel density the text is rasterised for: canvas units × density = output pixels.
    void set_density(float d) { density_ = d; }

    void draw_rect(const Rect2& rect, const Color& color);
    void draw_style_box(const StyleBoxFlat& style, const Rect2& rect);
    void draw_texture_rect(const std::shared_ptr<Texture2D>& texture, const Rect2& rect, const Color& modulate,
                           const Rect2& uv = Rect2(0.0f, 0.0f, 1.0f, 1.0f));
    void draw_shader_rect(const std::shared_ptr<const CanvasShaderMaterial>& material, const Rect2& rect,
                          const Color& modulate = Color::white());
    // Shapes. Nothing is recorded for a point that is not finite, a width or radius that is not above zero, a
    // line of no length or an arc of no angle.
    void draw_line(glm::vec2 from, glm::vec2 to, const Color& color, float width = 1.0f, bool antialiased = false);
    void draw_circle(glm::vec2 center, float radius, const Color& color, bool antialiased = false);
    // The arc from start_angle to end_angle (either way round; a span of a full turn or more is a ring).
    void draw_arc(glm::vec2 center, float radius, float start_angle, float end_angle, const Color& color,
                  float width = 1.0f, bool antialiased = false);
    // One line of text with its baseline's left end at pos; with width > 0 it is aligned inside
    // [pos.x, pos.x + width].
    void draw_string(const std::shared_ptr<const Font>& font, glm::vec2 pos, std::string_view text,
                     HorizontalAlignment alignment = HorizontalAlignment::Left, float width = -1.0f, int font_size = 16,
                     const Color& color = Color::white(), int outline_size = 0,
                     const Color& outline_color = Color::black());
    // The same, with the text shaped through the caller's cache (at the size this canvas shapes at).
    void draw_string(ShapedTextCache& cache, const std::shared_ptr<const Font>& font, glm::vec2 pos,
                     std::string_view text, HorizontalAlignment alignment = HorizontalAlignment::Left,
                     float width = -1.0f, int font_size = 16, const Color& color = Color::white(), int outline_size = 0,
                     const Color& outline_color = Color::black());

    const std::vector<CanvasCommand>& commands() const { return commands_; }
    void clear();

private:
    CanvasCommand& add(CanvasCommand::Kind kind, const Rect2& rect, const Color& color);
    // A line, circle or arc covering low..high (the item's units).
    CanvasCommand& add_shape(CanvasCommand::Kind kind, glm::vec2 low, glm::vec2 high, const Color& color, float width,
                             bool antialiased);
    Rect2 to_canvas(const Rect2& r) const { return {origin_ + r.position * scale_, r.size * scale_}; }
    // The pixel size text of font_size is shaped at here, and the factor back to canvas units.
    int shaped_size(int font_size) const;
    void add_text(const std::shared_ptr<const Font>& font, glm::vec2 pos, const ShapedText& shaped, int shaped_size,
                  HorizontalAlignment alignment, float width, int font_size, const Color& color, int outline_size,
                  const Color& outline_color);

    std::vector<CanvasCommand> commands_;
    // Glyph lists of cleared text commands, refilled by the next frame's text (no allocation per frame).
    std::vector<std::vector<ShapedGlyph>> spare_glyphs_;
    std::vector<Rect2> clips_;
    glm::vec2 origin_{0.0f};
    float scale_ = 1.0f;
    float density_ = 1.0f;
    Color modulate_ = Color::white();
};

} // namespace engine
