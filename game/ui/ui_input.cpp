// QNUI — routing of touch fingers, the keys and the gamepad buttons the interface reads itself. Every finger is
// routed on its own, so one can steer, one turn the camera and others hold buttons at once; menus act on
// release so that a finger can scroll them. A touch handled here is taken from the engine's own control routing.
#include "game/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/base_button.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/creatures/v62_spell_selector.h"
#include "game/player/player.h"
#include "game/player/v29_jump.h"
#include "game/ui/item_preview.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

// A finger that moves further than this from where it went down scrolls instead of pressing.
constexpr float DRAG_THRESHOLD = 10.0f;
// Stick geometry: the knob's rest inside the 176 × 176 base, its travel and the dead zone.
const glm::vec2 KNOB_REST{58.0f, 58.0f};
// Added to the base's global position, this gives the point that finger offsets are measured from.
const glm::vec2 STICK_HALF{88.0f, 88.0f};
// An offset of this length is full output. steer cuts longer offsets to it, so a finger can go on
// past the base without the knob following it out.
constexpr float STICK_TRAVEL = 66.0f;
constexpr float STICK_DEAD_ZONE = 0.10f;
// A press this close to the base steers; a drag takes the stick over from a little nearer.
constexpr float STICK_PRESS_REACH = 42.0f;
constexpr float STICK_DRAG_REACH = 25.0f;
// A finger holding the spells button that leaves it by more than this gives the press up.
constexpr float SPELLS_REACH = 8.0f;
// The share of the width on the left that never turns the camera.
constexpr float LOOK_SHARE = 0.43f;
// Gamepad buttons as the window numbers them.
constexpr int32_t PAD_A = 0;
constexpr int32_t PAD_B = 1;
constexpr int32_t PAD_X = 2;
constexpr int32_t PAD_Y = 3;
constexpr int32_t PAD_START = 6;
// The touch selection list.
constexpr float SELECTION_MAX = 440.0f;
constexpr float SELECTION_ROW = 66.0f;
constexpr float SELECTION_INSET = 16.0f;
const glm::vec2 SELECTION_BUTTON{330.0f, 64.0f};

bool is_touch(engine::InputKind kind) {
    return kind == engine::InputKind::TouchDown || kind == engine::InputKind::TouchUp ||
           kind == engine::InputKind::TouchDrag;
}

// The stick output for a knob offset v from its rest: v / travel, with the dead zone taken off its length.
glm::vec2 stick_output(glm::vec2 v) {
    // Worked example: an offset of (33, 0) gives a length of 0.5, and (0.5 - 0.1) / 0.9 makes that
    // 0.44. Output therefore grows from zero at the edge of the dead zone instead of jumping to
    // 0.1 there.
    const glm::vec2 a = v / STICK_TRAVEL;
    const float m = glm::length(a);
    // Up to 6.6 units of offset count as rest. Returning here also keeps the division by m below
    // away from a length of zero.
    if (m <= STICK_DEAD_ZONE) {
        return {0.0f, 0.0f};
    }
    return a / m * std::min(1.0f, (m - STICK_DEAD_ZONE) / (1.0f - STICK_DEAD_ZONE));
}

// A null control contains no point, so callers may pass the result of a NodeRef unchecked. A
// positive grow widens the rectangle on its four sides.
bool inside(engine::Control* control, glm::vec2 point, float grow = 0.0f) {
    return control != nullptr && control->get_global_rect().grown(grow).has_point(point);
}

// Depth first below node for a T accepted by take: children last-added first (the topmost) or first-added
// first. Hidden controls, and points outside controls that clip their contents, cut off their subtree.
template <typename T, typename Take> T* search(engine::Node* node, glm::vec2 point, bool topmost, const Take& take) {
    auto* control = dynamic_cast<engine::Control*>(node);
    // Only controls can cut a branch off; a plain node has no rectangle to test, so its children
    // are still searched.
    if (control != nullptr && (!control->is_visible() || (control->clip_contents && !inside(control, point)))) {
        return nullptr;
    }
    const size_t count = node->get_child_count();
    // Children are tried before the node itself, so a nested match wins over the one around it.
    // With three children and topmost set, the order is 2, 1, 0.
    for (size_t i = 0; i < count; ++i) {
        if (T* found = search<T>(node->get_child(topmost ? count - 1 - i : i), point, topmost, take)) {
            return found;
        }
    }
    auto* candidate = dynamic_cast<T*>(node);
    // A candidate that take refuses does not end the search: the callers go on with the remaining
    // siblings and then the ancestors.
    return candidate != nullptr && inside(candidate, point) && take(*candidate) ? candidate : nullptr;
}

