// A text label: UTF-8 text in the theme's font, size ("font_size") and colour ("font_color"), with an
// outline ("outline_size", "font_outline_color"), alignment, word wrap and clipping. It ignores the pointer
// unless told otherwise.
#pragma once

#include <vector>

#include "engine/ui/control.h"

namespace engine {

class Label : public Control {
public:
    explicit Label(std::string name = "", std::string text = "");
    CONTROL_CLASS(Label)

    const std::string& get_text() const { return text_; }
    void set_text(std::string text);

    HorizontalAlignment horizontal_alignment = HorizontalAlignment::Left;
    VerticalAlignment vertical_alignment = VerticalAlignment::Top;
    void set_horizontal_alignment(HorizontalAlignment a);
    void set_vertical_alignment(VerticalAlignment a);

    // With a wrap mode the label is as wide as its parent gives it and as tall as its lines.
    AutowrapMode get_autowrap_mode() const { return autowrap_; }
    void set_autowrap_mode(AutowrapMode mode);
    // Clipped text takes no minimum width and is cut at the label's edges.
    bool is_clipping_text() const { return clip_text_; }
    void set_clip_text(bool on);

    // Lines at the current width.
    std::vector<std::string> get_lines();
    int get_line_count();
    // Height of one line at the current font and size.
    float get_line_height();

    glm::vec2 get_minimum_size() override;
    void draw_self(Canvas& canvas) override;

protected:
    void _size_changing(glm::vec2 from, glm::vec2 to) override;

private:
    const std::vector<TextLine>& lines_for(float width);
    const std::vector<TextLine>& lines_for(float width, std::shared_ptr<const Font> font, int size);
    float wrap_width_ = 0.0f;
    // The last lines broken, for the width, font and size they were broken at.
    struct Lines {
        std::vector<TextLine> lines;
        float width = -1.0f;
        std::shared_ptr<const Font> font;
        int size = 0;
        bool valid = false;
    };
    Lines lines_;
    std::vector<ShapedTextCache> shaped_;
    std::string text_;
    AutowrapMode autowrap_ = AutowrapMode::Off;
    bool clip_text_ = false;
};

} // namespace engine
