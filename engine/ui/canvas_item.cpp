// Canvas items: visibility and modulate through the tree.
#include "engine/ui/canvas_item.h"

#include "engine/ui/canvas_layer.h"

namespace engine {

namespace {

// Answers what an item inherits by walking up its parents: whether it shows, its tint and its
// layer. Visibility and modulate stop at the first node that is not a canvas item, while the
// search for a layer passes through such nodes. child_item() speeds up the walk downwards by
// remembering casts.
Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

void CanvasItem::set_visible(bool on) {
    if (visible_ == on) {
        return;
    }
    // Set before the hook and the signal, so both see the new state.
    visible_ = on;
    _visibility_changed();
    visibility_changed.emit();
}

bool CanvasItem::is_visible_in_tree() const {
    if (!is_inside_tree()) {
        return false;
    }
    for (const Node* n = this; n != nullptr; n = n->get_parent()) {
        if (const auto* item = dynamic_cast<const CanvasItem*>(n)) {
            if (!item->visible_) {
                return false;
            }
        } else if (const auto* layer = dynamic_cast<const CanvasLayer*>(n)) {
            // The layer's own flag decides; nothing above the layer can hide the item.
            return layer->visible;
        } else {
            break; // a plain node starts a new canvas branch
        }
    }
    return true;
}

Color CanvasItem::get_modulate_in_tree() const {
    Color c = Color::white();
    for (const Node* n = this; n != nullptr; n = n->get_parent()) {
        const auto* item = dynamic_cast<const CanvasItem*>(n);
        if (item == nullptr) {
            break;
        }
        c = multiply(c, item->modulate);
    }
    return c;
}

CanvasLayer* CanvasItem::get_canvas_layer() const {
    for (Node* n = get_parent(); n != nullptr; n = n->get_parent()) {
        if (auto* layer = dynamic_cast<CanvasLayer*>(n)) {
            return layer;
        }
    }
    return nullptr;
}

CanvasItem* CanvasItem::child_item(size_t index) {
    if (index >= get_child_count()) {
        return nullptr;
    }
    Node* child = get_child(index);
    // Sized for all children at once. Entries are not dropped when children go, as each is checked
    // before use.
    if (seen_children_.size() <= index) {
        seen_children_.resize(get_child_count());
    }
    SeenChild& seen = seen_children_[index];
    // The class name too: a freed child's address may be another node's now.
    const char* name = child->class_name().data();
    // Compares the name's address, not its text.
    if (seen.node != child || seen.class_name != name) {
        seen = {child, name, dynamic_cast<CanvasItem*>(child)};
    }
    return seen.item;
}

void CanvasItem::draw_self(Canvas& canvas) {
    _draw(canvas);
}

} // namespace engine