bool is_mouse(engine::InputKind kind) {
    return kind == engine::InputKind::MouseButton || kind == engine::InputKind::MouseMotion ||
           kind == engine::InputKind::MouseWheel;
}

// Previews compare pointer positions with their own rectangles, so they get them in the interface's units
// rather than in window pixels.
engine::InputEvent on_canvas(QNUI& ui, const engine::InputEvent& event) {
    engine::InputEvent local = event;
    // Keys and gamepad buttons carry no pointer position to convert, so their events go through as
    // they came.
    if (!is_touch(event.kind) && !is_mouse(event.kind)) {
        return local;
    }
    engine::Gui& gui = ui.get_tree()->service<engine::Gui>();
    const float scale = engine::Gui::layer_scale(&ui);
    // The order matters: window pixels become canvas units first, then the layer's offset comes
    // off, and only then is the layer's scale divided out. route does the same for Finger::point.
    local.position = (gui.window_to_canvas(event.position) - engine::Gui::layer_offset(&ui)) / scale;
    if (event.kind != engine::InputKind::MouseWheel) {
        // A motion is a distance, not a place, so the layer's offset is not subtracted from it.
        local.relative = gui.window_to_canvas(event.relative) / scale;
    }
    return local;
}

// Offers the event to the item previews below node in tree order; true when one took it.
bool offer_to_previews(engine::Node* node, const engine::InputEvent& event) {
    auto* preview = dynamic_cast<QNItemPreview*>(node);
    // A preview that declines the event does not stop the walk; its children and the nodes after
    // it are still asked.
    if (preview != nullptr && preview->is_in_group(QNItemPreview::GROUP) && preview->handle_preview_event(event)) {
        return true;
    }
    for (size_t i = 0; i < node->get_child_count(); ++i) {
        if (offer_to_previews(node->get_child(i), event)) {
            return true;
        }
    }
    return false;
}

// Disabled buttons are passed over rather than returned, so the search may still find an enabled
// button under or around one.
engine::BaseButton* enabled_button_at(engine::Node* node, glm::vec2 point, bool topmost) {
    return search<engine::BaseButton>(node, point, topmost,
                                      [](const engine::BaseButton& b) { return !b.is_disabled(); });
}

} // namespace

// One event restated in the layer's units, built afresh by route and not kept. For an event that
// is no touch, point and motion stay zero and press, release and drag are all false.
struct QNUI::Finger {
    engine::InputKind kind;
    int id;
    glm::vec2 point;  // in units of root's layer
    glm::vec2 motion; // since the finger's last event, same units
    bool press() const { return kind == engine::InputKind::TouchDown; }
    bool release() const { return kind == engine::InputKind::TouchUp; }
    bool drag() const { return kind == engine::InputKind::TouchDrag; }
};

// Every layer and top-level control hands the tree's events to the interface, some before this layer: the
// shell routes each one there first, and what it handles never reaches the controls.
void QNUI::_ready() {
    // The Gui service holds on to the filter, so the filter carries a NodeRef and checks it for
    // every event instead of relying on a bare this.
    engine::NodeRef<QNUI> self(this);
    get_tree()->service<engine::Gui>().set_input_filter([self](const engine::InputEvent& event) {
        QNUI* ui = self.get();
        return ui != nullptr && ui->can_process() && ui->route(event);
    });
}

// Nothing is routed here: route already runs from the filter set in _ready, and a call from this
// method would handle an event twice.
void QNUI::_input(const engine::InputEvent& event) {
    engine::CanvasLayer::_input(event);
}

