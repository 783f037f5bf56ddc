// Stand-in: V68Arena — arena special weapons: a regular weapon taken up drops the temporary arena ones, and the
// sniper scope's zoom.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "game/core/game.h"

namespace V68Arena {

// The sniper scope's zoom step, 1 or 2; the scope is never raised yet.
inline int zoom = 1;

// For a weapon that is not an arena weapon, drops every arena weapon from the owned weapons.
inline void local_weapon_switch(Game& game, const std::string& id) {
    const engine::Variant& rows = engine::field(game.data, "weapons");
    const auto arena_only = [&rows](const std::string& weapon) {
        return engine::bool_field(engine::field(rows, weapon), "arena_only");
    };
    engine::Variant& weapons = game.state["weapons"];
    if (arena_only(id) || !weapons.is_array()) {
        return;
    }
    engine::Variant kept = engine::Variant::array();
    for (const auto& weapon : weapons) {
        if (!arena_only(engine::to_text(weapon))) {
            kept.push_back(weapon);
        }
    }
    weapons = std::move(kept);
}

} // namespace V68Arena
