// Stand-in: QNV25Weapons — the Industrial firearms, as far as the ids of the firearm family, whether a solo player
// has unlocked one, a model of one barrel box, and the tsar costume only counted.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/variant.h"
#include "game/geometry/avatar_model.h"
#include "game/geometry/visual.h"

class Game;

namespace QNV25Weapons {

inline constexpr std::array<std::string_view, 14> IDS{
    "v25_siege_crossbow",  "v25_revolver",         "v25_lever_rifle",        "v25_double_barrel",
    "v25_crank_gun",       "v25_compact_auto",     "v25_support_mg",         "v25_marksman",
    "v25_ion_repeater",    "v25_rail_accelerator", "v29_aeronaut_legendary", "v30_carnival_legendary",
    "v30_ocean_legendary", "v31_school_legendary"};

// Solo: a firearm opens once one of the visited eras stands at or after the weapon row's `required_era` in the
// campaign order.
bool unlocked(const Game& game, std::string_view id, const engine::Variant& visited);

// The tsar costume on a figure; only counted here.
inline int tsars = 0;
inline void tsar(AvatarModel& /*model*/) {
    ++tsars;
}

// The weapon's meshes, grip at the origin and barrel along -z; here one box.
inline void make(engine::Node* node, std::string_view /*id*/) {
    QNVisual::box(node, {0, 0.08f, -0.2f}, {0.1f, 0.12f, 0.5f}, engine::Color::hex("4b4f55"));
}

} // namespace QNV25Weapons
