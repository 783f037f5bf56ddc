// Option lists and their pop-up list of items.
#include "engine/ui/option_button.h"

#include <algorithm>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/gui.h"
#include "engine/ui/panel_container.h"

namespace engine {

namespace {

// Above every interface layer of the game (the loading screen is 200).
constexpr int POPUP_LAYER = 1024;
// Room for the list's open-arrow at the right.
constexpr float ARROW_ROOM = 20.0f;

// The getters return a reference, so the fallback needs an object that outlives the call.
const Variant& null_variant() {
    static const Variant v;
    return v;
}

// Looks at the node itself first, then upwards, passing over nodes that are not Controls or have
// no theme of their own. Gives null if none is found.
std::shared_ptr<const Theme> nearest_theme(Node* from) {
    for (Node* n = from; n != nullptr; n = n->get_parent()) {
        if (auto* c = dynamic_cast<Control*>(n); c != nullptr && c->theme) {
            return c->theme;
        }
    }
    return nullptr;
}

} // namespace

OptionButton::OptionButton(std::string name) : Button(std::move(name)) {
    alignment = HorizontalAlignment::Left;
    // The open list hangs under the tree's root, not under this button, so it would stay behind
    // when the button leaves the tree.
    tree_exiting.connect([this] { close_popup(); });
}

OptionButton::~OptionButton() = default;

void OptionButton::add_item(const std::string& text, int id) {
    // The size is read before the item is added, so the default id equals the new item's index.
    // Ids do not follow when remove_item() shifts the indices.
    items_.push_back({text, id < 0 ? static_cast<int>(items_.size()) : id, Variant(), false});
    // While nothing is selected, adding an item selects the first one, without emitting
    // item_selected.
    if (selected_ < 0) {
        select(0);
    }
    update_minimum_size();
}

std::string OptionButton::get_item_text(int index) const {
    return index >= 0 && index < get_item_count() ? items_[static_cast<size_t>(index)].text : "";
}

void OptionButton::set_item_text(int index, const std::string& text) {
    if (index < 0 || index >= get_item_count()) {
        return;
    }
    items_[static_cast<size_t>(index)].text = text;
    if (index == selected_) {
        show_selected();
    }
    update_minimum_size();
}

int OptionButton::get_item_id(int index) const {
    return index >= 0 && index < get_item_count() ? items_[static_cast<size_t>(index)].id : -1;
}

int OptionButton::get_item_index(int id) const {
    // If several items share an id, the first one is found.
    const auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// The reference points into items_, so adding or removing items can invalidate it.
const Variant& OptionButton::get_item_metadata(int index) const {
    return index >= 0 && index < get_item_count() ? items_[static_cast<size_t>(index)].metadata : null_variant();
}

void OptionButton::set_item_metadata(int index, Variant metadata) {
    if (index >= 0 && index < get_item_count()) {
        items_[static_cast<size_t>(index)].metadata = std::move(metadata);
    }
}

void OptionButton::set_item_disabled(int index, bool disabled) {
    if (index >= 0 && index < get_item_count()) {
        items_[static_cast<size_t>(index)].disabled = disabled;
    }
}

bool OptionButton::is_item_disabled(int index) const {
    return index >= 0 && index < get_item_count() && items_[static_cast<size_t>(index)].disabled;
}

// Keeps the selection on the same item when an earlier one goes: with 2 selected, removing 0 makes
// it 1. Removing the selected item selects the one that takes its place, or the new last one if it
// was at the end. Removing the only item gives −1.
void OptionButton::remove_item(int index) {
    if (index < 0 || index >= get_item_count()) {
        return;
    }
    items_.erase(items_.begin() + index);
    if (selected_ >= get_item_count()) {
        selected_ = get_item_count() - 1;
    } else if (index < selected_) {
        --selected_;
    }
    show_selected();
    update_minimum_size();
}

void OptionButton::clear() {
    close_popup();
    items_.clear();
    // Reset before show_selected(), which uses selected_ as an index into items_.
    selected_ = -1;
    show_selected();
    update_minimum_size();
}

int OptionButton::get_selected_id() const {
    return get_item_id(selected_);
}

const Variant& OptionButton::get_selected_metadata() const {
    return get_item_metadata(selected_);
}

// An index out of range clears the selection and the button's text.
void OptionButton::select(int index) {
    selected_ = index >= 0 && index < get_item_count() ? index : -1;
    show_selected();
}

void OptionButton::show_selected() {
    set_text(selected_ >= 0 ? items_[static_cast<size_t>(selected_)].text : "");
}

void OptionButton::pick(int index) {
    // Closes first, so handlers of item_selected already see the list closed. An invalid or
    // disabled index closes it too, but selects nothing.
    close_popup();
    if (index < 0 || index >= get_item_count() || is_item_disabled(index)) {
        return;
    }
    select(index);
    item_selected.emit(index);
}

glm::vec2 OptionButton::get_minimum_size() {
    // Wide enough for the widest item, so the button does not jump when the selection changes.
    glm::vec2 m = Button::get_minimum_size();
    const auto font = get_theme_font();
    if (font) {
        const int size = get_theme_font_size();
        const float current = font->get_string_size(get_text(), size).x;
        for (const Item& i : items_) {
            m.x = std::max(m.x, m.x - current + font->get_string_size(i.text, size).x);
        }
    }
    return m + glm::vec2(ARROW_ROOM, 0.0f);
}

void OptionButton::_pressed() {
    if (is_popup_open()) {
        close_popup();
    } else if (is_inside_tree() && !items_.empty()) {
        open_popup();
    }
}

void OptionButton::open_popup() {
    auto layer = std::make_unique<CanvasLayer>("OptionPopup");
    layer->layer = POPUP_LAYER;
    // A transparent full-screen catcher: a press beside the list closes it.
    auto* shade = layer->add_new<Control>("Shade");
    shade->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Under the root the list no longer inherits from the button's ancestors, so the theme in
    // force here is handed over.
    shade->theme = nearest_theme(this);
    // The handlers below belong to nodes outside this button, so they hold a checked reference
    // instead of a bare this.
    NodeRef<OptionButton> self(this);
    shade->gui_input.connect([self](const InputEvent& e) {
        // Reacts to the release, not to the press.
        if (self && ((e.kind == InputKind::MouseButton && !e.pressed) || e.kind == InputKind::TouchUp)) {
            self->close_popup();
        }
    });
    auto* panel = shade->add_new<PanelContainer>("List");
    panel->add_theme_stylebox_override("panel", Theme::engine_default()->stylebox("panel", "PopupPanel"));
    auto* column = panel->add_new<VBoxContainer>("Items");
    column->add_theme_constant_override("separation", 0);
    const auto font = get_theme_font();
    const int font_size = get_theme_font_size();
    for (int i = 0; i < get_item_count(); ++i) {
        auto* item = column->add_new<Button>("Item" + std::to_string(i), items_[static_cast<size_t>(i)].text);
        // Only the selected item is drawn with its button background.
        item->flat = i != selected_;
        item->alignment = HorizontalAlignment::Left;
        item->focus_mode = FocusMode::None;
        item->set_disabled(items_[static_cast<size_t>(i)].disabled);
        item->add_theme_font_override("font", font);
        item->add_theme_font_size_override("font_size", font_size);
        item->pressed.connect([self, i] {
            if (self) {
                self->pick(i);
            }
        });
    }
    const Rect2 r = get_global_rect();
    const CanvasLayer* own = get_canvas_layer();
    const float scale = Gui::layer_scale(own);
    // Converts the button's lower left corner from its own layer to the pop-up's coordinates. With
    // scale 2 and no offset, a button at (100, 50) sized 80x20 puts the list at (200, 140), at
    // least 160 wide.
    panel->set_position(Gui::layer_offset(own) + (r.position + glm::vec2(0.0f, r.size.y)) * scale);
    panel->set_custom_minimum_size(glm::vec2(r.size.x * scale, 0.0f));
    popup_ = panel;
    // Taken before the move below, which leaves layer empty.
    popup_layer_ = layer.get();
    get_tree()->root()->add_child(std::move(layer));
}

// Does nothing harmful when no list is open. pick() comes here from a signal of a button inside
// the layer, so the layer is queued for freeing, and the references are reset at once so the list
// counts as closed.
void OptionButton::close_popup() {
    if (Node* layer = popup_layer_.get()) {
        layer->queue_free();
    }
    popup_.reset();
    popup_layer_.reset();
}

} // namespace engine
