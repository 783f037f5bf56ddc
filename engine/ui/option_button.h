// An option list: a button showing the selected item, with items (text, id, metadata) and a selection.
// Pressing it opens a list of the items above the interface; picking one selects it and emits item_selected.
#pragma once

#include <vector>

#include "engine/core/variant.h"
#include "engine/ui/button.h"

namespace engine {

class OptionButton : public Button {
public:
    explicit OptionButton(std::string name = "");
    ~OptionButton() override;
    CONTROL_CLASS(OptionButton)
    std::string_view theme_base_type() const override { return "Button"; }

    // id −1 takes the item's index.
    void add_item(const std::string& text, int id = -1);
    int get_item_count() const { return static_cast<int>(items_.size()); }
    std::string get_item_text(int index) const;
    void set_item_text(int index, const std::string& text);
    int get_item_id(int index) const;
    int get_item_index(int id) const;
    // Null for an index out of range or an item without metadata.
    const Variant& get_item_metadata(int index) const;
    void set_item_metadata(int index, Variant metadata);
    void set_item_disabled(int index, bool disabled);
    bool is_item_disabled(int index) const;
    void remove_item(int index);
    void clear();

    // −1 when nothing is selected. select() does not emit item_selected; a pick from the list does.
    int get_selected() const { return selected_; }
    int get_selected_id() const;
    const Variant& get_selected_metadata() const;
    void select(int index);

    // The list of items while it is open, else null.
    Control* get_popup() const { return popup_.get(); }
    bool is_popup_open() const { return popup_.get() != nullptr; }
    // Selects the item as if it were picked from the list (closing it) and emits item_selected.
    void pick(int index);

    Signal<int> item_selected;

    glm::vec2 get_minimum_size() override;

protected:
    void _pressed() override;

private:
    struct Item {
        std::string text;
        int id = 0;
        Variant metadata;
        bool disabled = false;
    };
    void open_popup();
    void close_popup();
    void show_selected();
    std::vector<Item> items_;
    int selected_ = -1;
    NodeRef<Control> popup_;
    NodeRef<Node> popup_layer_;
};

} // namespace engine
