// Controls: anchors and offsets, the lazy layout of a control tree, theme lookups, focus and hover.
#include "engine/ui/control.h"

#include <algorithm>
#include <array>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"

namespace engine {

namespace {

// Layout rounds: a wrapped label's height follows its width, and resize handlers may move things again.
constexpr int MAX_LAYOUT_ROUNDS = 4;

struct PresetAnchors {
    float left, top, right, bottom;
};

PresetAnchors preset_anchors(LayoutPreset p) {
    switch (p) {
    case LayoutPreset::TopLeft:
        return {0, 0, 0, 0};
    case LayoutPreset::TopRight:
        return {1, 0, 1, 0};
    case LayoutPreset::BottomLeft:
        return {0, 1, 0, 1};
    case LayoutPreset::BottomRight:
        return {1, 1, 1, 1};
    case LayoutPreset::CenterLeft:
        return {0, 0.5f, 0, 0.5f};
    case LayoutPreset::CenterTop:
        return {0.5f, 0, 0.5f, 0};
    case LayoutPreset::CenterRight:
        return {1, 0.5f, 1, 0.5f};
    case LayoutPreset::CenterBottom:
        return {0.5f, 1, 0.5f, 1};
    case LayoutPreset::Center:
        return {0.5f, 0.5f, 0.5f, 0.5f};
    case LayoutPreset::LeftWide:
        return {0, 0, 0, 1};
    case LayoutPreset::TopWide:
        return {0, 0, 1, 0};
    case LayoutPreset::RightWide:
        return {1, 0, 1, 1};
    case LayoutPreset::BottomWide:
        return {0, 1, 1, 1};
    case LayoutPreset::VCenterWide:
        return {0.5f, 0, 0.5f, 1};
    case LayoutPreset::HCenterWide:
        return {0, 0.5f, 1, 0.5f};
    case LayoutPreset::FullRect:
        return {0, 0, 1, 1};
    }
    return {0, 0, 0, 0};
}

// Where a range of `size` sits at anchor a of a parent span: begin, centre or end aligned.
float preset_offset(float anchor, float size, bool begin_edge) {
    if (anchor <= 0.0f) {
        return begin_edge ? 0.0f : size;
    }
    if (anchor >= 1.0f) {
        return begin_edge ? -size : 0.0f;
    }
    return begin_edge ? -size * 0.5f : size * 0.5f;
}

} // namespace

Control::Control() : Control(std::string()) {}

Control::Control(std::string name) : CanvasItem(std::move(name)) {
    tree_entered.connect([this] { entered_tree(); });
    tree_exiting.connect([this] { exiting_tree(); });
}

Control::~Control() = default;

// Anchors and offsets.

void Control::set_anchor(Side side, float anchor, bool keep_offset) {
    if (!keep_offset) {
        const float span =
            side == SIDE_LEFT || side == SIDE_RIGHT ? get_parent_area_size().x : get_parent_area_size().y;
        offsets_[side] += (anchors_[side] - anchor) * span;
    }
    anchors_[side] = anchor;
    queue_layout();
}

void Control::set_offset(Side side, float offset) {
    offsets_[side] = offset;
    queue_layout();
}

void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    const PresetAnchors a = preset_anchors(preset);
    set_anchor(SIDE_LEFT, a.left, keep_offsets);
    set_anchor(SIDE_TOP, a.top, keep_offsets);
    set_anchor(SIDE_RIGHT, a.right, keep_offsets);
    set_anchor(SIDE_BOTTOM, a.bottom, keep_offsets);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset) {
    const PresetAnchors a = preset_anchors(preset);
    const glm::vec2 min = get_combined_minimum_size();
    anchors_[SIDE_LEFT] = a.left;
    anchors_[SIDE_TOP] = a.top;
    anchors_[SIDE_RIGHT] = a.right;
    anchors_[SIDE_BOTTOM] = a.bottom;
    // A wide axis stretches (zero offsets); a point axis gets the minimum size at its anchor.
    const bool wide_x = a.left != a.right;
    const bool wide_y = a.top != a.bottom;
    offsets_[SIDE_LEFT] = wide_x ? 0.0f : preset_offset(a.left, min.x, true);
    offsets_[SIDE_RIGHT] = wide_x ? 0.0f : preset_offset(a.right, min.x, false);
    offsets_[SIDE_TOP] = wide_y ? 0.0f : preset_offset(a.top, min.y, true);
    offsets_[SIDE_BOTTOM] = wide_y ? 0.0f : preset_offset(a.bottom, min.y, false);
    queue_layout();
}

