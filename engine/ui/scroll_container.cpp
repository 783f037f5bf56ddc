// A scrolled, clipped view.
#include "engine/ui/scroll_container.h"

#include <algorithm>

namespace engine {

namespace {

// Shows children through a clipped view and moves them by scroll_, the view's offset into the
// content. The wheel, a dragged finger and ensure_control_visible all end in set_scroll, which
// clamps the offset and queues a layout; _sort_children then places the children at -scroll_. The
// scroll limit, the layout and the bar all derive from content_size.
constexpr float BAR_WIDTH = 4.0f;
constexpr Color BAR_COLOR(1.0f, 1.0f, 1.0f, 0.25f);

bool scrolls(ScrollMode m) {
    return m != ScrollMode::Disabled;
}

} // namespace

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    // Children may be larger than the view and start at negative positions, so the part outside
    // has to be cut off.
    clip_contents = true;
    mouse_filter = MouseFilter::Stop;
}

glm::vec2 ScrollContainer::get_minimum_size() {
    glm::vec2 m(0.0f);
    for (Control* c : sorted_children()) {
        m = glm::max(m, c->get_combined_minimum_size());
    }
    return {scrolls(horizontal_scroll_mode) ? 0.0f : m.x, scrolls(vertical_scroll_mode) ? 0.0f : m.y};
}

glm::vec2 ScrollContainer::content_size() {
    const glm::vec2 view = get_size();
    glm::vec2 m(0.0f);
    for (Control* c : sorted_children()) {
        m = glm::max(m, c->get_combined_minimum_size());
    }
    // A scrolling axis is at least as long as the view: a child needing 500 in a view of 200 gives
    // 500, one needing 100 gives 200. A disabled axis equals the view, so its scroll limit is 0.
    return {scrolls(horizontal_scroll_mode) ? std::max(view.x, m.x) : view.x,
            scrolls(vertical_scroll_mode) ? std::max(view.y, m.y) : view.y};
}

glm::vec2 ScrollContainer::get_max_scroll() {
    return glm::max(content_size() - get_size(), glm::vec2(0.0f));
}

glm::vec2 ScrollContainer::get_scroll() {
    ensure_layout();
    return scroll_;
}

void ScrollContainer::set_scroll(glm::vec2 scroll) {
    // The limit depends on the sizes of the view and the children, so pending layout is settled
    // before clamping.
    ensure_layout();
    scroll_ = glm::clamp(scroll, glm::vec2(0.0f), get_max_scroll());
    queue_layout();
}

void ScrollContainer::ensure_control_visible(Control& control) {
    if (!is_ancestor_of(&control)) {
        return;
    }
    const Rect2 r = control.get_global_rect();
    const glm::vec2 top = r.position - get_global_position(); // in view units
    const glm::vec2 view = get_size();
    glm::vec2 s = get_scroll();
    // Moves down just far enough to show the bottom edge, but never past the top edge. View 100,
    // scroll 50, control at 120 with height 30: min(170, max(50, 100)) = 100. A control taller
    // than the view is aligned at its top.
    s = glm::min(s + top, glm::max(s, s + top + r.size - view));
    set_scroll(s);
}

void ScrollContainer::_sort_children() {
    // The content may have shrunk or the view grown since the offset was set. The field is used
    // directly because get_scroll would ask for layout from inside layout.
    scroll_ = glm::clamp(scroll_, glm::vec2(0.0f), get_max_scroll());
    const glm::vec2 content = content_size();
    for (Control* c : sorted_children()) {
        fit_child_in_rect(*c, Rect2(-scroll_, content));
    }
    sort_children.emit();
}

void ScrollContainer::_gui_input(const InputEvent& event) {
    switch (event.kind) {
    case InputKind::MouseWheel:
        // Vertical scrolling goes first; horizontal movement counts only when the vertical branch
        // is not taken. An axis with no room leaves the event unaccepted.
        if (get_max_scroll().y > 0.0f && event.relative.y != 0.0f) {
            set_scroll(get_scroll() - glm::vec2(0.0f, event.relative.y * wheel_step));
            accept_event();
        } else if (get_max_scroll().x > 0.0f && event.relative.x != 0.0f) {
            set_scroll(get_scroll() + glm::vec2(event.relative.x * wheel_step, 0.0f));
            accept_event();
        }
        break;
    case InputKind::TouchDown:
        // The latest finger down takes over the drag; moves and releases of other fingers are then
        // ignored.
        drag_finger_ = event.index;
        drag_last_ = event.position;
        accept_event();
        break;
    case InputKind::TouchDrag:
        if (event.index == drag_finger_) {
            // The content follows the finger: moving it up by 15 raises the vertical offset by 15.
            set_scroll(get_scroll() - (event.position - drag_last_));
            drag_last_ = event.position;
            accept_event();
        }
        break;
    case InputKind::TouchUp:
        if (event.index == drag_finger_) {
            drag_finger_ = -1;
            accept_event();
        }
        break;
    default:
        break;
    }
}

void ScrollContainer::draw_self(Canvas& canvas) {
    const glm::vec2 view = get_size();
    const glm::vec2 content = content_size();
    if (vertical_scroll_mode != ScrollMode::ShowNever && content.y > view.y && view.y > 0.0f) {
        // The bar's length is the visible share of the view: view 200 and content 800 give 50. At
        // offset 300 of 600 it starts at 150 * 0.5 = 75.
        const float length = view.y * view.y / content.y;
        const float at = (view.y - length) * (scroll_.y / std::max(1.0f, content.y - view.y));
        canvas.draw_rect(Rect2(view.x - BAR_WIDTH, at, BAR_WIDTH, length), BAR_COLOR);
    }
    Control::draw_self(canvas);
}

uint64_t ScrollContainer::layout_fingerprint() const {
    // The factor 16 keeps the axes apart: only horizontal Auto gives 16, only vertical Auto gives
    // 1.
    return mix(Container::layout_fingerprint(),
               static_cast<uint64_t>(horizontal_scroll_mode) * 16 + static_cast<uint64_t>(vertical_scroll_mode));
}

} // namespace engine
