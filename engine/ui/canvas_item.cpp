// Canvas items: visibility and modulate through the tree.
#include "engine/ui/canvas_item.h"

#include "engine/ui/canvas_layer.h"

namespace engine {

namespace {

Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

void CanvasItem::set_visible(bool on) {
    if (visible_ == on) {
        return;
    }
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

void CanvasItem::draw_self(Canvas& canvas) {
    _draw(canvas);
}

} // namespace engine
