// A clipped view onto one larger child, moved by the scroll offsets. An axis that scrolls takes no minimum
// size from the child; one that does not makes the child fill the view. The wheel and a dragged finger
// scroll it.
#pragma once

#include "engine/ui/container.h"

namespace engine {

enum class ScrollMode : uint8_t { Disabled, Auto, AlwaysShow, ShowNever };

class ScrollContainer : public Container {
public:
    explicit ScrollContainer(std::string name = "");
    CONTROL_CLASS(ScrollContainer)

    ScrollMode horizontal_scroll_mode = ScrollMode::Auto;
    ScrollMode vertical_scroll_mode = ScrollMode::Auto;
    // Units scrolled per wheel step.
    float wheel_step = 40.0f;

    // Clamped to 0 .. content size − view size.
    void set_scroll(glm::vec2 scroll);
    glm::vec2 get_scroll();
    float get_scroll_vertical() { return get_scroll().y; }
    void set_scroll_vertical(float y) { set_scroll({get_scroll().x, y}); }
    // The largest scroll offsets (0 when the content fits).
    glm::vec2 get_max_scroll();
    // Scrolls just enough for the descendant's rectangle to be in view.
    void ensure_control_visible(Control& control);
    glm::vec2 get_minimum_size() override;
    void draw_self(Canvas& canvas) override;

protected:
    uint64_t layout_fingerprint() const override;
    void _sort_children() override;
    void _gui_input(const InputEvent& event) override;

private:
    glm::vec2 content_size();
    glm::vec2 scroll_{0.0f};
    int drag_finger_ = -1;
    glm::vec2 drag_last_{0.0f};
};

} // namespace engine
