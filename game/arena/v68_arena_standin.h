// Stand-in: V68Arena — arena special weapons: a regular weapon taken up drops the temporary arena ones, the
// sniper scope's zoom, the local lease and the attacks sent, only recorded, and the server's TNT charges, which are
// only kept on the tree's V68ArenaCharges.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/handoffs_standin.h"

// The TNT charges a tree's server was asked to place.
class V68ArenaCharges : public engine::Node {
    BEHAVIOUR_CLASS(V68ArenaCharges, engine::Node)

    struct Charge {
        int peer = 0;
        glm::dvec3 at{0.0};
        glm::dvec3 speed{0.0};
    };
    // The latest charges, oldest first; a long-running server keeps only the last LIMIT, like every stand-in record.
    static constexpr size_t LIMIT = STANDIN_RECORDS;
    std::vector<Charge> placed;
};

namespace V68Arena {

// The special weapon the running arena hands out; none yet.
inline std::string active_weapon;

// The sniper scope's zoom step, 1 or 2; the scope is never raised yet.
inline int zoom = 1;

// The lease fires only the weapon handed out.
inline bool local_can_fire(const std::string& id) {
    return !id.empty() && id == active_weapon;
}
// The attacks sent, each a weapon id and an aim point; every one is taken unless a test says not.
struct Attack {
    std::string weapon;
    glm::vec3 aim{0.0f};
};
inline std::vector<Attack> attacks;
inline bool attacks_accepted = true;
inline bool request_attack(const std::string& id, const glm::vec3& aim) {
    standin_record(attacks, {id, aim});
    return attacks_accepted;
}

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

// Server: a charge a peer threw, from `at` with `speed`; whether one was placed.
inline bool place_tnt(engine::SceneTree& tree, int peer, const glm::dvec3& at, const glm::dvec3& speed) {
    auto& placed = tree.service<V68ArenaCharges>().placed;
    standin_record(placed, {peer, at, speed});
    return true;
}

} // namespace V68Arena
