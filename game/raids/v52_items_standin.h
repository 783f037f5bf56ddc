// Stand-in: QNV52Items — the Flooded City reward weapons added to the game data at start (none yet), their ids, and
// a weapon model of one glowing rod, the two Flooded City rows of the equipment catalogue, and their accents on a
// figure only counted.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/variant.h"
#include "game/geometry/avatar_model.h"
#include "game/geometry/visual.h"

namespace QNV52Items {
inline constexpr std::array<std::string_view, 3> WEAPONS{"v52_venom_crossbow", "v52_tide_spear", "v52_anaconda_blade"};
inline void install(engine::Variant&) {}
// The two Flooded City rows of the equipment catalogue, with their accent colours.
inline void catalog(engine::Variant& catalog) {
    catalog["gear_v52_floodguard_torso"] =
        engine::Variant{{"id", "gear_v52_floodguard_torso"}, {"slot", "torso"},  {"tier", 2}, {"rarity", "Legendary"},
                        {"name", "Floodguard Armor"},        {"color", "39cbd5"}};
    catalog["gear_v52_serpent_helmet"] =
        engine::Variant{{"id", "gear_v52_serpent_helmet"},   {"slot", "helmet"}, {"tier", 2}, {"rarity", "Mythic"},
                        {"name", "Serpent Sentinel Helmet"}, {"color", "a3ed6c"}};
}
// The weapon's glowing meshes with the grip at the origin; here one rod.
inline void model(engine::Node* node, std::string_view /*id*/) {
    QNVisual::segment(node, {0, 0, 0}, {0, 0.9f, 0}, 0.05f, engine::Color::hex("3fd6a0"));
}
// The Flooded City accents of a worn piece, drawn after its plates; here only counted.
inline int gear_visuals = 0;
inline void gear_visual(AvatarModel& /*model*/, std::string_view /*slot*/, const engine::Variant& /*entry*/) {
    ++gear_visuals;
}
} // namespace QNV52Items