// Returns true when the interface took the event. The steps run from the topmost surface down:
// selection list, jump, previews, text fields, then buttons. Shortcuts, gamepad, stick and camera
// come last and need a started game that is not paused.
bool QNUI::route(const engine::InputEvent& event) {
    engine::SceneTree* tree = get_tree();
    const auto* rifts = tree->find<V47Rifts>();
    if ((rifts != nullptr && rifts->transition_in_progress) || !root) {
        return false;
    }
    Finger finger{event.kind, event.index, {0.0f, 0.0f}, {0.0f, 0.0f}};
    const bool touch = is_touch(event.kind);
    if (touch) {
        // Touches arrive in window pixels; the rectangles searched below must be current.
        engine::Gui& gui = tree->service<engine::Gui>();
        const float scale = engine::Gui::layer_scale(this);
        finger.point = (gui.window_to_canvas(event.position) - engine::Gui::layer_offset(this)) / scale;
        finger.motion = gui.window_to_canvas(event.relative) / scale;
        gui.update_layout();
    }
    // An open list takes each touch before anything else can, because route_selection returns true
    // for press, drag and release alike.
    if (touch && selection_overlay && route_selection(finger)) {
        return true;
    }
    if (touch && QNV29Jump::touch(*this, event, finger.point)) {
        return true;
    }
    // The only step before the keys that also sees mouse events, so a preview in a menu can be
    // worked with either pointer.
    if (modal && offer_previews(on_canvas(*this, event))) {
        return true;
    }
    if (touch && modal && focus_text_field(finger)) {
        return true;
    }
    if (touch) {
        // A drag over the HUD comes back unhandled from route_hud on purpose; route_stick further
        // down deals with fingers that hold a button.
        const bool handled = menu_surface() != nullptr ? route_menu(finger) : route_hud(finger);
        if (handled) {
            return true;
        }
    }
    // Repeats from a key held down are left out, so holding a shortcut does not run it again and
    // again.
    const bool key_press = event.kind == engine::InputKind::Key && event.pressed && !event.echo;
    // This has to stand before the paused check below: open_modal pauses the game, so Escape would
    // otherwise never get to close the menu.
    if (key_press && event.physical_key == engine::KEY_ESCAPE && modal) {
        clear_modal();
        return true;
    }
    const Game* g = game();
    if (g == nullptr || !g->started || g->paused) {
        return false;
    }
    if (key_press) {
        return route_key(event);
    }
    if (event.kind == engine::InputKind::JoyButton && event.pressed) {
        return route_pad(event);
    }
    // The stick is asked first, and a finger it takes never reaches the camera.
    return touch && (route_stick(finger) || route_look(finger));
}

// An open modal goes before the title screen. Null means that neither is up, and route then sends
// touches to the HUD.
engine::Control* QNUI::menu_surface() const {
    return modal ? modal.get() : title.get();
}

bool QNUI::route_selection(const Finger& finger) {
    engine::Control* list = selection_overlay.get();
    if (finger.press()) {
        selection_start = finger.point;
        selection_dragged = false;
    } else if (finger.release()) {
        if (!selection_dragged) {
            // A release on a disabled row finds no button and closes the list, just like a release
            // outside it.
            if (engine::BaseButton* choice = enabled_button_at(list, finger.point, false)) {
                // The row's action picks the option and calls close_selection. The list is only
                // queued for deletion there, so the row still exists while this call returns.
                choice->press();
            } else {
                close_selection();
            }
        }
    } else {
        // Once set, the flag stays until the next press, so a finger that scrolls and comes back
        // to its start does not choose a row.
        selection_dragged = selection_dragged || glm::length(finger.point - selection_start) > DRAG_THRESHOLD;
        auto* scroll = list->find_child_of_type<engine::ScrollContainer>(true);
        if (selection_dragged && scroll != nullptr) {
            // The contents follow the finger: moving up by 12 gives a motion of -12 and takes the
            // scroll from 100 to 112.
            scroll->set_scroll_vertical(scroll->get_scroll_vertical() - finger.motion.y);
        }
    }
    return true;
}

