// The per-tree interface state: canvas size, routing of pointer and key events, focus, and recording.
#include "engine/ui/gui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_layer.h"

namespace engine {

namespace {

constexpr int32_t KEYCODE_TAB = '\t';
constexpr int MOUSE_POINTER = -1;
// The tooltip's place below and right of the pointer, and its least distance from the canvas's edges.
constexpr glm::vec2 TOOLTIP_OFFSET{12.0f, 20.0f};
constexpr float TOOLTIP_EDGE = 2.0f;

// Works channel by channel, so white leaves the other colour unchanged.
Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Child indexes from the root: sorting by them gives tree order.
std::vector<size_t> tree_path(const Node* node) {
    std::vector<size_t> path;
    // The root has no parent and adds nothing: the second child of the root's first child gives
    // {0, 1}. Paths compare element by element, and a parent's path is a prefix of its
    // descendants' paths, so it sorts before them.
    for (const Node* n = node; n->get_parent() != nullptr; n = n->get_parent()) {
        path.push_back(n->get_index());
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool is_pointer(InputKind k) {
    return k == InputKind::MouseButton || k == InputKind::MouseMotion || k == InputKind::MouseWheel ||
           k == InputKind::TouchDown || k == InputKind::TouchUp || k == InputKind::TouchDrag;
}

} // namespace

Gui::Gui(SceneTree& tree) : Node(std::string(CLASS_NAME)), scene_tree_(&tree) {}

// Sizes.

glm::ivec2 Gui::window_size() const {
    return scene_tree_->view_size();
}

void Gui::set_content_scale_size(glm::ivec2 size) {
    if (size == content_scale_size_) {
        return;
    }
    content_scale_size_ = size;
    // The signal depends on the resulting size, not on this setting: going from (0, 0) to exactly
    // the window's size emits nothing.
    check_size();
}

glm::vec2 Gui::canvas_size() const {
    // Both sides must be positive; (800, 0) falls back to the window's size.
    if (content_scale_size_.x > 0 && content_scale_size_.y > 0) {
        return glm::vec2(content_scale_size_);
    }
    return glm::vec2(window_size());
}

glm::vec2 Gui::window_to_canvas(glm::vec2 pixel) const {
    // The floor of 1 prevents a division by zero while the window has no area. With a 1280×720
    // window and a 640×360 canvas, pixel (100, 50) becomes (50, 25).
    const glm::vec2 window = glm::max(glm::vec2(window_size()), glm::vec2(1.0f));
    return pixel * canvas_size() / window;
}

void Gui::check_size() {
    const glm::vec2 now = canvas_size();
    const glm::ivec2 window = window_size();
    if (now == last_canvas_size_ && window == last_window_size_) {
        return;
    }
    // Both sizes are stored before the signal goes out, so a listener that leads back here finds
    // nothing changed and the signal doesn't repeat.
    last_canvas_size_ = now;
    last_window_size_ = window;
    size_changed.emit();
}

// Registration.

void Gui::add_top_level(Control* control) {
    // A control listed twice would be recorded twice, so a repeated call does nothing.
    if (std::find(top_level_.begin(), top_level_.end(), control) == top_level_.end()) {
        top_level_.push_back(control);
    }
}

void Gui::remove_top_level(Control* control) {
    std::erase(top_level_, control);
}

void Gui::add_layer(CanvasLayer* layer) {
    if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) {
        layers_.push_back(layer);
    }
}

void Gui::remove_layer(CanvasLayer* layer) {
    std::erase(layers_, layer);
}

void Gui::control_exiting(Control* control) {
    // A control leaving (or hidden) takes its focus, hover and held pointers with it, and its subtree's too.
    const auto inside = [control](const Control* c) { return c == control || control->is_ancestor_of(c); };
    if (Control* f = focus_.get(); f != nullptr && inside(f)) {
        // Going through set_focus() lets the control hear that it lost focus, as set_hovered()
        // does for hover below. Held pointers are dropped without a call.
        set_focus(nullptr);
    }
    if (Control* h = hovered_.get(); h != nullptr && inside(h)) {
        h->set_hovered(false);
        hovered_.reset();
    }
    for (auto it = pressed_.begin(); it != pressed_.end();) {
        Control* p = it->second.get();
        // Entries whose control no longer exists are cleared out as well. erase() returns the
        // following iterator, which keeps the loop valid.
        it = p == nullptr || inside(p) ? pressed_.erase(it) : std::next(it);
    }
}

void Gui::set_focus(Control* control) {
    Control* old = focus_.get();
    if (old == control) {
        return;
    }
    // The new owner is in place before either control is told, so their reactions already see it
    // through focus_owner().
    focus_.reset(control);
    if (old != nullptr) {
        old->set_focused(false);
    }
    if (control != nullptr) {
        control->set_focused(true);
    }
}

glm::vec2 Gui::layer_offset(const CanvasLayer* layer) {
    return layer != nullptr ? layer->offset : glm::vec2(0.0f);
}

float Gui::layer_scale(const CanvasLayer* layer) {
    // A scale of zero or less counts as 1, because control_at() and deliver() divide by this
    // value.
    return layer != nullptr && layer->scale > 0.0f ? layer->scale : 1.0f;
}

std::vector<Gui::Layer> Gui::sorted_layers() const {
    // The default layer is in the list from the start, so controls under no layer are drawn and
    // hit even when no canvas layer is registered.
    std::vector<Layer> out{{0, nullptr}};
    for (CanvasLayer* l : layers_) {
        out.push_back({l->layer, l});
    }
    // Equal numbers keep tree order; the default layer comes before layers numbered 0.
    std::stable_sort(out.begin(), out.end(), [](const Layer& a, const Layer& b) {
        if (a.number != b.number) {
            return a.number < b.number;
        }
        if ((a.node == nullptr) != (b.node == nullptr)) {
            return a.node == nullptr;
        }
        // The null test also makes the default layer compare as not less than itself, as the sort
        // requires, and keeps tree_path() from getting null.
        return a.node != nullptr && tree_path(a.node) < tree_path(b.node);
    });
    return out;
}

// Each path is worked out once per control and not again in every comparison. The result runs from
// back to front: record() draws it forwards, control_at() searches it from the end.
std::vector<Control*> Gui::roots_of(const CanvasLayer* layer) const {
    std::vector<std::pair<std::vector<size_t>, Control*>> found;
    for (Control* c : top_level_) {
        if (c->get_canvas_layer() == layer) {
            found.emplace_back(tree_path(c), c);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Control*> out;
    for (auto& f : found) {
        out.push_back(f.second);
    }
    return out;
}

// Layout and recording.

void Gui::update_layout() {
    check_size();
    // The loop runs over a copy, since a change to top_level_ during layout would invalidate its
    // iterators.
    const auto roots = top_level_;
    for (Control* c : roots) {
        c->ensure_layout();
    }
}

void Gui::record(Canvas& canvas) {
    // Size listeners run before layout, so what they change is laid out in this same frame.
    check_size();
    for (Control* c : std::vector<Control*>(top_level_)) {
        // Looks kept in public fields (size flags, a button's icon mode...) may have changed behind the
        // layout's back: they show in this frame, as a setter's change would.
        c->watch_fingerprints();
        c->ensure_layout();
    }
    for (const Layer& layer : sorted_layers()) {
        if (layer.node != nullptr && !layer.node->visible) {
            continue;
        }
        const glm::vec2 origin = layer_offset(layer.node);
        const float scale = layer_scale(layer.node);
        for (Control* c : roots_of(layer.node)) {
            if (c->is_visible_in_tree()) {
                record_item(canvas, *c, origin, scale, Color::white());
            }
        }
    }
    // record_item() leaves the last item's transform and colour set. The tooltip is placed in
    // plain canvas units, untouched by any layer's offset or scale.
    canvas.set_transform(glm::vec2(0.0f), 1.0f);
    canvas.set_modulate(Color::white());
    record_tooltip(canvas);
}

// Tooltips.

void Gui::follow_tooltip() {
    Control* owner = hovered_.get();
    while (owner != nullptr && owner->tooltip_text.empty()) {
        owner = owner->get_parent_control();
    }
    // The comparison is between tooltip owners, not hovered controls: moving between two children
    // without text inside one panel that has it keeps the timer running. A dismissed tooltip
    // therefore stays away until the owner changes.
    if (owner != tooltip_owner_.get()) {
        tooltip_owner_.reset(owner);
        tooltip_since_ = scene_tree_->process_time();
        tooltip_dismissed_ = false;
    }
}

Control* Gui::tooltip_control() {
    // Repeated here because a tooltip_text can be set or cleared while the pointer stays still.
    follow_tooltip();
    Control* owner = tooltip_owner_.get();
    if (owner == nullptr || tooltip_dismissed_ || !owner->is_visible_in_tree()) {
        return nullptr;
    }
    // With a delay of 0.5, an owner taken up at time 10.0 is returned from 10.5 on.
    return scene_tree_->process_time() - tooltip_since_ >= tooltip_delay_ ? owner : nullptr;
}

void Gui::record_tooltip(Canvas& canvas) {
    Control* owner = tooltip_control();
    if (owner == nullptr) {
        return;
    }
    // Panel, font and colour are looked up through the owner, under the tooltip's own theme types.
    const auto panel = owner->get_theme_stylebox_of("panel", "TooltipPanel");
    const auto font = owner->get_theme_font_of("font", "TooltipLabel");
    const int font_size = owner->get_theme_font_size_of("font_size", "TooltipLabel");
    if (!font || font_size <= 0) {
        return;
    }
    const std::string& text = owner->tooltip_text;
    const auto lines = font->break_lines(text, font_size, 0.0f, AutowrapMode::Off);
    const float line = font->get_height(font_size);
    float widest = 0.0f;
    for (const TextLine& l : lines) {
        widest = std::max(widest, l.width);
    }
    // Text that breaks into no lines still gets the height of one.
    const glm::vec2 content(std::ceil(widest), line * static_cast<float>(std::max<size_t>(1, lines.size())));
    const glm::vec2 size = content + panel->get_minimum_size();
    // By the pointer, kept inside the canvas: moved left at the right edge, above the pointer at the bottom.
    const glm::vec2 area = canvas_size();
    glm::vec2 at = pointer_ + TOOLTIP_OFFSET;
    // On an 800×600 canvas, a 200×30 tooltip for a pointer at (700, 590) would start at (712,
    // 610). It passes both edges, so x becomes 800 - 2 - 200 = 598 and y becomes 590 - 2 - 30 =
    // 558.
    if (at.x + size.x > area.x - TOOLTIP_EDGE) {
        at.x = area.x - TOOLTIP_EDGE - size.x;
    }
    if (at.y + size.y > area.y - TOOLTIP_EDGE) {
        at.y = pointer_.y - TOOLTIP_EDGE - size.y;
    }
    // This comes last so that it wins over both moves: a tooltip larger than the canvas shows its
    // top left part.
    at = glm::max(at, glm::vec2(TOOLTIP_EDGE));
    at = glm::floor(at);
    canvas.set_transform(at, 1.0f);
    const Rect2 whole(glm::vec2(0.0f), size);
    panel->draw(canvas, whole);
    const Rect2 inner = panel->content_rect(whole);
    const Color color = owner->get_theme_color_of("font_color", "TooltipLabel");
    // Text is placed by its baseline, so the first line starts one ascent below the top of the
    // content.
    float y = inner.position.y + font->get_ascent(font_size);
    for (const TextLine& l : lines) {
        canvas.draw_string(font, glm::vec2(inner.position.x, y),
                           std::string_view(text).substr(l.begin, l.end - l.begin), HorizontalAlignment::Left, -1.0f,
                           font_size, color);
        y += line;
    }
    canvas.set_transform(glm::vec2(0.0f), 1.0f);
}

void Gui::record_item(Canvas& canvas, CanvasItem& item, glm::vec2 origin, float scale, const Color& modulate) {
    if (!item.is_visible()) {
        return;
    }
    Control* control = item.as_control();
    // origin is the parent's place on the canvas, and the control's own position is scaled before
    // it is added: with origin (100, 50), scale 2 and position (10, 5), the item lands at (120,
    // 60). An item that is no control stays at its parent's place.
    const glm::vec2 at = origin + (control != nullptr ? control->rect_.position : glm::vec2(0.0f)) * scale;
    // modulate is handed down to the children, while self_modulate tints just this item's own
    // drawing. A parent and a child with alpha 0.5 each in modulate draw the child at 0.25.
    const Color inherited = multiply(modulate, item.modulate);
    canvas.set_transform(at, scale);
    canvas.set_modulate(multiply(inherited, item.self_modulate));
    // A material replaces the control's own drawing with a shader rectangle of the same size;
    // on_draw and the children still follow.
    if (item.material && control != nullptr) {
        canvas.draw_shader_rect(item.material, Rect2(glm::vec2(0.0f), control->rect_.size));
    } else {
        item.draw_self(canvas);
    }
    // draw_self() may have moved the transform, so it is set again for the listeners, and once
    // more below before the clip rectangle, which is given in the item's own units.
    canvas.set_transform(at, scale);
    item.on_draw.emit(canvas);
    const bool clip = control != nullptr && control->clip_contents;
    if (clip) {
        canvas.set_transform(at, scale);
        canvas.push_clip(Rect2(glm::vec2(0.0f), control->rect_.size));
    }
    // Index-based: a draw callback may add or remove children.
    for (size_t i = 0; i < item.get_child_count(); ++i) {
        // A child that yields no canvas item is skipped together with everything under it.
        if (CanvasItem* child = item.child_item(i)) {
            record_item(canvas, *child, at, scale, inherited);
        }
    }
    // The value read before the push is used, so push and pop stay paired even if a callback
    // changes clip_contents meanwhile.
    if (clip) {
        canvas.pop_clip();
    }
}

// Input.

bool Gui::taken(const InputEvent& event) {
    // For an event already routed this returns at once, and last_handled_ still holds its result.
    route_from_tree(event);
    return last_handled_;
}

void Gui::route_from_tree(const InputEvent& event) {
    // Every layer and top-level control hands on the same event; it is routed once.
    if (routing_ == &event && routing_frame_ == scene_tree_->process_frames()) {
        return;
    }
    // The frame number is kept with the address because a later event may lie at the same address.
    // Both are set before routing, so a handler that leads back here with this event doesn't route
    // it again.
    routing_ = &event;
    routing_frame_ = scene_tree_->process_frames();
    if (input_filter_ && input_filter_(event)) {
        // input() is skipped on this path, so the result has to be stored here.
        last_handled_ = true;
        return;
    }
    input(event);
}

Control* Gui::hit(Control& control, glm::vec2 point) {
    if (!control.is_visible()) {
        return nullptr;
    }
    // The point comes in the parent's units and is passed down in this control's units, so each
    // level subtracts just its own position.
    const glm::vec2 local = point - control.rect_.position;
    // Children of a clipping control aren't drawn outside it and so can't be hit there. Without
    // clipping, a child that sticks out of its parent can still be hit.
    if (control.clip_contents && !control.has_point(local)) {
        return nullptr;
    }
    // Later children are drawn over earlier ones, and children over their parent, so the search
    // goes backwards and tries the control itself last. The decrement inside the test lets the
    // unsigned index reach 0 without wrapping.
    for (size_t i = control.get_child_count(); i-- > 0;) {
        if (auto* child = dynamic_cast<Control*>(control.get_child(i))) {
            if (Control* found = hit(*child, local)) {
                return found;
            }
        }
    }
    // Ignore rules out just the control itself; its children were tried above.
    return control.mouse_filter != MouseFilter::Ignore && control.has_point(local) ? &control : nullptr;
}

Control* Gui::control_at(glm::vec2 canvas_point) {
    // Hit tests read the controls' rectangles, so pending layout has to be done first.
    update_layout();
    const auto layers = sorted_layers();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (layer->node != nullptr && !layer->node->visible) {
            continue;
        }
        // This undoes the placement in record(): with offset (100, 0) and scale 2, canvas point
        // (140, 60) becomes (20, 30) in the layer.
        const glm::vec2 p = (canvas_point - layer_offset(layer->node)) / layer_scale(layer->node);
        const auto roots = roots_of(layer->node);
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
            if (!(*it)->is_visible_in_tree()) {
                continue;
            }
            if (Control* found = hit(**it, p)) {
                return found;
            }
        }
    }
    return nullptr;
}

bool Gui::deliver(Control* target, const InputEvent& event, glm::vec2 canvas_point) {
    // From the target up: each control sees the event in its own units until one takes it or stops it.
    // A wheel step passes controls that stop the pointer, so a list scrolls under its buttons.
    NodeRef<Control> next(target);
    bool stopped = false;
    while (Control* c = next.get()) {
        // The parent is looked up before any handler runs, since a handler may take c out of the
        // tree, and is held by a NodeRef until the next step.
        Control* parent = c->get_parent_control();
        NodeRef<Control> keep_parent(parent);
        // A paused control (its process mode says so) neither sees nor stops events.
        if (c->can_process() && (c->mouse_filter != MouseFilter::Ignore || !is_pointer(event.kind))) {
            InputEvent local = event;
            if (is_pointer(event.kind)) {
                const CanvasLayer* layer = c->get_canvas_layer();
                // The position is worked out anew for each control on the way up, from the
                // untouched canvas point, so no rounding or shift carries over.
                local.position = (canvas_point - layer_offset(layer)) / layer_scale(layer) - c->get_global_position();
            }
            // A handler's acceptance is read from accepted_, so it is cleared for each control; a
            // leftover true would end the walk here.
            accepted_ = false;
            c->_gui_input(local);
            // The signal goes out only if the control's own handler left the event and the control
            // still exists.
            if (!accepted_ && next.get() != nullptr) {
                c->gui_input.emit(local);
            }
            if (accepted_) {
                return true;
            }
            // mouse_filter stops pointer events alone. Keys and text go on up to the ancestors
            // until one accepts them.
            if (is_pointer(event.kind) && next.get() != nullptr && c->mouse_filter == MouseFilter::Stop) {
                if (event.kind != InputKind::MouseWheel) {
                    return true;
                }
                // The wheel step goes on to the parent, but counts as handled at the end even if
                // no ancestor accepts it.
                stopped = true;
            }
        }
        next = keep_parent;
    }
    return stopped;
}

void Gui::update_hover(glm::vec2 canvas_point) {
    // Stored even when the hovered control stays the same, because the tooltip is placed by this
    // point.
    pointer_ = canvas_point;
    Control* now = control_at(canvas_point);
    Control* before = hovered_.get();
    if (now == before) {
        return;
    }
    hovered_.reset(now);
    if (before != nullptr) {
        before->set_hovered(false);
    }
    if (now != nullptr) {
        now->set_hovered(true);
    }
    // Starts the tooltip's timer at the moment of the change instead of at the next record().
    follow_tooltip();
}

bool Gui::route_pointer(const InputEvent& event, glm::vec2 canvas_point, int finger) {
    Control* target = control_at(canvas_point);
    if (target == nullptr) {
        return false;
    }
    // The press is noted before focus moves and the event is delivered, so if a handler hides or
    // removes the target, control_exiting() can drop the entry again.
    pressed_[finger].reset(target);
    if (target->focus_mode != FocusMode::None) {
        target->grab_focus();
    }
    return deliver(target, event, canvas_point);
}

bool Gui::route_release(const InputEvent& event, glm::vec2 canvas_point, int finger) {
    // A release goes to the control the pointer went down on, wherever it is now.
    const auto it = pressed_.find(finger);
    // No press is on record when the pointer went down over no control or when FocusLost cleared
    // the map. The control under the pointer gets the release then.
    if (it == pressed_.end()) {
        Control* target = control_at(canvas_point);
        return target != nullptr && deliver(target, event, canvas_point);
    }
    Control* target = it->second.get();
    // The entry is erased before delivery, because a handler may change pressed_ through
    // control_exiting() and leave this iterator invalid.
    pressed_.erase(it);
    return target != nullptr && deliver(target, event, canvas_point);
}

bool Gui::input(const InputEvent& event) {
    // Size listeners have to run before the event's position is turned into canvas units and
    // controls are searched.
    check_size();
    bool handled = false;
    const glm::vec2 p = window_to_canvas(event.position);
    switch (event.kind) {
    case InputKind::MouseButton:
        if (event.device < 0) {
            break; // SDL's copy of a touch: the touch itself is routed
        }
        if (event.pressed) {
            tooltip_dismissed_ = true; // a press takes the tooltip away until the pointer rests elsewhere
        }
        // Other buttons reach no control, yet still dismiss the tooltip and refresh the hover.
        if (event.index == MOUSE_LEFT || event.index == MOUSE_RIGHT || event.index == MOUSE_MIDDLE) {
            handled = event.pressed ? route_pointer(event, p, MOUSE_POINTER) : route_release(event, p, MOUSE_POINTER);
        }
        // Done after delivery, since the handlers may have shown, hidden or moved controls under a
        // resting pointer.
        update_hover(p);
        break;
    case InputKind::MouseMotion: {
        if (event.device < 0) {
            break;
        }
        update_hover(p);
        const auto held = pressed_.find(MOUSE_POINTER);
        // While a button is held, motion stays with the pressed control even outside its
        // rectangle. If that control is gone, the motion goes to nobody and not to what lies
        // beneath.
        Control* target = held != pressed_.end() ? held->second.get() : control_at(p);
        handled = target != nullptr && deliver(target, event, p);
        break;
    }
    case InputKind::MouseWheel: {
        // A wheel step goes by position, even while a button is held on another control.
        Control* target = control_at(p);
        handled = target != nullptr && deliver(target, event, p);
        break;
    }
    case InputKind::TouchDown:
        tooltip_dismissed_ = true;
        // The event's index is the finger, so several fingers can each hold a control of their
        // own.
        handled = route_pointer(event, p, event.index);
        break;
    case InputKind::TouchUp:
        handled = route_release(event, p, event.index);
        break;
    case InputKind::TouchDrag: {
        const auto held = pressed_.find(event.index);
        // A finger that went down on no control drags nothing, even when it passes over controls
        // later.
        Control* target = held != pressed_.end() ? held->second.get() : nullptr;
        handled = target != nullptr && deliver(target, event, p);
        break;
    }
    case InputKind::Key:
    case InputKind::TextInput:
        if (Control* f = focus_.get()) {
            // Keys start at the focused control and climb from there. The point is passed along
            // but not used for them.
            handled = deliver(f, event, p);
        }
        // Tab moves focus only when neither the focused control nor its ancestors took it. focus_
        // is read again because a handler may have dropped it; without a focused control, Tab is
        // left unhandled for the game.
        if (!handled && event.kind == InputKind::Key && event.pressed && event.logical_key == KEYCODE_TAB &&
            focus_.get() != nullptr) {
            const Input* keys = scene_tree_->find<Input>();
            const bool shift =
                keys != nullptr && (keys->is_key_pressed(KEY_SHIFT) || keys->is_key_pressed(KEY_RIGHT_SHIFT));
            focus_next(shift);
            handled = true;
        }
        break;
    case InputKind::FocusLost:
        // Releases may not arrive once the window has lost focus, so held pointers are forgotten
        // and later motion isn't taken for a drag.
        pressed_.clear();
        break;
    default:
        break;
    }
    last_handled_ = handled;
    return handled;
}

void Gui::focus_next(bool backwards) {
    std::vector<Control*> order;
    // A std::function, because the lambda has to call itself by name.
    const std::function<void(Node*)> collect = [&](Node* n) {
        auto* c = dynamic_cast<Control*>(n);
        // A hidden control takes its whole subtree out of the order. Nodes that are no controls
        // are passed through, so controls below them are still found.
        if (c != nullptr && !c->is_visible()) {
            return;
        }
        if (c != nullptr && c->focus_mode == FocusMode::All && c->is_visible_in_tree()) {
            order.push_back(c);
        }
        for (size_t i = 0; i < n->get_child_count(); ++i) {
            collect(n->get_child(i));
        }
    };
    collect(scene_tree_->root());
    if (order.empty()) {
        return;
    }
    const auto it = std::find(order.begin(), order.end(), focus_.get());
    // If the focused control isn't in the list, or there is none, moving forwards starts at the
    // first entry and backwards at the last.
    size_t index = 0;
    if (it != order.end()) {
        const size_t at = static_cast<size_t>(it - order.begin());
        // Adding the size before subtracting keeps the unsigned value from wrapping: of 3
        // controls, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going on from 2 gives 0.
        index = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    } else if (backwards) {
        index = order.size() - 1;
    }
    set_focus(order[index]);
}

} // namespace engine
