// Controls: anchors and offsets, the retained layout of a control tree, cached theme lookups, focus and hover.
#include "engine/ui/control.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"

namespace engine {

namespace {

// Layout rounds: a wrapped label's height follows its width, and resize handlers may move things again.
constexpr int MAX_LAYOUT_ROUNDS = 4;

// The top-level control whose tree is being laid out: it collects the resized controls.
Control* laying_out = nullptr;

// Each edge as a fraction of the parent's size. The presets fill it by position, so the order of
// the fields matters.
struct PresetAnchors {
    float left, top, right, bottom;
};

// Different anchors on an axis make it stretch with the parent; equal ones pin it to a point.
// TopWide is {0, 0, 1, 0}: it stretches across and is pinned to the top.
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
    // A value outside the enum acts like TopLeft.
    return {0, 0, 0, 0};
}

// Where a range of `size` sits at anchor a of a parent span: begin, centre or end aligned.
float preset_offset(float anchor, float size, bool begin_edge) {
    // For a size of 80 the begin and end offsets are 0 and 80 at anchor 0, -40 and 40 at anchor
    // 0.5, and -80 and 0 at anchor 1, so end minus begin is the size in each case.
    if (anchor <= 0.0f) {
        return begin_edge ? 0.0f : size;
    }
    if (anchor >= 1.0f) {
        return begin_edge ? -size : 0.0f;
    }
    return begin_edge ? -size * 0.5f : size * 0.5f;
}

} // namespace

ThemeSlot& ThemeSlot::operator=(std::shared_ptr<const Theme> theme) {
    // Setting the same theme again is not reported. Only the pointer is compared, so looks edited
    // inside a theme go unnoticed here.
    if (theme != value_) {
        value_ = std::move(theme);
        Theme::changed();
    }
    return *this;
}

Control::Control() : Control(std::string()) {}

// Tree membership is followed through signals, so a subclass may override its own enter and exit
// callbacks without calling back here.
Control::Control(std::string name) : CanvasItem(std::move(name)) {
    tree_entered.connect([this] { entered_tree(); });
    tree_exiting.connect([this] { exiting_tree(); });
}

Control::~Control() = default;

// Anchors and offsets.

void Control::set_anchor(Side side, float anchor, bool keep_offset) {
    // Without keep_offset the edge stays where it is: in a parent 400 wide, going from anchor 0
    // with offset 10 to anchor 1 gives offset -390, which is still 10. This needs the old anchor,
    // so it comes before the assignment.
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

// Changes the anchors only. With keep_offsets false the rectangle stays in place and merely
// follows the parent differently from now on; set_anchors_and_offsets_preset is the one that moves
// it.
void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    const PresetAnchors a = preset_anchors(preset);
    set_anchor(SIDE_LEFT, a.left, keep_offsets);
    set_anchor(SIDE_TOP, a.top, keep_offsets);
    set_anchor(SIDE_RIGHT, a.right, keep_offsets);
    set_anchor(SIDE_BOTTOM, a.bottom, keep_offsets);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset) {
    const PresetAnchors a = preset_anchors(preset);
    // Measured once: the offsets do not follow a minimum size that changes later. With a minimum
    // of 80 by 30, BottomRight gives left -80, top -30 and 0 for the other two.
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
    // Brings pending changes in before reading. While the tree is being laid out this returns at
    // once, and the rectangle is the one placed so far.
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
    // One call lays out the whole tree of controls, so the ancestors' rectangles can be read
    // directly below. The sum ends at the first parent that is not a control, which leaves out a
    // canvas layer's offset and scale.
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
    // The move is measured from the current rectangle, so that must be up to date first. Shifting
    // all four offsets by the same amount keeps the size.
    ensure_layout();
    const glm::vec2 delta = position - rect_.position;
    offsets_[SIDE_LEFT] += delta.x;
    offsets_[SIDE_RIGHT] += delta.x;
    offsets_[SIDE_TOP] += delta.y;
    offsets_[SIDE_BOTTOM] += delta.y;
    // Written at once, so that a second move during a layout, when ensure_layout does nothing,
    // starts from the new place.
    rect_.position = position;
    queue_layout();
}

