// The interface's base element: a rectangle placed by anchors and offsets inside its parent (or the canvas),
// with a minimum size, size flags that containers read, pointer filtering, focus and theme lookups.
// Layout is retained: minimum sizes and theme values are cached, and a change marks the control and its
// ancestors stale; reading a rectangle brings the stale part of the control tree up to date first, and a
// part that is neither stale nor given another rectangle is left as it is.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/rect2.h"
#include "engine/ui/style_box.h"
#include "engine/ui/theme.h"

namespace engine {

class Gui;
class Control;

// A control's own theme, read by it and everything below it. Assigning one makes every control read its
// looks again (themes are set while a screen is built, not per frame).
class ThemeSlot {
public:
    ThemeSlot() = default;
    ThemeSlot(const ThemeSlot&) = delete;
    ThemeSlot& operator=(const ThemeSlot& other) { return *this = other.value_; }
    ThemeSlot& operator=(std::shared_ptr<const Theme> theme);
    const std::shared_ptr<const Theme>& get() const { return value_; }
    operator const std::shared_ptr<const Theme>&() const { return value_; } // NOLINT(google-explicit-constructor)
    const Theme* operator->() const { return value_.get(); }
    const Theme& operator*() const { return *value_; }
    explicit operator bool() const { return value_ != nullptr; }
    bool operator==(std::nullptr_t) const { return value_ == nullptr; }

private:
    std::shared_ptr<const Theme> value_;
};

// Size flags, read by containers. Expand takes a share of the spare room; Fill spreads over the cell.
enum SizeFlags : int {
    SIZE_SHRINK_BEGIN = 0,
    SIZE_FILL = 1,
    SIZE_EXPAND = 2,
    SIZE_EXPAND_FILL = 3,
    SIZE_SHRINK_CENTER = 4,
    SIZE_SHRINK_END = 8,
};

// Stop: takes the pointer; Pass: receives it and lets the control under it have it too; Ignore: transparent.
enum class MouseFilter : uint8_t { Stop, Pass, Ignore };
// None: never focused; Click: by a press; All: by a press and by keyboard or gamepad navigation.
enum class FocusMode : uint8_t { None, Click, All };

enum class LayoutPreset : uint8_t {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    CenterLeft,
    CenterTop,
    CenterRight,
    CenterBottom,
    Center,
    LeftWide,
    TopWide,
    RightWide,
    BottomWide,
    VCenterWide,
    HCenterWide,
    FullRect,
};

// A control class's identity: NODE_CLASS, and the theme reads its looks under the same name.
#define CONTROL_CLASS(Class)                                                                                           \
    NODE_CLASS(Class)                                                                                                  \
    std::string_view theme_type() const override {                                                                     \
        return CLASS_NAME;                                                                                             \
    }

class Control : public CanvasItem {
public:
    Control();
    explicit Control(std::string name);
    ~Control() override;
    NODE_CLASS(Control)
    // The type name the theme is read under, then the base types' names.
    virtual std::string_view theme_type() const { return CLASS_NAME; }
    virtual std::string_view theme_base_type() const { return ""; }

    // Anchors (0..1 of the parent's size) and offsets (units from the anchor), per Side.
    float get_anchor(Side side) const { return anchors_[side]; }
    float get_offset(Side side) const { return offsets_[side]; }
    // keep_offset false moves the offset so the edge stays where it is.
    void set_anchor(Side side, float anchor, bool keep_offset = true);
    void set_offset(Side side, float offset);
    void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
    // Anchors of the preset and offsets that give the control its minimum size at that place (0 margins).
    void set_anchors_and_offsets_preset(LayoutPreset preset);

    // The rectangle in the parent's units (the canvas's for a top-level control).
    glm::vec2 get_position();
    glm::vec2 get_size();
    Rect2 get_rect();
    glm::vec2 get_global_position();
    Rect2 get_global_rect();
    void set_position(glm::vec2 position);
    void set_size(glm::vec2 size);
    void set_global_position(glm::vec2 position);
    // The parent control's size, or the canvas size for a top-level control.
    glm::vec2 get_parent_area_size();

