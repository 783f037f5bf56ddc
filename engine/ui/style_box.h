// Style boxes: how a control's background is drawn. StyleBoxFlat is a filled, bordered box with rounded
// corners and an optional shadow; StyleBoxEmpty draws nothing and only keeps content margins.
#pragma once

#include <array>
#include <memory>

#include "engine/image/color.h"
#include "engine/ui/rect2.h"

namespace engine {

class Canvas;

enum Side : uint8_t { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };
enum Corner : uint8_t { CORNER_TOP_LEFT = 0, CORNER_TOP_RIGHT = 1, CORNER_BOTTOM_RIGHT = 2, CORNER_BOTTOM_LEFT = 3 };

class StyleBox {
public:
    virtual ~StyleBox() = default;

    // Inner margin per side; a negative value means "the style's own default" (the border width for a flat
    // box, 0 otherwise).
    std::array<float, 4> content_margin{-1.0f, -1.0f, -1.0f, -1.0f};
    void set_content_margin_all(float m) { content_margin.fill(m); }
    float get_margin(Side side) const;
    // Left+right and top+bottom margins: the least room the box takes around its content.
    glm::vec2 get_minimum_size() const;
    // The rectangle left for content inside a box drawn at rect.
    Rect2 content_rect(const Rect2& rect) const;

    virtual void draw(Canvas& canvas, const Rect2& rect) const = 0;
    virtual std::shared_ptr<StyleBox> duplicate() const = 0;

protected:
    virtual float default_margin(Side) const { return 0.0f; }
};

class StyleBoxEmpty final : public StyleBox {
public:
    void draw(Canvas&, const Rect2&) const override {}
    std::shared_ptr<StyleBox> duplicate() const override { return std::make_shared<StyleBoxEmpty>(*this); }
};

class StyleBoxFlat final : public StyleBox {
public:
    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    bool draw_center = true;
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> border_width{0.0f, 0.0f, 0.0f, 0.0f};  // per Side
    std::array<float, 4> corner_radius{0.0f, 0.0f, 0.0f, 0.0f}; // per Corner
    Color shadow_color{0.0f, 0.0f, 0.0f, 0.6f};
    float shadow_size = 0.0f;
    glm::vec2 shadow_offset{0.0f};
    // Extra size drawn around the rectangle on each side (outside the layout rectangle).
    std::array<float, 4> expand_margin{0.0f, 0.0f, 0.0f, 0.0f};

    void set_border_width_all(float w) { border_width.fill(w); }
    void set_corner_radius_all(float r) { corner_radius.fill(r); }
    void set_expand_margin_all(float m) { expand_margin.fill(m); }

    void draw(Canvas& canvas, const Rect2& rect) const override;
    std::shared_ptr<StyleBox> duplicate() const override { return std::make_shared<StyleBoxFlat>(*this); }

protected:
    float default_margin(Side side) const override { return border_width[side]; }
};

} // namespace engine