// Rectangles.

glm::vec2 Control::get_position() {
    ensure_layout();
    return rect_.position;
}

glm::vec2 Control::get_size() {
    ensure_layout();
    return rect_.size;
}

Rect2 Control::get_rect() {
    ensure_layout();
    return rect_;
}

glm::vec2 Control::get_global_position() {
    ensure_layout();
    glm::vec2 p = rect_.position;
    for (Control* c = get_parent_control(); c != nullptr; c = c->get_parent_control()) {
        p += c->rect_.position;
    }
    return p;
}

Rect2 Control::get_global_rect() {
    return {get_global_position(), get_size()};
}

void Control::set_position(glm::vec2 position) {
    ensure_layout();
    const glm::vec2 delta = position - rect_.position;
    offsets_[SIDE_LEFT] += delta.x;
    offsets_[SIDE_RIGHT] += delta.x;
    offsets_[SIDE_TOP] += delta.y;
    offsets_[SIDE_BOTTOM] += delta.y;
    rect_.position = position;
    queue_layout();
}

void Control::set_size(glm::vec2 size) {
    ensure_layout();
    const glm::vec2 parent = get_parent_area_size();
    offsets_[SIDE_RIGHT] = rect_.position.x + size.x - anchors_[SIDE_RIGHT] * parent.x;
    offsets_[SIDE_BOTTOM] = rect_.position.y + size.y - anchors_[SIDE_BOTTOM] * parent.y;
    queue_layout();
}

void Control::set_global_position(glm::vec2 position) {
    const Control* parent = get_parent_control();
    set_position(parent != nullptr ? position - const_cast<Control*>(parent)->get_global_position() : position);
}

glm::vec2 Control::get_parent_area_size() {
    if (Control* parent = get_parent_control()) {
        return parent->get_size();
    }
    if (SceneTree* tree = get_tree()) {
        return Gui::of(*tree).canvas_size();
    }
    // Outside a tree there is nothing to measure against: anchors set now keep their offsets.
    return glm::vec2(0.0f);
}

// Minimum size and flags.

void Control::set_custom_minimum_size(glm::vec2 size) {
    if (size == custom_minimum_size_) {
        return;
    }
    custom_minimum_size_ = size;
    update_minimum_size();
}

glm::vec2 Control::get_minimum_size() {
    return glm::vec2(0.0f);
}

glm::vec2 Control::get_combined_minimum_size() {
    return glm::max(custom_minimum_size_, get_minimum_size());
}

void Control::update_minimum_size() {
    queue_layout();
    minimum_size_changed.emit();
}

void Control::set_h_size_flags(int flags) {
    size_flags_horizontal = flags;
    queue_layout();
}

void Control::set_v_size_flags(int flags) {
    size_flags_vertical = flags;
    queue_layout();
}

// Focus and hover.

void Control::grab_focus() {
    if (focus_mode == FocusMode::None || !is_inside_tree()) {
        return;
    }
    gui()->set_focus(this);
}

void Control::release_focus() {
    if (has_focus()) {
        gui()->set_focus(nullptr);
    }
}

bool Control::has_focus() const {
    return focused_;
}

void Control::set_focused(bool on) {
    if (focused_ == on) {
        return;
    }
    focused_ = on;
    _focus_changed(on);
    if (on) {
        focus_entered.emit();
    } else {
        focus_exited.emit();
    }
}