bool QNUI::offer_previews(const engine::InputEvent& event) {
    return offer_to_previews(modal.get(), event);
}

// Only the press is taken here. The finger's release goes on to route_menu, which has no entry for
// it and swallows it.
bool QNUI::focus_text_field(const Finger& finger) {
    if (!finger.press()) {
        return false;
    }
    auto* field = search<engine::LineEdit>(modal.get(), finger.point, false,
                                           [](const engine::LineEdit& f) { return f.editable; });
    if (field == nullptr) {
        return false;
    }
    field->grab_focus();
    // On mobile the focus alone is not enough; this request carries the field's text, rectangle,
    // length limit and caret to whatever shows the keyboard.
    if (V73Platform::is_mobile()) {
        const int caret = field->get_caret_column();
        screen_keyboard = {true, field->get_text(), field->get_global_rect(), "default", field->max_length, caret,
                           caret};
    }
    return true;
}

// Just the flag is cleared. The rest of the request stays as it was until the next focused field
// overwrites it.
void QNUI::hide_screen_keyboard() {
    screen_keyboard.shown = false;
}

bool QNUI::route_menu(const Finger& finger) {
    if (finger.press()) {
        engine::BaseButton* pressed = touch_button_at(finger.point);
        // The finger is recorded even when it hit no button, so a scroll can start on empty space.
        // Button and scroll area are looked up once, at the press, and keep belonging to the
        // finger wherever it moves.
        menu_touches[finger.id] = {pressed, finger.point, false, scroll_area_at(finger.point)};
        if (pressed != nullptr && !pressed->toggle_mode) {
            show_held(pressed, true);
        }
        return true;
    }
    const auto it = menu_touches.find(finger.id);
    if (finger.release()) {
        // No entry means the press was taken by an earlier step, or reset_touch has dropped the
        // finger since. The release is still swallowed, so it does nothing else.
        if (it == menu_touches.end()) {
            return true;
        }
        // Copied out before the erase, and erased before activate: the button's action may open or
        // close a menu, which clears menu_touches through reset_touch.
        const MenuTouch touch = it->second;
        menu_touches.erase(it);
        engine::BaseButton* pressed = touch.button.get();
        if (pressed != nullptr && !touch.dragged) {
            // This must come before activate. The held look borrows toggle_mode, and with it still
            // set an ordinary button would be handled as a toggle.
            show_held(pressed, false);
            // The finger can slip off a button's edge without passing the drag threshold; then the
            // press is given up.
            if (inside(pressed, finger.point)) {
                activate(*pressed);
            }
        }
        return true;
    }
    if (it == menu_touches.end()) {
        return false;
    }
    MenuTouch& touch = it->second;
    // The distance is measured from the start, not summed along the way: an offset of (6, 8) is
    // exactly 10 and still a press, (6, 9) is a drag.
    if (!touch.dragged && glm::length(finger.point - touch.start) > DRAG_THRESHOLD) {
        touch.dragged = true;
        show_held(touch.button.get(), false);
    }
    // The event that crosses the threshold scrolls by its own motion only; the distance covered
    // before it is not made up.
    if (engine::ScrollContainer* scroll = touch.scroll.get(); touch.dragged && scroll != nullptr) {
        scroll->set_scroll_vertical(scroll->get_scroll_vertical() - finger.motion.y);
    }
    return true;
}

// An option button opens the touch list in place of its own popup, and is tested first so that its
// toggle state never matters here.
void QNUI::activate(engine::BaseButton& button) {
    if (auto* option = dynamic_cast<engine::OptionButton*>(&button)) {
        open_selection(*option);
    } else if (button.toggle_mode) {
        // The state changes before pressed is emitted, so a handler that reads is_pressed sees the
        // new value.
        button.set_pressed(!button.is_pressed());
        button.pressed.emit();
    } else {
        button.press();
    }
}

