// Stand-in: QNV33HUD … QNV38HUD layers — the HUD layers of the social, quest and item subsystems on the
// interface's root: named surfaces that ignore the pointer, in their drawing order; QNV8HUD holds only the power
// button that casts the selected legendary power.
#pragma once

#include <array>
#include <cstring>

#include "engine/ui/button.h"
#include "engine/ui/control.h"

class QNV8HUD : public engine::Control {
    BEHAVIOUR_CLASS(QNV8HUD, engine::Control)

    engine::NodeRef<engine::Button> power;

    // Shows the button for an owned selected power: its caption, or the cooldown's whole seconds left, disabled
    // online, while cooling down and for the passives.
    void refresh();

protected:
    void _ready() override;
    void _process(double /*delta*/) override { refresh(); }

private:
    void press();
};

namespace QNHUDLayers {
inline constexpr std::array<const char*, 7> NAMES{"QNV33HUD", "QNV34HUD", "QNV65Chat", "QNV8HUD",
                                                  "QNV36HUD", "QNV37HUD", "QNV38HUD"};
inline void add_all(engine::Control& root) {
    for (const char* name : NAMES) {
        engine::Control* layer = std::strcmp(name, "QNV8HUD") == 0
                                     ? static_cast<engine::Control*>(root.add_new<QNV8HUD>())
                                     : root.add_new<engine::Control>();
        layer->name = name;
        layer->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        layer->mouse_filter = engine::MouseFilter::Ignore;
    }
}
} // namespace QNHUDLayers