void Control::set_hovered(bool on) {
    if (hovered_ == on) {
        return;
    }
    hovered_ = on;
    _hover_changed(on);
    if (on) {
        mouse_entered.emit();
    } else {
        mouse_exited.emit();
    }
}

void Control::accept_event() {
    if (Gui* g = gui()) {
        g->accepted_ = true;
    }
}

bool Control::has_point(glm::vec2 local) {
    return Rect2(glm::vec2(0.0f), get_size()).has_point(local);
}

Control* Control::get_parent_control() const {
    return dynamic_cast<Control*>(get_parent());
}

Gui* Control::gui() const {
    return is_inside_tree() ? &Gui::of(*get_tree()) : nullptr;
}

// Theme.

void Control::add_theme_color_override(const std::string& name, const Color& c) {
    overrides_.colors[name] = c;
    queue_redraw();
}

void Control::add_theme_constant_override(const std::string& name, int v) {
    overrides_.constants[name] = v;
    update_minimum_size();
}

void Control::add_theme_font_override(const std::string& name, std::shared_ptr<const Font> f) {
    overrides_.fonts[name] = std::move(f);
    update_minimum_size();
}

void Control::add_theme_font_size_override(const std::string& name, int size) {
    overrides_.font_sizes[name] = size;
    update_minimum_size();
}

void Control::add_theme_stylebox_override(const std::string& name, std::shared_ptr<const StyleBox> s) {
    overrides_.styles[name] = std::move(s);
    update_minimum_size();
}

void Control::remove_theme_font_size_override(const std::string& name) {
    overrides_.font_sizes.erase(name);
    update_minimum_size();
}

bool Control::has_theme_font_size_override(const std::string& name) const {
    return overrides_.font_sizes.contains(name);
}

bool Control::has_theme_stylebox_override(const std::string& name) const {
    return overrides_.styles.contains(name);
}

template <typename T, typename Own, typename Lookup> std::optional<T> Control::theme_lookup(Own own, Lookup lookup) {
    if (auto v = own(overrides_)) {
        return v;
    }
    const std::array<std::string, 2> types{std::string(theme_type()), std::string(theme_base_type())};
    const auto search = [&](const Theme& t) -> std::optional<T> {
        for (const std::string& type : types) {
            if (!type.empty()) {
                if (auto v = lookup(t, type)) {
                    return v;
                }
            }
        }
        return std::nullopt;
    };
    for (Node* n = this; n != nullptr; n = n->get_parent()) {
        const auto* c = dynamic_cast<Control*>(n);
        if (c != nullptr && c->theme) {
            if (auto v = search(*c->theme)) {
                return v;
            }
        }
    }
    return search(*Theme::engine_default());
}

Color Control::get_theme_color(const std::string& name) {
    const auto v = theme_lookup<Color>(
        [&](const Overrides& o) -> std::optional<Color> {
            const auto it = o.colors.find(name);
            return it == o.colors.end() ? std::nullopt : std::optional<Color>(it->second);
        },
        [&](const Theme& t, const std::string& type) { return t.color(name, type); });
    return v.value_or(Color::white());
}

int Control::get_theme_constant(const std::string& name) {
    const auto v = theme_lookup<int>(
        [&](const Overrides& o) -> std::optional<int> {
            const auto it = o.constants.find(name);
            return it == o.constants.end() ? std::nullopt : std::optional<int>(it->second);
        },
        [&](const Theme& t, const std::string& type) { return t.constant(name, type); });
    return v.value_or(0);
}

