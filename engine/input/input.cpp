// The input map and the state of its actions, fed by the events the scene tree dispatches.
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>
#include <SDL_mouse.h>
#include <SDL_scancode.h>

#include <glm/geometric.hpp>

namespace engine {

// The engine's key and button names are SDL's values.
constexpr bool same(int32_t engine_value, int32_t sdl_value) {
    // Taking both sides as int32_t lets values of unrelated enums be compared. The checks below
    // stop the build if a number in the Key, MouseButton or JoyAxis enums drifts from SDL's.
    return engine_value == sdl_value;
}
// Both enums count up one by one from A to Z, so matching ends pin the letters between them.
static_assert(same(KEY_A, SDL_SCANCODE_A) && same(KEY_Z, SDL_SCANCODE_Z));
// 0 comes after 9 here, as on the keyboard's top row, so 1 and 0 are the ends of the run.
static_assert(same(KEY_1, SDL_SCANCODE_1) && same(KEY_0, SDL_SCANCODE_0));
static_assert(same(KEY_ENTER, SDL_SCANCODE_RETURN) && same(KEY_ESCAPE, SDL_SCANCODE_ESCAPE));
static_assert(same(KEY_BACKSPACE, SDL_SCANCODE_BACKSPACE) && same(KEY_TAB, SDL_SCANCODE_TAB));
static_assert(same(KEY_SPACE, SDL_SCANCODE_SPACE) && same(KEY_RIGHT, SDL_SCANCODE_RIGHT) &&
              same(KEY_UP, SDL_SCANCODE_UP));
static_assert(same(KEY_CTRL, SDL_SCANCODE_LCTRL) && same(KEY_SHIFT, SDL_SCANCODE_LSHIFT) &&
              same(KEY_META, SDL_SCANCODE_LGUI));
static_assert(same(KEY_RIGHT_CTRL, SDL_SCANCODE_RCTRL) && same(KEY_RIGHT_META, SDL_SCANCODE_RGUI));
// JOY_AXIS_COUNT also sizes the per-device arrays, so it must equal SDL's own axis count.
static_assert(same(JOY_AXIS_LEFT_X, SDL_CONTROLLER_AXIS_LEFTX) && same(JOY_AXIS_RIGHT_Y, SDL_CONTROLLER_AXIS_RIGHTY) &&
              same(JOY_AXIS_TRIGGER_RIGHT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) &&
              same(JOY_AXIS_COUNT, SDL_CONTROLLER_AXIS_MAX));
static_assert(same(MOUSE_LEFT, SDL_BUTTON_LEFT) && same(MOUSE_MIDDLE, SDL_BUTTON_MIDDLE) &&
              same(MOUSE_RIGHT, SDL_BUTTON_RIGHT));

namespace {

// A binding to a modifier means either of its two keys, as the game names only "Shift", "Ctrl" and so on.
int32_t fold_physical(int32_t key) {
    // The four right-hand modifiers follow the left ones in the same order, so one fixed step maps
    // each to its twin: right shift 229 becomes 229 - 4 = 225.
    if (key >= SDL_SCANCODE_RCTRL && key <= SDL_SCANCODE_RGUI) {
        return key - (SDL_SCANCODE_RCTRL - SDL_SCANCODE_LCTRL);
    }
    return key;
}

// The same folding for keycodes, so that a binding by logical key also accepts either modifier.
int32_t fold_logical(int32_t key) {
    switch (key) {
    case SDLK_RCTRL:
        return SDLK_LCTRL;
    case SDLK_RSHIFT:
        return SDLK_LSHIFT;
    case SDLK_RALT:
        return SDLK_LALT;
    case SDLK_RGUI:
        return SDLK_LGUI;
    default:
        return key;
    }
}

bool key_matches(const ActionEvent& binding, const InputEvent& event) {
    // A physical key, when set, decides alone; the logical key of such a binding is not consulted.
    if (binding.physical_key != 0) {
        return fold_physical(binding.physical_key) == fold_physical(event.physical_key);
    }
    // The test for 0 keeps a binding with neither key set from matching an event that carries no
    // logical key.
    return binding.logical_key != 0 && fold_logical(binding.logical_key) == fold_logical(event.logical_key);
}

// The raw strength the event gives the binding, or a negative value when the event does not concern it.
float raw_from_event(const ActionEvent& binding, const InputEvent& event) {
    // Must differ from 0, which is a real answer meaning released; _input stores only values of 0
    // or more.
    constexpr float UNRELATED = -1.0f;
    switch (event.kind) {
    case InputKind::Key:
        // Types are compared before keys or indices because index is shared: joystick button 0 and
        // axis 0 hold the same number.
        return binding.type == ActionEvent::Type::Key && key_matches(binding, event) ? (event.pressed ? 1.0f : 0.0f)
                                                                                     : UNRELATED;
    case InputKind::MouseButton:
        return binding.type == ActionEvent::Type::MouseButton && binding.index == event.index
                   ? (event.pressed ? 1.0f : 0.0f)
                   : UNRELATED;
    case InputKind::JoyButton:
        return binding.type == ActionEvent::Type::JoyButton && binding.index == event.index
                   ? (event.pressed ? 1.0f : 0.0f)
                   : UNRELATED;
    case InputKind::JoyAxis:
        // Each binding sees one half of the axis. At -0.8, direction -1 gives 0.8, while direction
        // +1 gives -0.8 clamped to 0, so swinging the stick across also releases the opposite
        // binding.
        return binding.type == ActionEvent::Type::JoyAxis && binding.index == event.index
                   ? std::clamp(event.axis_value * binding.axis_direction, 0.0f, 1.0f)
                   : UNRELATED;
    default:
        return UNRELATED;
    }
}

// Needs from and to to differ. Both callers pass 1 as to, and their earlier tests let only a
// deadzone below 1 through to here.
float inverse_lerp(float from, float to, float value) {
    return (value - from) / (to - from);
}

// What a binding's raw strength means for the action: keys and buttons are all or nothing, an axis counts
// from the deadzone on.
float strength_of(const ActionEvent& binding, float raw, float deadzone) {
    if (binding.type != ActionEvent::Type::JoyAxis) {
        return raw > 0.0f ? 1.0f : 0.0f;
    }
    // Rescales so strength grows from 0 at the deadzone's edge instead of jumping: deadzone 0.5
    // and raw 0.75 give 0.5.
    return raw > deadzone ? std::clamp(inverse_lerp(deadzone, 1.0f, raw), 0.0f, 1.0f) : 0.0f;
}

// action_get_events returns a reference, so the empty answer for an unknown action must outlive
// the call.
const std::vector<ActionEvent> NO_EVENTS;

} // namespace

int32_t us_layout_keycode(int32_t physical_key) {
    // Letters run in the same order in both numberings: KEY_C is two past KEY_A, so it gives
    // SDLK_a + 2, the code of 'c'.
    if (physical_key >= SDL_SCANCODE_A && physical_key <= SDL_SCANCODE_Z) {
        return SDLK_a + (physical_key - SDL_SCANCODE_A);
    }
    // Stops at 9, since the 0 key follows 9 among scancodes but '0' precedes '1' among characters;
    // 0 has its own case below.
    if (physical_key >= SDL_SCANCODE_1 && physical_key <= SDL_SCANCODE_9) {
        return SDLK_1 + (physical_key - SDL_SCANCODE_1);
    }
    switch (physical_key) {
    case SDL_SCANCODE_0:
        return SDLK_0;
    case SDL_SCANCODE_RETURN:
        return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB:
        return SDLK_TAB;
    case SDL_SCANCODE_SPACE:
        return SDLK_SPACE;
    case SDL_SCANCODE_MINUS:
        return SDLK_MINUS;
    case SDL_SCANCODE_EQUALS:
        return SDLK_EQUALS;
    case SDL_SCANCODE_LEFTBRACKET:
        return SDLK_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET:
        return SDLK_RIGHTBRACKET;
    case SDL_SCANCODE_BACKSLASH:
        return SDLK_BACKSLASH;
    case SDL_SCANCODE_SEMICOLON:
        return SDLK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
        return SDLK_QUOTE;
    case SDL_SCANCODE_GRAVE:
        return SDLK_BACKQUOTE;
    case SDL_SCANCODE_COMMA:
        return SDLK_COMMA;
    case SDL_SCANCODE_PERIOD:
        return SDLK_PERIOD;
    case SDL_SCANCODE_SLASH:
        return SDLK_SLASH;
    default:
        break;
    }
    // Keys that print nothing have the same keycode in every layout.
    if (physical_key >= SDL_SCANCODE_CAPSLOCK && physical_key <= SDL_SCANCODE_RGUI) {
        // The macro sets a high bit on the scancode, which keeps these codes apart from those of
        // printed characters.
        return SDL_SCANCODE_TO_KEYCODE(physical_key);
    }
    // 0 stands for no key; action_has_key skips it when comparing logical keys.
    return 0;
}

// This and the other factories set only the fields their type uses and leave the rest at their
// defaults. Two bindings made for the same input therefore compare equal, which the duplicate test
// in action_add_event relies on.
ActionEvent ActionEvent::key(int32_t physical, int32_t logical) {
    return {.type = Type::Key, .physical_key = physical, .logical_key = logical};
}

ActionEvent ActionEvent::mouse_button(int32_t button) {
    return {.type = Type::MouseButton, .index = button};
}

ActionEvent ActionEvent::joy_button(int32_t button) {
    return {.type = Type::JoyButton, .index = button};
}

ActionEvent ActionEvent::joy_axis(int32_t axis, float direction) {
    // Only the sign is kept, so -0.3 and -1 make the same binding; 0 counts as +1.
    return {.type = Type::JoyAxis, .index = axis, .axis_direction = direction < 0.0f ? -1.0f : 1.0f};
}

Input::Input() : Node(std::string(CLASS_NAME)) {
    // First to see every event, paused or not, so the game's nodes read an up-to-date state.
    set_process_mode(ProcessMode::Always);
    set_process_priority(std::numeric_limits<int>::min());
    set_process_input(true);
}

const Input::Action* Input::find(const std::string& action) const {
    const auto it = index_.find(action);
    // The pointer leads into actions_, so it holds only until add_action next grows that vector.
    // Positions in index_ stay right because actions are appended and never removed.
    return it == index_.end() ? nullptr : &actions_[it->second];
}

bool Input::has_action(const std::string& action) const {
    return find(action) != nullptr;
}

void Input::add_action(const std::string& action, float deadzone) {
    // The first call wins: adding the name again does not change its deadzone.
    if (has_action(action)) {
        return;
    }
    // Taken before the push, when size() is exactly the position the new action will get.
    index_.emplace(action, actions_.size());
    actions_.push_back({.name = action, .deadzone = deadzone, .events = {}, .raw = {}});
}

void Input::action_add_event(const std::string& action, const ActionEvent& event) {
    const auto it = index_.find(action);
    if (it == index_.end()) {
        return;
    }
    Action& a = actions_[it->second];
    // All fields are compared, so one axis bound in both directions counts as two bindings.
    if (std::find(a.events.begin(), a.events.end(), event) != a.events.end()) {
        return;
    }
    a.events.push_back(event);
    // events and raw grow together, as raw[i] belongs to events[i] and the loops over them share
    // one index. The new binding reads as released until its next event, even if its key is
    // already down.
    a.raw.push_back(0.0f);
}

const std::vector<ActionEvent>& Input::action_get_events(const std::string& action) const {
    const Action* a = find(action);
    return a != nullptr ? a->events : NO_EVENTS;
}

bool Input::action_has_key(const std::string& action, int32_t physical_key) const {
    // 0 for a key outside the table, in which case only the physical key can match.
    const int32_t logical = us_layout_keycode(physical_key);
    const auto& events = action_get_events(action);
    return std::any_of(events.begin(), events.end(), [&](const ActionEvent& e) {
        // Either key may match here, whereas key_matches looks at the logical key only when no
        // physical one is set.
        return e.type == ActionEvent::Type::Key && ((e.physical_key != 0 && e.physical_key == physical_key) ||
                                                    (e.logical_key != 0 && e.logical_key == logical));
    });
}

std::vector<std::string> Input::get_actions() const {
    std::vector<std::string> names;
    names.reserve(actions_.size());
    // Walks the vector, not index_, which would give the names sorted instead of in the order
    // added.
    for (const auto& a : actions_) {
        names.push_back(a.name);
    }
    return names;
}

float Input::get_action_strength(const std::string& action) const {
    const Action* a = find(action);
    if (a == nullptr) {
        return 0.0f;
    }
    float strength = 0.0f;
    for (size_t i = 0; i < a->events.size(); ++i) {
        // The strongest binding wins and strengths do not add up: a held key (1) with a
        // half-pushed stick still gives 1.
        strength = std::max(strength, strength_of(a->events[i], a->raw[i], a->deadzone));
    }
    return strength;
}

bool Input::is_action_pressed(const std::string& action) const {
    // Strength is already 0 inside the deadzone, so a stick resting slightly off centre does not
    // count as pressed.
    return get_action_strength(action) > 0.0f;
}

// Leaves the deadzone out on purpose of its caller: get_vector applies one to the length of the
// whole vector, not to each axis.
float Input::raw_strength(const std::string& action) const {
    const Action* a = find(action);
    if (a == nullptr) {
        return 0.0f;
    }
    float raw = 0.0f;
    for (float r : a->raw) {
        raw = std::max(raw, r);
    }
    return raw;
}

glm::vec2 Input::get_vector(const std::string& negative_x, const std::string& positive_x, const std::string& negative_y,
                            const std::string& positive_y) const {
    // Opposite directions held together cancel out to 0.
    const glm::vec2 v(raw_strength(positive_x) - raw_strength(negative_x),
                      raw_strength(positive_y) - raw_strength(negative_y));
    float deadzone = 0.0f;
    for (const auto* name : {&negative_x, &positive_x, &negative_y, &positive_y}) {
        const Action* a = find(*name);
        // The four actions' deadzones are averaged: 0.5, 0.5, 0.2 and 0.2 give 0.35. An unknown
        // action counts with the default.
        deadzone += 0.25f * (a != nullptr ? a->deadzone : DEFAULT_DEADZONE);
    }
    const float length = glm::length(v);
    // Also returns for a vector of length 0, which could not be divided by its length below.
    if (length <= deadzone) {
        return glm::vec2(0.0f);
    }
    // Two keys held give (1, 1), length 1.41; dividing brings it to about (0.71, 0.71), so
    // diagonals are no faster than straight moves.
    if (length > 1.0f) {
        return v / length;
    }
    // Keeps the direction and rescales the length past the deadzone: (0.45, 0.6) has length 0.75,
    // which a deadzone of 0.5 turns into 0.5, giving (0.3, 0.4).
    return v * (inverse_lerp(deadzone, 1.0f, length) / length);
}

// Puts everything held back to rest. The list of pads and the pointer position stay, since neither
// is a held state.
void Input::release_all() {
    for (auto& a : actions_) {
        std::fill(a.raw.begin(), a.raw.end(), 0.0f);
    }
    keys_down_.clear();
    mouse_buttons_down_.clear();
    for (auto& [device, axes] : joy_axes_) {
        // The device keeps its entry with zeroed axes; each axis reads 0 until it sends another
        // event.
        axes.fill(0.0f);
    }
}

void Input::release_joy_bindings() {
    for (auto& a : actions_) {
        for (size_t i = 0; i < a.events.size(); ++i) {
            const ActionEvent::Type type = a.events[i].type;
            // Key and mouse bindings keep their strength, so a key held while a pad disconnects
            // stays pressed.
            if (type == ActionEvent::Type::JoyButton || type == ActionEvent::Type::JoyAxis) {
                a.raw[i] = 0.0f;
            }
        }
    }
}

bool Input::is_joy_known(int32_t device) const {
    return std::find(joypads_.begin(), joypads_.end(), device) != joypads_.end();
}

float Input::get_joy_axis(int32_t device, int32_t axis) const {
    const auto it = joy_axes_.find(device);
    // The range test guards the array access below, as callers may pass any axis number.
    if (it == joy_axes_.end() || axis < 0 || axis >= JOY_AXIS_COUNT) {
        return 0.0f;
    }
    return it->second[static_cast<size_t>(axis)];
}

void Input::set_joy_connected(int32_t device, bool connected) {
    if (connected) {
        // A repeated connection event must not list the device twice.
        if (!is_joy_known(device)) {
            joypads_.push_back(device);
        }
        return;
    }
    std::erase(joypads_, device);
    // With its entry gone, get_joy_axis answers 0 for this device.
    joy_axes_.erase(device);
    // A pad pulled out mid-press sends no releases; actions do not know which pad drove them, so every pad's
    // bindings start again from their next event.
    release_joy_bindings();
}

void Input::_input(const InputEvent& event) {
    // Cases that break go on to update the action bindings at the end; those that return have
    // nothing to tell them.
    switch (event.kind) {
    case InputKind::FocusLost:
        // Keys released while another window has the focus never reach us.
        release_all();
        return;
    case InputKind::Key:
        // A repeat of a held key changes nothing, as its first press already set the state.
        if (event.echo) {
            return;
        }
        if (event.pressed) {
            // Stored unfolded, so is_key_pressed tells left shift from right shift although
            // bindings treat them alike.
            keys_down_.insert(event.physical_key);
        } else {
            keys_down_.erase(event.physical_key);
        }
        break;
    case InputKind::MouseButton:
        // Button events carry a position too, so a click updates it without any motion event
        // before it.
        mouse_position_ = event.position;
        if (event.pressed) {
            mouse_buttons_down_.insert(event.index);
        } else {
            mouse_buttons_down_.erase(event.index);
        }
        break;
    case InputKind::MouseMotion:
        mouse_position_ = event.position;
        return;
    case InputKind::JoyConnection:
        // For this kind of event, pressed tells connected from disconnected.
        set_joy_connected(event.device, event.pressed);
        return;
    case InputKind::JoyAxis:
        // The index is checked before it reaches the array, and a NaN or infinite value leaves the
        // last good one in place.
        if (event.index >= 0 && event.index < JOY_AXIS_COUNT && std::isfinite(event.axis_value)) {
            // The first event of a device creates its entry with the other axes at 0.
            joy_axes_[event.device][static_cast<size_t>(event.index)] = std::clamp(event.axis_value, -1.0f, 1.0f);
        }
        break;
    default:
        break;
    }
    // Every action is visited, since one key may drive several.
    for (auto& a : actions_) {
        for (size_t i = 0; i < a.events.size(); ++i) {
            // A negative result leaves the binding as it was, while 0 is stored as a release.
            // Strength is kept per binding, so with W and Up both held for one action, letting go
            // of W leaves the action pressed through Up.
            if (const float raw = raw_from_event(a.events[i], event); raw >= 0.0f) {
                a.raw[i] = raw;
            }
        }
    }
}

} // namespace engine