    glm::vec2 get_custom_minimum_size() const { return custom_minimum_size_; }
    void set_custom_minimum_size(glm::vec2 size);
    // The control's own content minimum (text, styles, children for containers).
    virtual glm::vec2 get_minimum_size();
    // max(custom minimum, own minimum), kept until update_minimum_size() or a theme change.
    glm::vec2 get_combined_minimum_size();
    // Call when what get_minimum_size() depends on changed.
    void update_minimum_size();
    // Layout work done on this control, for tests and benchmarks: passes that placed it (or its children)
    // again, and minimum sizes computed rather than read from the cache.
    uint64_t layout_passes() const { return layout_passes_; }
    uint64_t minimum_size_computations() const { return minimum_size_computations_; }

    int size_flags_horizontal = SIZE_FILL;
    int size_flags_vertical = SIZE_FILL;
    float size_flags_stretch_ratio = 1.0f;
    void set_h_size_flags(int flags);
    void set_v_size_flags(int flags);

    MouseFilter mouse_filter = MouseFilter::Stop;
    // Children's drawing and pointer hits are cut to this rectangle.
    bool clip_contents = false;
    std::string tooltip_text;

    FocusMode focus_mode = FocusMode::None;
    void grab_focus();
    void release_focus();
    bool has_focus() const;

    // Theme: a theme set here applies to this control and everything below it.
    ThemeSlot theme;
    void add_theme_color_override(const std::string& name, const Color& c);
    void add_theme_constant_override(const std::string& name, int v);
    void add_theme_font_override(const std::string& name, std::shared_ptr<const Font> f);
    void add_theme_font_size_override(const std::string& name, int size);
    void add_theme_stylebox_override(const std::string& name, std::shared_ptr<const StyleBox> s);
    void remove_theme_font_size_override(const std::string& name);
    bool has_theme_font_size_override(const std::string& name) const;
    bool has_theme_stylebox_override(const std::string& name) const;

    Color get_theme_color(const std::string& name);
    int get_theme_constant(const std::string& name);
    std::shared_ptr<const Font> get_theme_font(const std::string& name = "font");
    int get_theme_font_size(const std::string& name = "font_size");
    // Never null: a missing style reads as an empty one.
    std::shared_ptr<const StyleBox> get_theme_stylebox(const std::string& name);
    // The same looks read under another type name (with no base type), through this control's themes: what
    // the interface draws for the control without being one (its tooltip).
    Color get_theme_color_of(const std::string& name, std::string_view type);
    std::shared_ptr<const Font> get_theme_font_of(const std::string& name, std::string_view type);
    int get_theme_font_size_of(const std::string& name, std::string_view type);
    std::shared_ptr<const StyleBox> get_theme_stylebox_of(const std::string& name, std::string_view type);

    // Whether the local point is inside the control (its own rectangle by default).
    virtual bool has_point(glm::vec2 local);

    Signal<> resized;
    Signal<> minimum_size_changed;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    // Pointer and key events routed to this control, positions in its local units.
    Signal<const InputEvent&> gui_input;
    // Marks the event being routed as taken, so it goes no further.
    void accept_event();

    // The nearest ancestor that is a control, else null (a top-level control).
    Control* get_parent_control() const;
    Control* as_control() override { return this; }
    // The per-tree interface state, null outside a tree.
    Gui* gui() const;

    // Layout: brings every rectangle of this control's top-level tree up to date.
    void ensure_layout();
    // Places a child: sets its rectangle (in this control's units); used by containers.
    void fit_child_in_rect(Control& child, const Rect2& rect);

    void draw_self(Canvas& canvas) override;

protected:
    // Routed pointer and key events, local positions; call accept_event() to stop them.
    virtual void _gui_input(const InputEvent& /*event*/) {}
    // Containers place their children here; size is already set.
    virtual void _sort_children() {}
    virtual void _focus_changed(bool /*focused*/) {}
    virtual void _hover_changed(bool /*hovered*/) {}
    // During layout, before the size changes (a wrapped label's height follows its width).
    virtual void _size_changing(glm::vec2 /*from*/, glm::vec2 /*to*/) {}
    // Hands the tree's events to the interface; an override in a top-level control calls this one too.
    void _input(const InputEvent& event) override;
    void _visibility_changed() override;