// Unlike menu buttons, HUD buttons act on the press; the release only ends the hold and emits
// button_up. Touches that hit no button are left for the stick and the camera.
bool QNUI::route_hud(const Finger& finger) {
    if (finger.press()) {
        engine::BaseButton* pressed = touch_button_at(finger.point);
        if (pressed == nullptr) {
            return false;
        }
        // Entered first: a press that opens a menu drops every finger, this one included.
        touch_buttons[finger.id] = pressed;
        show_held(pressed, true);
        // A button_down handler may remove the button, so the reference is checked again before
        // pressed is emitted.
        engine::NodeRef<engine::BaseButton> held(pressed);
        pressed->button_down.emit();
        if (held) {
            held->pressed.emit();
        }
        return true;
    }
    if (!finger.release()) {
        return false;
    }
    const auto it = touch_buttons.find(finger.id);
    if (it == touch_buttons.end()) {
        return false;
    }
    // Taken out of the map before any signal runs, because a handler may call reset_touch and
    // clear the map.
    engine::NodeRef<engine::BaseButton> held = it->second;
    touch_buttons.erase(it);
    if (engine::BaseButton* released = held.get()) {
        show_held(released, false);
        // The release has no tolerance, while a drag may leave the button by SPELLS_REACH.
        // Cancelling comes before button_up, so that signal's handlers find the selector already
        // cancelled.
        if (released == controls["spells"].get() && !inside(released, finger.point)) {
            if (QNV62SpellSelector* selector = spell_selector.get()) {
                selector->cancel();
            }
        }
        released->button_up.emit();
    }
    return true;
}

// Reached only while the game runs unpaused. Escape with a menu open was taken earlier in route,
// so here it opens the pause menu.
bool QNUI::route_key(const engine::InputEvent& event) {
    switch (event.physical_key) {
    case engine::KEY_ESCAPE:
        show_pause();
        return true;
    case engine::KEY_I:
        show_inventory();
        return true;
    case engine::KEY_K:
        show_skills();
        return true;
    case engine::KEY_M:
        show_map();
        return true;
    case engine::KEY_J:
        show_journal();
        return true;
    default:
        return false;
    }
}

// A known button counts as taken even when there is no player or world to act on. route passes
// presses only, and none while the game is paused.
bool QNUI::route_pad(const engine::InputEvent& event) {
    QNPlayer* p = player();
    QNWorld* w = world();
    switch (event.index) {
    case PAD_A:
        if (p != nullptr) {
            QNV29Jump::request(*p);
        }
        return true;
    case PAD_X:
        if (p != nullptr) {
            p->attack();
        }
        return true;
    case PAD_Y:
        if (w != nullptr) {
            w->interact();
        }
        return true;
    case PAD_B:
        if (p != nullptr) {
            p->dodge();
        }
        return true;
    case PAD_START:
        toggle_pause();
        return true;
    default:
        return false;
    }
}

bool QNUI::route_stick(const Finger& finger) {
    engine::Control* base = stick_base.get();
    // One finger owns the stick at a time; a stick_id of -1 means that it is free. A hidden base
    // cannot be grabbed.
    const bool free = stick_id < 0 && base != nullptr && base->is_visible_in_tree();
    if (finger.press() && free && inside(base, finger.point, STICK_PRESS_REACH)) {
        stick_id = finger.id;
        // The centre is fixed when the stick is grabbed, and each later offset of this finger is
        // measured from it.
        stick_center = base->get_global_position() + STICK_HALF;
        steer(finger.point);
        return true;
    }
    if (finger.release()) {
        if (finger.id != stick_id) {
            return false;
        }
        stick_id = -1;
        // Steering to the centre is an offset of zero, which puts the knob back to rest and stops
        // the player.
        steer(stick_center);
        return true;
    }
    if (!finger.drag()) {
        return false;
    }
    // A finger that holds a HUD button never steers, however far it slides: its drags end in this
    // block.
    const auto held = touch_buttons.find(finger.id);
    if (held != touch_buttons.end()) {
        engine::BaseButton* button = held->second.get();
        if (button != nullptr && button == controls["spells"].get() && !inside(button, finger.point, SPELLS_REACH)) {
            if (QNV62SpellSelector* selector = spell_selector.get()) {
                selector->cancel();
            }
        }
        const QNWorld* w = world();
        // Dragging while the attack button is held turns the camera, so one finger can attack and
        // aim. In building mode it does not.
        if (button != nullptr && button == attack_button.get() && (w == nullptr || !w->building)) {
            if (QNPlayer* p = player()) {
                p->look(finger.motion);
            }
        }
        return true;
    }
    // A finger that went down elsewhere may slide onto the stick, but not the one turning the
    // camera, which would otherwise lose its job halfway.
    if (free && finger.id != look_id && inside(base, finger.point, STICK_DRAG_REACH)) {
        stick_id = finger.id;
        stick_center = base->get_global_position() + STICK_HALF;
    }
    if (finger.id == stick_id) {
        steer(finger.point);
        return true;
    }
    return false;
}

