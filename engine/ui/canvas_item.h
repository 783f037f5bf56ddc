// A node drawn on the 2D canvas: visibility, modulate and custom drawing. Controls are canvas items.
#pragma once

#include <vector>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/ui/canvas.h"

namespace engine {

class CanvasLayer;
class Control;

class CanvasItem : public Node {
public:
    CanvasItem() = default;
    explicit CanvasItem(std::string name) : Node(std::move(name)) {}
    NODE_CLASS(CanvasItem)

    void set_visible(bool on);
    bool is_visible() const { return visible_; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and every canvas item above it, and inside a tree.
    bool is_visible_in_tree() const;

    // Multiplies this item and its children; self_modulate only this item.
    Color modulate = Color::white();
    Color self_modulate = Color::white();
    // The product of the modulates from the top of the canvas down to this item (self_modulate excluded).
    Color get_modulate_in_tree() const;

    // Drawn by a 2D shader over its rectangle instead of its own look (a control's full rectangle).
    std::shared_ptr<CanvasShaderMaterial> material;

    // Asks for a redraw. The interface is drawn whole every frame, so this only counts the request.
    void queue_redraw() { ++redraw_requests_; }
    uint64_t redraw_requests() const { return redraw_requests_; }

    // Custom drawing, in this item's local units, after the item's own look.
    Signal<Canvas&> on_draw;
    Signal<> visibility_changed;

    // The canvas layer the item belongs to (its nearest ancestor layer), null for the default layer 0.
    CanvasLayer* get_canvas_layer() const;

    // Records this item's own look in local units; the caller has set the transform.
    virtual void draw_self(Canvas& canvas);

    // This item as a control, or null: a cast the interface makes for every item of every frame.
    virtual Control* as_control() { return nullptr; }
    // The index-th child as a canvas item, or null (not one, or no such child). The answer is kept per index
    // and checked against the child there on each call.
    CanvasItem* child_item(size_t index);

protected:
    virtual void _draw(Canvas& /*canvas*/) {}
    virtual void _visibility_changed() {}

private:
    bool visible_ = true;
    uint64_t redraw_requests_ = 0;
    // Per child index: the child seen there (its address and class) and what it is as a canvas item.
    struct SeenChild {
        const Node* node = nullptr;
        const char* class_name = nullptr;
        CanvasItem* item = nullptr;
    };
    std::vector<SeenChild> seen_children_;
};

} // namespace engine
