// A button with a caption and an optional icon, drawn with the style boxes "normal", "hover", "pressed",
// "disabled" and "focus" and the colours "font_color", "font_hover_color", "font_pressed_color",
// "font_hover_pressed_color", "font_disabled_color"; "h_separation" lies between icon and caption.
#pragma once

#include <memory>

#include "engine/image/texture.h"
#include "engine/ui/base_button.h"

namespace engine {

class Button : public BaseButton {
public:
    explicit Button(std::string name = "", std::string text = "");
    CONTROL_CLASS(Button)

    const std::string& get_text() const { return text_; }
    void set_text(std::string text);
    const std::shared_ptr<Texture2D>& get_icon() const { return icon_; }
    void set_icon(std::shared_ptr<Texture2D> icon);

    // A flat button draws no style box.
    bool flat = false;
    // A clipped caption takes no minimum width.
    bool is_clipping_text() const { return clip_text_; }
    void set_clip_text(bool on);
    HorizontalAlignment alignment = HorizontalAlignment::Center;
    // The icon is scaled to fit the button's height instead of drawn at its own size.
    bool expand_icon = false;

    glm::vec2 get_minimum_size() override;
    void draw_self(Canvas& canvas) override;

protected:
    uint64_t layout_fingerprint() const override;
    // The style box of the current state.
    std::shared_ptr<const StyleBox> current_style();
    Color current_font_color();

private:
    std::string text_;
    ShapedTextCache shaped_;
    std::shared_ptr<Texture2D> icon_;
    bool clip_text_ = false;
};

} // namespace engine