void QNUI::steer(glm::vec2 point) {
    glm::vec2 v = point - stick_center;
    // The direction is kept and only the length is cut: (132, 0) becomes (66, 0), which is full
    // output.
    if (const float length = glm::length(v); length > STICK_TRAVEL) {
        v *= STICK_TRAVEL / length;
    }
    if (engine::Control* handle = knob.get()) {
        handle->set_position(KNOB_REST + v);
    }
    if (QNPlayer* p = player()) {
        // The player keeps this value until it is written again, so letting go has to pass through
        // here or through reset_touch.
        p->touch_move = stick_output(v);
    }
}

bool QNUI::route_look(const Finger& finger) {
    if (finger.press()) {
        // One finger turns the camera at a time. On a root 1000 units wide, a press has to land to
        // the right of 430 to become that finger.
        if (look_id >= 0 || finger.point.x <= LOOK_SHARE * root->get_size().x) {
            return false;
        }
        look_id = finger.id;
        return true;
    }
    if (finger.id != look_id) {
        return false;
    }
    if (finger.release()) {
        look_id = -1;
    } else if (QNPlayer* p = player()) {
        p->look(finger.motion);
    }
    return true;
}

// Works the output out again from where the knob stands. steer places the knob at its rest plus
// the cut offset, so this agrees with touch_move.
glm::vec2 QNUI::stick_vector() {
    engine::Control* handle = knob.get();
    return handle != nullptr ? stick_output(handle->get_position() - KNOB_REST) : glm::vec2(0.0f);
}

// Forgets the fingers that are down, along with what they held. clear_modal calls it, so a finger
// that opened or closed a menu cannot go on acting through its old entry.
void QNUI::reset_touch() {
    if (QNV62SpellSelector* selector = spell_selector.get()) {
        selector->cancel();
    }
    attack_held = false;
    stick_id = -1;
    look_id = -1;
    // shown_held_ is the only record of which buttons had toggle_mode borrowed, so they are put
    // back before the list is cleared.
    for (const auto& held : shown_held_) {
        if (engine::BaseButton* button = held.get()) {
            button->set_pressed_no_signal(false);
            button->toggle_mode = false;
        }
    }
    shown_held_.clear();
    touch_buttons.clear();
    menu_touches.clear();
    close_selection();
    if (engine::Control* handle = knob.get()) {
        handle->set_position(KNOB_REST);
    }
    if (QNPlayer* p = player()) {
        p->touch_move = glm::vec2(0.0f);
        p->set_block(false);
    }
}

// A button that is no toggle shows its pressed look through the toggle state, held only while a finger is down.
void QNUI::show_held(engine::BaseButton* button, bool held) {
    if (button == nullptr) {
        return;
    }
    const auto mine = [button](const engine::NodeRef<engine::BaseButton>& b) { return b.get() == button; };
    if (held) {
        // With toggle_mode already set, an entry in the list tells a borrowed toggle from a real
        // one.
        if (button->toggle_mode && std::none_of(shown_held_.begin(), shown_held_.end(), mine)) {
            return; // a real toggle shows its own state
        }
        button->toggle_mode = true;
        button->set_pressed_no_signal(true);
        // One entry per call: two fingers holding the same HUD button add it twice, and the look
        // lasts until both are lifted.
        shown_held_.emplace_back(button);
        return;
    }
    const auto it = std::find_if(shown_held_.begin(), shown_held_.end(), mine);
    // No entry means a real toggle, or a button already put back by reset_touch; its state is not
    // touched.
    if (it == shown_held_.end()) {
        return;
    }
    shown_held_.erase(it);
    if (std::none_of(shown_held_.begin(), shown_held_.end(), mine)) {
        button->set_pressed_no_signal(false);
        button->toggle_mode = false;
    }
}