std::shared_ptr<const Font> Control::get_theme_font(const std::string& name) {
    using FontPtr = std::shared_ptr<const Font>;
    const auto typed = theme_lookup<FontPtr>(
        [&](const Overrides& o) -> std::optional<FontPtr> {
            const auto it = o.fonts.find(name);
            return it == o.fonts.end() || !it->second ? std::nullopt : std::optional<FontPtr>(it->second);
        },
        [&](const Theme& t, const std::string& type) -> std::optional<FontPtr> {
            auto f = t.font(name, type);
            return f ? std::optional<FontPtr>(f) : std::nullopt;
        });
    if (typed) {
        return *typed;
    }
    for (Node* n = this; n != nullptr; n = n->get_parent()) {
        const auto* c = dynamic_cast<Control*>(n);
        if (c != nullptr && c->theme && c->theme->default_font) {
            return c->theme->default_font;
        }
    }
    return Theme::engine_default()->default_font;
}

int Control::get_theme_font_size(const std::string& name) {
    const auto typed = theme_lookup<int>(
        [&](const Overrides& o) -> std::optional<int> {
            const auto it = o.font_sizes.find(name);
            return it == o.font_sizes.end() ? std::nullopt : std::optional<int>(it->second);
        },
        [&](const Theme& t, const std::string& type) { return t.font_size(name, type); });
    if (typed) {
        return *typed;
    }
    for (Node* n = this; n != nullptr; n = n->get_parent()) {
        const auto* c = dynamic_cast<Control*>(n);
        if (c != nullptr && c->theme && c->theme->default_font_size > 0) {
            return c->theme->default_font_size;
        }
    }
    return Theme::engine_default()->default_font_size;
}

std::shared_ptr<const StyleBox> Control::get_theme_stylebox(const std::string& name) {
    using StylePtr = std::shared_ptr<const StyleBox>;
    const auto v = theme_lookup<StylePtr>(
        [&](const Overrides& o) -> std::optional<StylePtr> {
            const auto it = o.styles.find(name);
            return it == o.styles.end() || !it->second ? std::nullopt : std::optional<StylePtr>(it->second);
        },
        [&](const Theme& t, const std::string& type) -> std::optional<StylePtr> {
            auto s = t.stylebox(name, type);
            return s ? std::optional<StylePtr>(s) : std::nullopt;
        });
    static const StylePtr empty = std::make_shared<StyleBoxEmpty>();
    return v ? *v : empty;
}

// Tree membership.

void Control::entered_tree() {
    if (get_parent_control() == nullptr) {
        gui()->add_top_level(this);
        // Top-level controls hand the tree's events to the interface (routed once however many do).
        set_process_input(true);
    }
    queue_layout();
}

void Control::_input(const InputEvent& event) {
    if (get_parent_control() == nullptr) {
        gui()->route_from_tree(event);
    }
}

void Control::exiting_tree() {
    if (Gui* g = Gui::find(*get_tree())) {
        g->control_exiting(this);
        if (get_parent_control() == nullptr) {
            g->remove_top_level(this);
        }
    }
    if (Control* parent = get_parent_control()) {
        parent->queue_layout();
    }
    hovered_ = false;
    focused_ = false;
}

void Control::_visibility_changed() {
    if (!is_visible()) {
        if (Gui* g = gui()) {
            g->control_exiting(this);
        }
    }
    queue_layout();
}

// Layout.

void Control::queue_layout() {
    layout_root()->layout_dirty_ = true;
}

Control* Control::layout_root() {
    Control* c = this;
    while (Control* p = c->get_parent_control()) {
        c = p;
    }
    return c;
}

void Control::ensure_layout() {
    Control* root = layout_root();
    if (root->in_layout_) {
        return;
    }
    if (root->get_parent_area_size() != root->last_parent_size_) {
        root->layout_dirty_ = true;
    }
    if (root->layout_dirty_) {
        root->layout_tree();
    }
}

void Control::layout_tree() {
    for (int round = 0; round < MAX_LAYOUT_ROUNDS && layout_dirty_; ++round) {
        in_layout_ = true;
        for (int pass = 0; pass < MAX_LAYOUT_ROUNDS && layout_dirty_; ++pass) {
            layout_dirty_ = false;
            last_parent_size_ = get_parent_area_size();
            layout_pass(anchor_rect(last_parent_size_));
        }
        in_layout_ = false;
        emit_resized();
    }
}