void Control::set_size(glm::vec2 size) {
    ensure_layout();
    const glm::vec2 parent = get_parent_area_size();
    // Solves anchor * parent + offset = position + size for the offset: at x 300 and width 50 in a
    // parent 400 wide with anchor 1, it is -50. The left and top edges stay, and a size below the
    // minimum is raised by layout_pass.
    offsets_[SIDE_RIGHT] = rect_.position.x + size.x - anchors_[SIDE_RIGHT] * parent.x;
    offsets_[SIDE_BOTTOM] = rect_.position.y + size.y - anchors_[SIDE_BOTTOM] * parent.y;
    queue_layout();
}

void Control::set_global_position(glm::vec2 position) {
    const Control* parent = get_parent_control();
    // Positions are relative to the parent control, so its global position is taken off; a
    // top-level control has none to take off.
    set_position(parent != nullptr ? position - const_cast<Control*>(parent)->get_global_position() : position);
}

glm::vec2 Control::get_parent_area_size() {
    // Asking the parent for its size may lay out the tree first.
    if (Control* parent = get_parent_control()) {
        return parent->get_size();
    }
    if (Gui* g = gui()) {
        return g->canvas_size();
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
    // Read before the computation: if a theme changes meanwhile, the result carries the older
    // number and is computed again on the next call.
    const uint64_t generation = Theme::generation();
    if (!minimum_valid_ || minimum_generation_ != generation) {
        ++minimum_size_computations_;
        // The larger of the two on each axis: a custom minimum of (100, 0) with contents of (60,
        // 20) gives (100, 20).
        minimum_cache_ = glm::max(custom_minimum_size_, get_minimum_size());
        minimum_generation_ = generation;
        minimum_valid_ = true;
    }
    return minimum_cache_;
}

void Control::invalidate_minimum_size() {
    // Every ancestor: a container's minimum follows its children's.
    for (Control* c = this; c != nullptr; c = c->get_parent_control()) {
        c->minimum_valid_ = false;
    }
}

void Control::update_minimum_size() {
    // The cache is dropped and the layout marked before the signal, so a handler that asks for a
    // size gets the new one.
    invalidate_minimum_size();
    queue_layout();
    minimum_size_changed.emit();
}

void Control::set_h_size_flags(int flags) {
    // A parent container reads the flags in fit_child_in_rect, so the change needs a layout. A
    // direct write to the field is found later by watch_fingerprints.
    size_flags_horizontal = flags;
    queue_layout();
}

void Control::set_v_size_flags(int flags) {
    size_flags_vertical = flags;
    queue_layout();
}

// Seed and value are treated differently, so the order of mixing counts as well as the values. The
// products wrap at 64 bits, as unsigned arithmetic allows.
uint64_t Control::mix(uint64_t seed, uint64_t value) {
    // splitmix64 over the pair: any changed input moves the whole fingerprint.
    uint64_t z = seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t Control::layout_fingerprint() const {
    uint32_t ratio = 0;
    // The bits of the float are taken as they are; converting to an integer would make 1.25 and
    // 1.5 look the same.
    std::memcpy(&ratio, &size_flags_stretch_ratio, sizeof ratio);
    uint64_t f =
        mix(mix(static_cast<uint64_t>(size_flags_horizontal), static_cast<uint64_t>(size_flags_vertical)), ratio);
    // The children and their order: moving one changes what a container places where.
    for (const auto& child : get_children()) {
        // The address tells only which child it is. What changed inside a child shows in that
        // child's own fingerprint.
        f = mix(f, reinterpret_cast<uintptr_t>(child.get()));
    }
    return f;
}

// Finds changes made by writing fields directly, without a setter that queues a layout. Each
// control compares its fingerprint with the last one seen, then asks its child controls to do the
// same.
void Control::watch_fingerprints() {
    const uint64_t now = layout_fingerprint();
    if (now != fingerprint_) {
        fingerprint_ = now;
        invalidate_minimum_size();
        queue_layout();
    }
    for (size_t i = 0; i < get_child_count(); ++i) {
        if (CanvasItem* item = child_item(i); item != nullptr) {
            // A child that is not a control ends the descent here. Controls below it have no
            // parent control and register as top-level ones in entered_tree.
            if (Control* c = item->as_control()) {
                c->watch_fingerprints();
            }
        }
    }
}

// Focus and hover.

void Control::grab_focus() {
    // Inside the tree gui() is not null, so it needs no further check.
    if (focus_mode == FocusMode::None || !is_inside_tree()) {
        return;
    }
    gui()->set_focus(this);
}

void Control::release_focus() {
    // Without this test a control could take the focus away from another one.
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
    // The flag comes first, then the subclass's hook, then the signal, so both see the new state.
    // Setting the same value again emits nothing.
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
    // Same order as in set_focused: flag, hook, signal.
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
    // The point is relative to the control's own top-left corner. Reading the size may run a
    // layout.
    return Rect2(glm::vec2(0.0f), get_size()).has_point(local);
}

Control* Control::get_parent_control() const {
    // A separate flag says whether the parent is known, as null is a valid answer for a top-level
    // control. Outside the tree the parent is looked up on each call.
    return parent_control_known_ ? parent_control_ : dynamic_cast<Control*>(get_parent());
}

Gui* Control::gui() const {
    if (!is_inside_tree()) {
        return nullptr;
    }
    // Kept from entering the tree: finding the tree's service is a search of its autoloads.
    if (Gui* kept = gui_.get()) {
        return kept;
    }
    // Reached when no live interface is kept, such as before entered_tree has stored it.
    return &get_tree()->service<Gui>();
}

// Theme.

void Control::add_theme_color_override(const std::string& name, const Color& c) {
    overrides_.colors[name] = c;
    // A colour takes no room, so a redraw is enough. The overrides below may change the minimum
    // size and go through update_minimum_size instead.
    forget_theme_values();
    queue_redraw();
}

void Control::add_theme_constant_override(const std::string& name, int v) {
    overrides_.constants[name] = v;
    forget_theme_values();
    update_minimum_size();
}

void Control::add_theme_font_override(const std::string& name, std::shared_ptr<const Font> f) {
    // A null font is stored but passed over by read_font, so the theme's font shows through.
    overrides_.fonts[name] = std::move(f);
    forget_theme_values();
    update_minimum_size();
}

void Control::add_theme_font_size_override(const std::string& name, int size) {
    overrides_.font_sizes[name] = size;
    forget_theme_values();
    update_minimum_size();
}

void Control::add_theme_stylebox_override(const std::string& name, std::shared_ptr<const StyleBox> s) {
    // A null box is likewise passed over by read_stylebox, though has_theme_stylebox_override
    // still finds the name.
    overrides_.styles[name] = std::move(s);
    forget_theme_values();
    update_minimum_size();
}

void Control::remove_theme_font_size_override(const std::string& name) {
    overrides_.font_sizes.erase(name);
    forget_theme_values();
    update_minimum_size();
}

bool Control::has_theme_font_size_override(const std::string& name) const {
    return overrides_.font_sizes.contains(name);
}

bool Control::has_theme_stylebox_override(const std::string& name) const {
    return overrides_.styles.contains(name);
}

void Control::forget_theme_values() {
    theme_cache_.entries.clear();
    theme_cache_.next = 0;
}

// Finds a look read earlier, or null for the caller to look it up and store it with remember().
// The pointer is good only until the cache next grows or is emptied.
Control::ThemeCache::Entry* Control::cached(ThemeCache::Kind kind, std::string_view type, const std::string& name) {
    // Only in the tree: there the themes above change only through enter and exit, which empty the cache.
    if (!is_inside_tree()) {
        return nullptr;
    }
    const uint64_t generation = Theme::generation();
    // Any theme change empties the whole cache, as there is no telling which entries came from
    // that theme.
    if (theme_cache_.generation != generation) {
        forget_theme_values();
        theme_cache_.generation = generation;
        return nullptr;
    }
    // Names are short and most differ in length: compared inline, as this runs for every look of every frame.
    const auto same = [](const std::string& a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = a.size(); i-- > 0;) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    };
    auto& entries = theme_cache_.entries;
    const auto matches = [&](const ThemeCache::Entry& e) {
        return e.kind == kind && same(e.name, name) && same(e.type, type);
    };
    // Looks tend to be read in the same order each frame, so the entry after the last hit is tried
    // first. With A, B and C stored, reading A scans from the start and sets next to 1; B and then
    // C are found at once.
    if (theme_cache_.next < entries.size() && matches(entries[theme_cache_.next])) {
        return &entries[theme_cache_.next++];
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (matches(entries[i])) {
            theme_cache_.next = i + 1;
            return &entries[i];
        }
    }
    return nullptr;
}

// Adds an entry with blank values, which the caller must fill in right away. Callers try cached()
// first, and that call also brings the cache's generation up to date. Outside the tree nothing is
// kept.
Control::ThemeCache::Entry* Control::remember(ThemeCache::Kind kind, std::string_view type, const std::string& name) {
    if (!is_inside_tree()) {
        return nullptr;
    }
    // Set to the place after the new entry, which is added on the next line.
    theme_cache_.next = theme_cache_.entries.size() + 1;
    return &theme_cache_.entries.emplace_back(ThemeCache::Entry{kind, std::string(type), name, Color(), 0, {}, {}});
}

// Looks in this control's overrides, then in the themes from here up to the root, then in the
// engine's default. Each theme is asked for the control's type and then its base type before the
// next one up, so a near theme's base type wins over a farther theme's exact type.
template <typename T, typename Own, typename Lookup>
std::optional<T> Control::theme_lookup(Own own, Lookup lookup, std::string_view only_type) {
    // Another type's looks are the themes' only: this control's overrides are its own.
    if (only_type.empty()) {
        if (auto v = own(overrides_)) {
            return v;
        }
    }
    // With only_type given, the second name is empty and the search skips it.
    const std::array<std::string_view, 2> types{only_type.empty() ? theme_type() : only_type,
                                                only_type.empty() ? theme_base_type() : std::string_view()};
    const auto search = [&](const Theme& t) -> std::optional<T> {
        for (const std::string_view type : types) {
            if (!type.empty()) {
                if (auto v = lookup(t, std::string(type))) {
                    return v;
                }
            }
        }
        return std::nullopt;
    };
    for (Node* n = this; n != nullptr; n = n->get_parent()) {
        // Nodes that are not controls are passed over rather than ending the walk, so a theme also
        // reaches controls below a plain node or a canvas layer.
        const auto* c = dynamic_cast<Control*>(n);
        if (c != nullptr && c->theme) {
            if (auto v = search(*c->theme)) {
                return v;
            }
        }
    }
    return search(*Theme::engine_default());
}

Color Control::read_color(const std::string& name, std::string_view only_type) {
    // The key holds only_type, empty for the control's own look, so the same name read for another
    // type has its own entry.
    if (const auto* e = cached(ThemeCache::COLOR, only_type, name)) {
        return e->color;
    }
    const auto v = theme_lookup<Color>(
        [&](const Overrides& o) -> std::optional<Color> {
            const auto it = o.colors.find(name);
            return it == o.colors.end() ? std::nullopt : std::optional<Color>(it->second);
        },
        [&](const Theme& t, const std::string& type) { return t.color(name, type); }, only_type);
    // A name found nowhere comes out white, and that answer is kept too, which spares the search
    // next time.
    const Color c = v.value_or(Color::white());
    if (auto* e = remember(ThemeCache::COLOR, only_type, name)) {
        e->color = c;
    }
    return c;
}

Color Control::get_theme_color(const std::string& name) {
    return read_color(name, {});
}

Color Control::get_theme_color_of(const std::string& name, std::string_view type) {
    return read_color(name, type);
}

int Control::read_constant(const std::string& name) {
    if (const auto* e = cached(ThemeCache::CONSTANT, {}, name)) {
        return e->number;
    }
    const auto v = theme_lookup<int>(
        [&](const Overrides& o) -> std::optional<int> {
            const auto it = o.constants.find(name);
            return it == o.constants.end() ? std::nullopt : std::optional<int>(it->second);
        },
        [&](const Theme& t, const std::string& type) { return t.constant(name, type); }, {});
    // A missing constant reads as 0, which a caller cannot tell from one set to 0.
    const int n = v.value_or(0);
    if (auto* e = remember(ThemeCache::CONSTANT, {}, name)) {
        e->number = n;
    }
    return n;
}

int Control::get_theme_constant(const std::string& name) {
    return read_constant(name);
}

std::shared_ptr<const Font> Control::read_font(const std::string& name, std::string_view only_type) {
    if (const auto* e = cached(ThemeCache::FONT, only_type, name)) {
        return e->font;
    }
    using FontPtr = std::shared_ptr<const Font>;
    const auto typed = theme_lookup<FontPtr>(
        [&](const Overrides& o) -> std::optional<FontPtr> {
            // A null font counts as not set, so the search goes on to the themes.
            const auto it = o.fonts.find(name);
            return it == o.fonts.end() || !it->second ? std::nullopt : std::optional<FontPtr>(it->second);
        },
        [&](const Theme& t, const std::string& type) -> std::optional<FontPtr> {
            auto f = t.font(name, type);
            return f ? std::optional<FontPtr>(f) : std::nullopt;
        },
        only_type);
    FontPtr found = typed ? *typed : nullptr;
    // Default fonts are tried only after the name was looked for everywhere, the engine's default
    // theme included. A font named there therefore wins over the default_font of a nearer theme.
    for (Node* n = this; !found && n != nullptr; n = n->get_parent()) {
        const auto* c = dynamic_cast<Control*>(n);
        if (c != nullptr && c->theme && c->theme->default_font) {
            found = c->theme->default_font;
        }
    }
    if (!found) {
        found = Theme::engine_default()->default_font;
    }
    if (auto* e = remember(ThemeCache::FONT, only_type, name)) {
        e->font = found;
    }
    // Still null when even the engine's theme has no default font; Canvas::draw_string records
    // nothing for such text.
    return found;
}

std::shared_ptr<const Font> Control::get_theme_font(const std::string& name) {
    return read_font(name, {});
}

std::shared_ptr<const Font> Control::get_theme_font_of(const std::string& name, std::string_view type) {
    return read_font(name, type);
}

int Control::read_font_size(const std::string& name, std::string_view only_type) {
    if (const auto* e = cached(ThemeCache::FONT_SIZE, only_type, name)) {
        return e->number;
    }
    const auto typed = theme_lookup<int>(
        [&](const Overrides& o) -> std::optional<int> {
            const auto it = o.font_sizes.find(name);
            return it == o.font_sizes.end() ? std::nullopt : std::optional<int>(it->second);
        },
        [&](const Theme& t, const std::string& type) { return t.font_size(name, type); }, only_type);
    int size = typed.value_or(0);
    // A size found by name is used as it is, even 0. Otherwise the nearest theme with a default
    // size above 0 supplies it, and finding one ends the loop through the size test.
    for (Node* n = this; !typed && size <= 0 && n != nullptr; n = n->get_parent()) {
        const auto* c = dynamic_cast<Control*>(n);
        if (c != nullptr && c->theme && c->theme->default_font_size > 0) {
            size = c->theme->default_font_size;
        }
    }
    if (!typed && size <= 0) {
        size = Theme::engine_default()->default_font_size;
    }
    if (auto* e = remember(ThemeCache::FONT_SIZE, only_type, name)) {
        e->number = size;
    }
    return size;
}

int Control::get_theme_font_size(const std::string& name) {
    return read_font_size(name, {});
}

int Control::get_theme_font_size_of(const std::string& name, std::string_view type) {
    return read_font_size(name, type);
}

std::shared_ptr<const StyleBox> Control::read_stylebox(const std::string& name, std::string_view only_type) {
    if (const auto* e = cached(ThemeCache::STYLE, only_type, name)) {
        return e->style;
    }
    using StylePtr = std::shared_ptr<const StyleBox>;
    const auto v = theme_lookup<StylePtr>(
        [&](const Overrides& o) -> std::optional<StylePtr> {
            const auto it = o.styles.find(name);
            return it == o.styles.end() || !it->second ? std::nullopt : std::optional<StylePtr>(it->second);
        },
        [&](const Theme& t, const std::string& type) -> std::optional<StylePtr> {
            auto s = t.stylebox(name, type);
            return s ? std::optional<StylePtr>(s) : std::nullopt;
        },
        only_type);
    // One empty box serves every look that is not found, so callers always get a style box and
    // need no null check.
    static const StylePtr empty = std::make_shared<StyleBoxEmpty>();
    StylePtr style = v ? *v : empty;
    if (auto* e = remember(ThemeCache::STYLE, only_type, name)) {
        e->style = style;
    }
    return style;
}

std::shared_ptr<const StyleBox> Control::get_theme_stylebox(const std::string& name) {
    return read_stylebox(name, {});
}

std::shared_ptr<const StyleBox> Control::get_theme_stylebox_of(const std::string& name, std::string_view type) {
    return read_stylebox(name, type);
}

// Tree membership.

void Control::entered_tree() {
    // Stored first, as get_parent_control and the marking of ancestors below rely on it.
    parent_control_ = dynamic_cast<Control*>(get_parent());
    parent_control_known_ = true;
    gui_.reset(&get_tree()->service<Gui>());
    // No parent control means top-level, even when the parent is a canvas layer or another kind of
    // node.
    if (get_parent_control() == nullptr) {
        gui()->add_top_level(this);
        // Top-level controls hand the tree's events to the interface (routed once however many do).
        set_process_input(true);
    }
    // The themes above and the parent's minimum change with the place in the tree.
    forget_theme_values();
    invalidate_minimum_size();
    queue_layout();
}

void Control::_input(const InputEvent& event) {
    // A nested control may process input for its own ends; only the top-level one passes events
    // on.
    if (get_parent_control() == nullptr) {
        gui()->route_from_tree(event);
    }
}

// Undoes entered_tree. The interface and the parent are told first, while the stored parent can
// still be used; the flags and kept pointers are reset after that.
void Control::exiting_tree() {
    if (Gui* g = get_tree()->find<Gui>()) {
        g->control_exiting(this);
        if (get_parent_control() == nullptr) {
            g->remove_top_level(this);
        }
    }
    if (Control* parent = get_parent_control()) {
        // The parent's minimum size may have counted this control, so it must be measured and
        // placed again.
        parent->invalidate_minimum_size();
        parent->queue_layout();
    }
    forget_theme_values();
    minimum_valid_ = false;
    layout_dirty_ = true;
    // Cleared directly rather than through set_hovered and set_focused, so these two lines emit no
    // signals.
    hovered_ = false;
    focused_ = false;
    parent_control_known_ = false;
    gui_.reset();
}

void Control::_visibility_changed() {
    if (!is_visible()) {
        if (Gui* g = gui()) {
            // To the interface, a hidden control is treated like one leaving the tree, although it
            // stays in it.
            g->control_exiting(this);
        }
    }
    // Containers leave hidden children out of their minimum.
    invalidate_minimum_size();
    queue_layout();
}

// Layout.

void Control::queue_layout() {
    // The whole chain up: each ancestor places the one below it. A pass clears a control's mark before its
    // children are placed, so a mark made meanwhile (a wrapped label's new height) brings another round.
    for (Control* c = this; c != nullptr; c = c->get_parent_control()) {
        c->layout_dirty_ = true;
    }
}

// The highest control reached without a break in the chain of parents. Its layout state stands for
// the whole tree below it.
Control* Control::layout_root() {
    Control* c = this;
    while (Control* p = c->get_parent_control()) {
        c = p;
    }
    return c;
}

// Marks downwards, where queue_layout marks upwards. Each control needs its own mark, because
// layout_pass skips one that is unmarked and keeps its rectangle.
void Control::mark_tree_stale() {
    layout_dirty_ = true;
    for (size_t i = 0; i < get_child_count(); ++i) {
        if (auto* c = dynamic_cast<Control*>(get_child(i))) {
            c->mark_tree_stale();
        }
    }
}

void Control::ensure_layout() {
    Control* root = layout_root();
    // Reading a size while containers place their children leads back here; starting again would
    // recurse without end, so the rectangles are used as they stand.
    if (root->in_layout_) {
        return;
    }
    // A change of canvas size is not announced to controls; it is noticed here by comparing with
    // the size used last time.
    if (root->get_parent_area_size() != root->last_parent_size_) {
        root->layout_dirty_ = true;
    }
    // A theme changed: every control may read other looks (the minimum sizes follow by themselves).
    if (root->layout_generation_ != Theme::generation()) {
        root->layout_generation_ = Theme::generation();
        root->mark_tree_stale();
    }
    if (root->layout_dirty_) {
        root->layout_tree();
    }
}

void Control::layout_tree() {
    // A resize handler may read another top-level tree, which is laid out inside this one's rounds.
    Control* outer = laying_out;
    // The inner loop repeats until no mark is left, and the outer one runs again if a resize
    // handler made a new mark. Both stop after 4 rounds, so controls that keep disturbing each
    // other cost at most 16 passes here; a mark still left waits for the next ensure_layout.
    for (int round = 0; round < MAX_LAYOUT_ROUNDS && layout_dirty_; ++round) {
        in_layout_ = true;
        laying_out = this;
        for (int pass = 0; pass < MAX_LAYOUT_ROUNDS && layout_dirty_; ++pass) {
            last_parent_size_ = get_parent_area_size();
            layout_pass(anchor_rect(last_parent_size_));
        }
        // Cleared before the handlers run, so one that moves a control and then reads its size
        // gets a new layout instead of the early return.
        in_layout_ = false;
        laying_out = outer;
        emit_resized();
    }
}

Rect2 Control::anchor_rect(const glm::vec2& parent_size) {
    // Each edge is its anchor's share of the parent plus its offset: anchors 0 and 1 with offsets
    // 10 and -10 in a width of 400 give 10 to 390, a width of 380. The size may come out negative;
    // layout_pass raises it to the minimum.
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
    if (!layout_dirty_ && r == rect_) {
        return; // nothing below changed and the place is the same: the children keep theirs
    }
    layout_dirty_ = false;
    ++layout_passes_;
    if (r.size != rect_.size) {
        // A control resized in several passes is listed once and so emits resized once, after the
        // passes have settled.
        if (!resize_pending_) {
            resize_pending_ = true;
            (laying_out != nullptr ? laying_out : layout_root())->resized_pending_.emplace_back(this);
        }
        // Called while rect_ still holds the old rectangle; a mark made by the hook is seen by the
        // next pass.
        _size_changing(rect_.size, r.size);
    }
    rect_ = r;
    std::vector<Control*> children;
    for (const auto& child : get_children()) {
        if (auto* c = dynamic_cast<Control*>(child.get())) {
            // Reset before _sort_children, so a mark found afterwards was set by fit_child_in_rect
            // in this very pass.
            c->placed_by_parent_ = false;
            children.push_back(c);
        }
    }
    _sort_children();
    for (Control* c : children) {
        // Children the container did not place, such as hidden ones, follow their own anchors
        // inside the final size.
        if (!c->placed_by_parent_) {
            c->layout_pass(c->anchor_rect(rect_.size));
        }
    }
}

// Meant to be called from a container's _sort_children: it sets the mark that keeps layout_pass
// from placing the child again by its anchors.
void Control::fit_child_in_rect(Control& child, const Rect2& rect) {
    const glm::vec2 min = child.get_combined_minimum_size();
    Rect2 r = rect;
    const auto fit_axis = [](int flags, float& pos, float& size, float min_size) {
        // Filling wins over the shrink flags. Without it, a child with a minimum of 40 in a slot
        // of 100 gets size 40 and moves by 30 when centred, by 60 at the end, or not at all with
        // neither flag. In a slot smaller than its minimum it sticks out at the end.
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
    // In the order the layout reached them; a handler may add, remove or free controls.
    const std::vector<NodeRef<Control>> pending = std::move(resized_pending_);
    // A vector that was moved from has no promised contents, so it is emptied before handlers can
    // add to it.
    resized_pending_.clear();
    for (const NodeRef<Control>& ref : pending) {
        // The reference gives null for a freed control, and a cleared flag means its signal has
        // already gone out. The flag is cleared before emitting, so a resize made by the handler
        // is listed anew.
        if (Control* c = ref.get(); c != nullptr && c->resize_pending_) {
            c->resize_pending_ = false;
            c->resized.emit();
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
        // Outside a tree is_visible_in_tree is false for everything, so only the button's own flag
        // can be asked there.
        if (b->is_inside_tree() ? b->is_visible_in_tree() : b->is_visible()) {
            return b;
        }
    }
    // Goes depth first in child order, the node itself before its children, so with equal captions
    // the first visible button in the tree is returned.
    for (const auto& child : node->get_children()) {
        if (Button* found = find_button_by_text(child.get(), text)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace engine
