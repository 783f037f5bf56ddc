// Stand-in: QNV38Items — the rift item tables installed into the game data at start (none yet), the rift sword and its
// weapon tint, the rift armour's catalogue row; the item visuals (aura and tint of held rift items) only count their
// calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"

namespace QNV38Items {
inline constexpr std::string_view SWORD = "v38_rift_sword";
// An item's shown name by kind ("weapon", "gear"); the catalogue is not built, so the id.
inline std::string name_of(const std::string& id, const std::string& /*kind*/) {
    return id;
}
inline void install(engine::Variant&) {}
// The rift armour's row of the equipment catalogue.
inline void catalog(engine::Variant& catalog) {
    catalog["gear_v38_temporal_torso"] = engine::Variant{{"id", "gear_v38_temporal_torso"},
                                                         {"slot", "torso"},
                                                         {"tier", 3},
                                                         {"rarity", "Epic"},
                                                         {"name", "Temporal Armor • Riftbound"}};
}

// Every mesh under the figure's weapon socket takes the rift's cyan glow.
inline void tint_weapon(AvatarModel& m) {
    engine::Node* socket = m.socket.get();
    if (socket == nullptr) {
        return;
    }
    std::vector<engine::Node*> stack{socket};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(n)) {
            mesh->material_override = QNVisual::mat(engine::Color::hex("76e5ed"), 0.65f);
        }
        for (const auto& child : n->get_children()) {
            stack.push_back(child.get());
        }
    }
}

inline int visuals_calls = 0;
// The cosmetic aura and weapon tint of the rift items the player holds.
inline void visuals(AvatarModel& /*m*/, const engine::Variant& /*state*/) {
    ++visuals_calls;
}
} // namespace QNV38Items