Rect2 Control::anchor_rect(const glm::vec2& parent_size) {
    const float left = anchors_[SIDE_LEFT] * parent_size.x + offsets_[SIDE_LEFT];
    const float top = anchors_[SIDE_TOP] * parent_size.y + offsets_[SIDE_TOP];
    const float right = anchors_[SIDE_RIGHT] * parent_size.x + offsets_[SIDE_RIGHT];
    const float bottom = anchors_[SIDE_BOTTOM] * parent_size.y + offsets_[SIDE_BOTTOM];
    return {glm::vec2(left, top), glm::vec2(right - left, bottom - top)};
}

void Control::layout_pass(const Rect2& rect) {
    // Never smaller than the minimum: the control grows to the right and down.
    Rect2 r = rect;
    r.size = glm::max(r.size, get_combined_minimum_size());
    if (r.size != rect_.size) {
        resize_pending_ = true;
        _size_changing(rect_.size, r.size);
    }
    rect_ = r;
    std::vector<Control*> children;
    for (const auto& child : get_children()) {
        if (auto* c = dynamic_cast<Control*>(child.get())) {
            c->placed_by_parent_ = false;
            children.push_back(c);
        }
    }
    _sort_children();
    for (Control* c : children) {
        if (!c->placed_by_parent_) {
            c->layout_pass(c->anchor_rect(rect_.size));
        }
    }
}

void Control::fit_child_in_rect(Control& child, const Rect2& rect) {
    const glm::vec2 min = child.get_combined_minimum_size();
    Rect2 r = rect;
    const auto fit_axis = [](int flags, float& pos, float& size, float min_size) {
        if ((flags & SIZE_FILL) != 0) {
            return;
        }
        const float spare = std::max(0.0f, size - min_size);
        if ((flags & SIZE_SHRINK_CENTER) != 0) {
            pos += std::floor(spare * 0.5f);
        } else if ((flags & SIZE_SHRINK_END) != 0) {
            pos += spare;
        }
        size = min_size;
    };
    fit_axis(child.size_flags_horizontal, r.position.x, r.size.x, min.x);
    fit_axis(child.size_flags_vertical, r.position.y, r.size.y, min.y);
    child.placed_by_parent_ = true;
    // The offsets follow, so the rectangle stays when the control leaves its container.
    child.offsets_[SIDE_LEFT] = r.position.x - child.anchors_[SIDE_LEFT] * rect_.size.x;
    child.offsets_[SIDE_TOP] = r.position.y - child.anchors_[SIDE_TOP] * rect_.size.y;
    child.offsets_[SIDE_RIGHT] = r.position.x + r.size.x - child.anchors_[SIDE_RIGHT] * rect_.size.x;
    child.offsets_[SIDE_BOTTOM] = r.position.y + r.size.y - child.anchors_[SIDE_BOTTOM] * rect_.size.y;
    child.layout_pass(r);
}

void Control::emit_resized() {
    if (resize_pending_) {
        resize_pending_ = false;
        resized.emit();
    }
    // Index-based: a handler may add or remove children.
    for (size_t i = 0; i < get_child_count(); ++i) {
        if (auto* c = dynamic_cast<Control*>(get_child(i))) {
            c->emit_resized();
        }
    }
}

void Control::draw_self(Canvas& canvas) {
    _draw(canvas);
}

// Lookup for tests and tools.

Button* find_button_by_text(Node* node, std::string_view text) {
    if (node == nullptr) {
        return nullptr;
    }
    if (auto* b = dynamic_cast<Button*>(node); b != nullptr && b->get_text() == text) {
        if (b->is_inside_tree() ? b->is_visible_in_tree() : b->is_visible()) {
            return b;
        }
    }
    for (const auto& child : node->get_children()) {
        if (Button* found = find_button_by_text(child.get(), text)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace engine
