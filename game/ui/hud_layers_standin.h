// Stand-in: QNV33HUD … QNV38HUD layers — the HUD layers of the social, quest and item subsystems on the
// interface's root: named, empty surfaces that ignore the pointer, in their drawing order.
#pragma once

#include <array>

#include "engine/ui/control.h"

namespace QNHUDLayers {
inline constexpr std::array<const char*, 7> NAMES{"QNV33HUD", "QNV34HUD", "QNV65Chat", "QNV8HUD",
                                                  "QNV36HUD", "QNV37HUD", "QNV38HUD"};
inline void add_all(engine::Control& root) {
    for (const char* name : NAMES) {
        auto* layer = root.add_new<engine::Control>(name);
        layer->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        layer->mouse_filter = engine::MouseFilter::Ignore;
    }
}
} // namespace QNHUDLayers
