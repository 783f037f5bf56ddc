// Button behaviour shared by every button.
#include "engine/ui/base_button.h"

#include "engine/input/input.h"

namespace engine {

namespace {

// Turns mouse, touch and key events into button signals and a draw mode. A pointer press records
// which finger or mouse holds the button, and only the matching release ends the hold; release
// then emits the click if the pointer is still inside. Keys go through press, which emits the same
// signals in the same order without a hold. Toggle state flips before _pressed and the pressed
// signal, so their handlers read the new value.
constexpr int32_t KEYCODE_RETURN = '\r';
constexpr int32_t KEYCODE_SPACE = ' ';

// Despite the name, this matches releases as well as presses; the caller tells them apart by
// event.pressed.
bool is_primary_press(const InputEvent& e) {
    return (e.kind == InputKind::MouseButton && e.index == MOUSE_LEFT) || e.kind == InputKind::TouchDown ||
           e.kind == InputKind::TouchUp;
}

// For a mouse event index is the button number, so -1 stands for the mouse and cannot clash with a
// finger index.
int finger_of(const InputEvent& e) {
    return e.kind == InputKind::MouseButton ? -1 : e.index;
}

} // namespace

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::All;
}

void BaseButton::set_pressed(bool on) {
    // Outside toggle mode the call does nothing. An unchanged state emits nothing, so a handler
    // that sets the same value again does not loop.
    if (!toggle_mode || pressed_ == on) {
        return;
    }
    pressed_ = on;
    queue_redraw();
    toggled.emit(on);
}

void BaseButton::set_pressed_no_signal(bool on) {
    if (toggle_mode) {
        pressed_ = on;
        queue_redraw();
    }
}

void BaseButton::set_disabled(bool on) {
    disabled_ = on;
    if (on) {
        // Without a hold, the pointer's later release matches nothing and makes no click.
        held_ = false;
    }
    queue_redraw();
}

void BaseButton::press() {
    if (disabled_) {
        return;
    }
    button_down.emit();
    button_up.emit();
    if (toggle_mode) {
        pressed_ = !pressed_;
        toggled.emit(pressed_);
    }
    _pressed();
    pressed.emit();
}

DrawMode BaseButton::get_draw_mode() const {
    if (disabled_) {
        return DrawMode::Disabled;
    }
    // A finger counts as down without hover, while a held mouse shows as pressed only over the
    // button.
    const bool down = pressed_ || (held_ && (is_hovered() || held_finger_ >= 0));
    if (down) {
        return is_hovered() ? DrawMode::HoverPressed : DrawMode::Pressed;
    }
    return is_hovered() ? DrawMode::Hover : DrawMode::Normal;
}

void BaseButton::release(bool inside) {
    // The hold is cleared before any signal, so handlers see the button as no longer held.
    held_ = false;
    held_finger_ = -1;
    queue_redraw();
    button_up.emit();
    // Disabled is tested after button_up, so a handler of that signal can still cancel the click
    // by disabling the button.
    if (inside && !disabled_) {
        if (toggle_mode) {
            pressed_ = !pressed_;
            toggled.emit(pressed_);
        }
        _pressed();
        pressed.emit();
    }
}

void BaseButton::_gui_input(const InputEvent& event) {
    if (is_primary_press(event)) {
        // Accepted even when disabled, and also for a second finger that the hold below ignores.
        accept_event();
        if (disabled_) {
            return;
        }
        if (event.pressed && !held_) {
            held_ = true;
            held_finger_ = finger_of(event);
            queue_redraw();
            button_down.emit();
        } else if (!event.pressed && held_ && held_finger_ == finger_of(event)) {
            release(has_point(event.position));
        }
        return;
    }
    // Echoes are ignored, so keeping the key down clicks once.
    if (event.kind == InputKind::Key && event.pressed && !event.echo && has_focus() &&
        (event.logical_key == KEYCODE_RETURN || event.logical_key == KEYCODE_SPACE)) {
        accept_event();
        press();
    }
}

void BaseButton::_hover_changed(bool /*hovered*/) {
    queue_redraw();
}

} // namespace engine