engine::BaseButton* QNUI::touch_button_at(glm::vec2 point) {
    // With a menu open, the search starts at the menu, so HUD buttons beneath it cannot be found.
    engine::Control* scope = menu_surface();
    engine::Node* from = scope != nullptr ? scope : root.get();
    return from != nullptr ? enabled_button_at(from, point, true) : nullptr;
}

engine::ScrollContainer* QNUI::scroll_area_at(glm::vec2 point) {
    engine::Control* scope = menu_surface();
    return scope != nullptr ? search<engine::ScrollContainer>(scope, point, true,
                                                              [](const engine::ScrollContainer&) { return true; })
                            : nullptr;
}

void QNUI::open_selection(engine::OptionButton& option) {
    close_selection();
    engine::Control* surface = root.get();
    if (surface == nullptr) {
        return;
    }
    const glm::vec2 area = surface->get_size();
    const int count = option.get_item_count();
    // Three options give 66 * 3 + 24 = 222 units of height; seven would need 486, are cut to 440
    // and scroll. The 24 covers the scroll area's insets of 12 above and below.
    const glm::vec2 size{std::min(SELECTION_MAX, area.x - 2.0f * SELECTION_INSET),
                         std::min(SELECTION_MAX, SELECTION_ROW * static_cast<float>(count) + 24.0f)};
    // The furthest corner that still leaves the inset free: in 1280 × 720 a list of 440 × 222
    // gives (824, 482). The max keeps the upper bound from falling below the lower one on a small
    // screen, as clamp requires.
    const glm::vec2 far = glm::max(area - size - SELECTION_INSET, glm::vec2(SELECTION_INSET));
    const glm::vec2 at = glm::clamp(option.get_global_position(), glm::vec2(SELECTION_INSET), far);
    // Added to root and not to the menu, so it lies over the modal; clear_modal therefore has to
    // remove it separately.
    auto* list = surface->add_new<engine::Panel>("V65TouchSelection");
    list->add_theme_stylebox_override("panel", style(engine::Color::hex("152e43"), ACCENT));
    set_rect(list, at, size);
    auto* scroll = list->add_new<engine::ScrollContainer>("Scroll");
    scroll->horizontal_scroll_mode = engine::ScrollMode::Disabled;
    scroll->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    for (engine::Side side : {engine::SIDE_LEFT, engine::SIDE_TOP}) {
        scroll->set_offset(side, 12.0f);
    }
    for (engine::Side side : {engine::SIDE_RIGHT, engine::SIDE_BOTTOM}) {
        scroll->set_offset(side, -12.0f);
    }
    auto* rows = scroll->add_new<engine::VBoxContainer>("Options");
    rows->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    // The option may be gone by the time a row is pressed, hence a reference that is checked in
    // the action.
    engine::NodeRef<engine::OptionButton> owner(&option);
    for (int i = 0; i < count; ++i) {
        engine::Button* choice = button(
            rows, option.get_item_text(i),
            [this, owner, i] {
                if (engine::OptionButton* o = owner.get()) {
                    o->pick(i);
                }
                close_selection();
            },
            SELECTION_BUTTON, i == option.get_selected());
        choice->set_disabled(option.is_item_disabled(i));
    }
    selection_overlay = list;
    selection_start = glm::vec2(0.0f);
    selection_dragged = false;
}

void QNUI::close_selection() {
    if (engine::Control* list = selection_overlay.get()) {
        // Hidden at once but freed later, because the caller can be the action of a row inside
        // this list.
        list->hide();
        list->queue_free();
    }
    selection_overlay.reset();
    selection_dragged = false;
}