    // Marks this control's placement, and its children's, stale (and its ancestors', which place it).
    void queue_layout();
    // Drops the cached minimum size of this control and its ancestors (whose minimum may follow it), without
    // the minimum_size_changed signal.
    void invalidate_minimum_size();
    // Layout inputs kept in public fields, which change without a setter: the interface compares this
    // fingerprint each frame and lays the control out again when it differs. Overrides mix in their own.
    virtual uint64_t layout_fingerprint() const;
    static uint64_t mix(uint64_t seed, uint64_t value);
    bool is_hovered() const { return hovered_; }

private:
    friend class Gui;
    struct Overrides {
        std::map<std::string, Color> colors;
        std::map<std::string, int> constants;
        std::map<std::string, std::shared_ptr<const Font>> fonts;
        std::map<std::string, int> font_sizes;
        std::map<std::string, std::shared_ptr<const StyleBox>> styles;
    };
    // Theme values read so far, each under its kind, type and name; emptied when the overrides change, the
    // control joins or leaves the tree, or any theme changes (the theme generation moves).
    struct ThemeCache {
        enum Kind : uint8_t { COLOR, CONSTANT, FONT, FONT_SIZE, STYLE };
        struct Entry {
            Kind kind;
            std::string type;
            std::string name;
            Color color;
            int number = 0;
            std::shared_ptr<const Font> font;
            std::shared_ptr<const StyleBox> style;
        };
        std::vector<Entry> entries;
        uint64_t generation = 0;
        // A control reads its looks in the same order every frame: the entry after the last one read is
        // tried first.
        size_t next = 0;
    };
    template <typename T, typename Own, typename Lookup>
    std::optional<T> theme_lookup(Own own, Lookup lookup, std::string_view only_type);
    ThemeCache::Entry* cached(ThemeCache::Kind kind, std::string_view type, const std::string& name);
    ThemeCache::Entry* remember(ThemeCache::Kind kind, std::string_view type, const std::string& name);
    Color read_color(const std::string& name, std::string_view only_type);
    int read_constant(const std::string& name);
    std::shared_ptr<const Font> read_font(const std::string& name, std::string_view only_type);
    int read_font_size(const std::string& name, std::string_view only_type);
    std::shared_ptr<const StyleBox> read_stylebox(const std::string& name, std::string_view only_type);
    void forget_theme_values();

    Control* layout_root();
    void layout_tree();
    void layout_pass(const Rect2& rect);
    Rect2 anchor_rect(const glm::vec2& parent_size);
    void emit_resized();
    void mark_tree_stale();
    // Compares every control's fingerprint below this one with the last frame's; true when one changed.
    void watch_fingerprints();
    void set_hovered(bool on);
    void set_focused(bool on);
    // Joining and leaving the tree, through the node's own signals so that subclasses' callbacks need not.
    void entered_tree();
    void exiting_tree();

    float anchors_[4] = {0, 0, 0, 0};
    float offsets_[4] = {0, 0, 0, 0};
    glm::vec2 custom_minimum_size_{0.0f};
    Rect2 rect_;
    // Set by a container's placement; anchors and offsets then do not place the control.
    bool placed_by_parent_ = false;
    glm::vec2 last_parent_size_{-1.0f};
    uint64_t layout_generation_ = 0;
    glm::vec2 minimum_cache_{0.0f};
    uint64_t minimum_generation_ = 0;
    bool minimum_valid_ = false;
    uint64_t fingerprint_ = 0;
    uint64_t layout_passes_ = 0;
    uint64_t minimum_size_computations_ = 0;
    ThemeCache theme_cache_;
    // At the root of a layout: the controls whose size changed, told once the layout is done.
    std::vector<NodeRef<Control>> resized_pending_;
    bool layout_dirty_ = true;
    bool resize_pending_ = false;
    bool in_layout_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    // The parent as a control, kept while in the tree (where the parent cannot change).
    Control* parent_control_ = nullptr;
    bool parent_control_known_ = false;
    NodeRef<Gui> gui_;
    Overrides overrides_;
};

class Button;
// The first visible button at or below node whose text is exactly `text`, in tree order; null when none.
// Tests press buttons found this way.
Button* find_button_by_text(Node* node, std::string_view text);

} // namespace engine
