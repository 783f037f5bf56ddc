// Stand-in: QNV33HUD … QNV38HUD layers — the HUD layers of the social, quest and item subsystems on the
// interface's root: named surfaces that ignore the pointer, in their drawing order; QNV8HUD is the solo economy's
// layer (game/ui/v8_hud.h), and QNV38HUD the online economy's overlay (game/items/v38_hud.h) when the composition
// root gives its maker.
#pragma once

#include <array>
#include <cstring>

#include "engine/ui/control.h"
#include "game/ui/v8_hud.h"

namespace QNHUDLayers {
// The online economy's overlay is built above the interface; the composition root gives its maker.
inline engine::Control* (*make_economy)(engine::Control& root) = nullptr;
inline constexpr std::array<const char*, 7> NAMES{"QNV33HUD", "QNV34HUD", "QNV65Chat", "QNV8HUD",
                                                  "QNV36HUD", "QNV37HUD", "QNV38HUD"};
inline void add_all(engine::Control& root) {
    for (const char* name : NAMES) {
        engine::Control* layer =
            std::strcmp(name, "QNV8HUD") == 0 ? static_cast<engine::Control*>(root.add_new<QNV8HUD>())
            : std::strcmp(name, "QNV38HUD") == 0 && make_economy != nullptr ? make_economy(root)
                                                                            : root.add_new<engine::Control>();
        layer->name = name;
        layer->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        layer->mouse_filter = engine::MouseFilter::Ignore;
    }
}
} // namespace QNHUDLayers
