// Boxes: children in one row (HBox) or column (VBox), spaced by the theme constant "separation". Children
// that expand share the spare room by their stretch ratios.
#pragma once

#include "engine/ui/container.h"

namespace engine {

enum class BoxAlignment : uint8_t { Begin, Center, End };

class BoxContainer : public Container {
    NODE_CLASS(BoxContainer)
    std::string_view theme_base_type() const override { return CLASS_NAME; }

    bool is_vertical() const { return vertical_; }
    // Where the children sit when none expands.
    BoxAlignment alignment = BoxAlignment::Begin;
    glm::vec2 get_minimum_size() override;

protected:
    uint64_t layout_fingerprint() const override;
    BoxContainer(std::string name, bool vertical);
    void _sort_children() override;

private:
    bool vertical_;
};

class VBoxContainer : public BoxContainer {
    CONTROL_CLASS(VBoxContainer)
    explicit VBoxContainer(std::string name = "") : BoxContainer(std::move(name), true) {}
};

class HBoxContainer : public BoxContainer {
    CONTROL_CLASS(HBoxContainer)
    explicit HBoxContainer(std::string name = "") : BoxContainer(std::move(name), false) {}
};

} // namespace engine
