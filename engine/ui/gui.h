// The interface state of one scene tree: the canvas size (a logical size the window is scaled to, or the
// window's own), the canvas layers, pointer routing to controls, hover, focus, tooltips, and recording the
// whole interface into a canvas for drawing.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/input_event.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"

namespace engine {

class SceneTree;
class CanvasLayer;

class Gui : public Node {
    NODE_CLASS(Gui)

public:
    // Made by its tree's service<Gui>().
    explicit Gui(SceneTree& tree);

    SceneTree& tree() const { return *scene_tree_; }

    // The window's size in pixels: the tree's view size (1280×720 until a display sets it).
    glm::ivec2 window_size() const;
    // The logical canvas size the interface is laid out in; (0, 0) means the window's size.
    void set_content_scale_size(glm::ivec2 size);
    glm::ivec2 content_scale_size() const { return content_scale_size_; }
    // The size top-level controls are placed in.
    glm::vec2 canvas_size() const;
    // Canvas units per window pixel, and back: a point of the window in canvas units.
    glm::vec2 window_to_canvas(glm::vec2 pixel) const;
    // Emitted when the window size or the content scale size changes (checked every routed event and draw).
    Signal<> size_changed;

    // Routes a pointer, touch, wheel, key or text event to the controls; true when a control took it.
    // Canvas layers and top-level controls call this from their input callback, once per event.
    bool input(const InputEvent& event);
    // Whether the event last routed was taken by a control (game input can skip it).
    bool last_input_handled() const { return last_handled_; }
    // Whether a control (or the input filter) took this event, routing it first when no layer has yet: game
    // input behind the interface asks this, whatever order the tree delivered the event in.
    bool taken(const InputEvent& event);
    // Game code that routes some events itself sees every event the tree delivers first; when it answers true
    // the event counts as taken and the controls never see it. One filter per tree; null removes it.
    void set_input_filter(std::function<bool(const InputEvent&)> filter) { input_filter_ = std::move(filter); }
    // The topmost visible control that takes the pointer at a canvas point, or null.
    Control* control_at(glm::vec2 canvas_point);

    Control* focus_owner() const { return focus_.get(); }
    Control* hovered() const { return hovered_.get(); }
    // Moves focus to the next (or previous) control with FocusMode::All, in tree order, wrapping around.
    void focus_next(bool backwards = false);

    // Brings the stale part of the layout up to date (and what public fields changed since the last frame),
    // then records all visible canvas items, layer by layer from the lowest (layer 0 and the items under no
    // layer) up, each in tree order, and the tooltip above them all.
    void record(Canvas& canvas);

    // Tooltips: resting the mouse on a control with a tooltip_text (or inside one) for this long on the
    // tree's clock shows the text in a small panel by the pointer; leaving or pressing takes it away.
    void set_tooltip_delay(double seconds) { tooltip_delay_ = seconds; }
    double tooltip_delay() const { return tooltip_delay_; }
    // The control whose tooltip the next record draws, or null.
    Control* tooltip_control();
    // Brings every control's rectangle up to date.
    void update_layout();

    // Called by controls and layers as they enter and leave the tree.
    void add_top_level(Control* control);
    void remove_top_level(Control* control);
    void add_layer(CanvasLayer* layer);
    void remove_layer(CanvasLayer* layer);
    void control_exiting(Control* control);
    void set_focus(Control* control);

    // The transform a canvas layer places its items with (none for layer 0).
    static glm::vec2 layer_offset(const CanvasLayer* layer);
    static float layer_scale(const CanvasLayer* layer);

private:
    // Routes an event the tree delivers to layers and top-level controls, once however many deliver it.
    void route_from_tree(const InputEvent& event);
    struct Layer {
        int number = 0;
        CanvasLayer* node = nullptr; // null: the default layer
    };
    std::vector<Layer> sorted_layers() const;
    std::vector<Control*> roots_of(const CanvasLayer* layer) const;
    bool route_pointer(const InputEvent& event, glm::vec2 canvas_point, int finger);
    bool route_release(const InputEvent& event, glm::vec2 canvas_point, int finger);
    bool deliver(Control* target, const InputEvent& event, glm::vec2 canvas_point);
    void update_hover(glm::vec2 canvas_point);
    void check_size();
    Control* hit(Control& control, glm::vec2 point_in_parent);
    void record_item(Canvas& canvas, CanvasItem& item, glm::vec2 origin, float scale, const Color& modulate);
    // The hovered control or its nearest ancestor with a tooltip; the timer restarts when it changes.
    void follow_tooltip();
    void record_tooltip(Canvas& canvas);

    SceneTree* scene_tree_;
    glm::ivec2 content_scale_size_{0, 0};
    glm::vec2 last_canvas_size_{0.0f};
    glm::ivec2 last_window_size_{0, 0};
    std::vector<Control*> top_level_;
    std::vector<CanvasLayer*> layers_;
    NodeRef<Control> focus_;
    NodeRef<Control> hovered_;
    // The control each pointer went down on (mouse = −1, fingers by index), for its release and drags.
    std::map<int, NodeRef<Control>> pressed_;
    // The mouse's last canvas point, and the tooltip it rests on since when (on the tree's process time).
    glm::vec2 pointer_{0.0f};
    NodeRef<Control> tooltip_owner_;
    double tooltip_since_ = 0.0;
    bool tooltip_dismissed_ = false;
    double tooltip_delay_ = 0.5;
    const InputEvent* routing_ = nullptr;
    uint64_t routing_frame_ = ~0ull;
    bool accepted_ = false;
    bool last_handled_ = false;
    std::function<bool(const InputEvent&)> input_filter_;
    friend class Control;
    friend class CanvasLayer;
};

} // namespace engine
