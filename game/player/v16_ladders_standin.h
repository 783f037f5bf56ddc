// Stand-in: QNV16Ladders — the ladder climb; a player on a ladder is held where it is, and the climbs asked for
// are only recorded. A made ladder is a bare node with its entry registered: no rails, rungs or label.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/core/handoffs_standin.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace QNV16Ladders {
// The ladder ids the player was asked to climb, in order.
inline std::vector<std::string> started;
inline void start(QNPlayer& /*player*/, const engine::Variant& ladder) {
    standin_record(started, engine::text_field(ladder, "id"));
}
inline void advance(QNPlayer& player, double /*dt*/) {
    player.velocity = glm::vec3(0.0f);
}
// The node "HarborVerticalLadder" at the bottom in the world's zone, its entry in the world's ladders and
// interactables; the entry, or null without a zone.
inline engine::Variant make(QNWorld& world, const glm::vec3& bottom, const glm::vec3& top, const glm::vec3& landing) {
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return {};
    }
    auto* node = zone->add_new<engine::Node3D>("HarborVerticalLadder");
    node->set_position(bottom);
    const engine::Variant entry{{"bottom", engine::from_vec3(bottom)},
                                {"top", engine::from_vec3(top)},
                                {"landing", engine::from_vec3(landing)},
                                {"type", "v16_ladder"},
                                {"text", "URCĂ / COBOARĂ SCARA"}};
    world.ladders.push_back({engine::NodeRef<engine::Node3D>(node), entry});
    world.interactables.push_back({engine::NodeRef<engine::Node3D>(node), entry});
    return entry;
}
} // namespace QNV16Ladders
