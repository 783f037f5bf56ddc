// What every button shares: pressed, toggled, down and up signals, toggle mode, disabled state. A press
// happens when the pointer is released over the button it went down on, when a focused button gets Enter or
// Space, or when press() is called (tests press buttons this way, without a window).
#pragma once

#include "engine/ui/control.h"

namespace engine {

enum class DrawMode : uint8_t { Normal, Pressed, Hover, Disabled, HoverPressed };

class BaseButton : public Control {
public:
    explicit BaseButton(std::string name);
    NODE_CLASS(BaseButton)

    bool toggle_mode = false;
    bool is_pressed() const { return pressed_; }
    // In toggle mode: sets the state and emits toggled when it changes.
    void set_pressed(bool on);
    // Same without emitting toggled.
    void set_pressed_no_signal(bool on);
    bool is_disabled() const { return disabled_; }
    void set_disabled(bool on);
    // While the pointer is held down on the button.
    bool is_held() const { return held_; }

    // A whole click: button_down, button_up, then the toggle and pressed. Nothing when disabled.
    void press();
    DrawMode get_draw_mode() const;

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

protected:
    void _gui_input(const InputEvent& event) override;
    void _hover_changed(bool hovered) override;
    // The press's effect before the pressed signal (an option list opens its popup).
    virtual void _pressed() {}

private:
    void release(bool inside);
    bool pressed_ = false;
    bool disabled_ = false;
    bool held_ = false;
    int held_finger_ = -1; // -1: the mouse
};

} // namespace engine
