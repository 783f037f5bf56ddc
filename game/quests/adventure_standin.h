// Stand-in: QNAdventure — the era's adventure controller, as far as the interact action and the frontier builders
// ask it: the adventure entries used, the checkpoints set and the role NPCs asked for are only recorded.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/core/handoffs_standin.h"

class QNWorld;

class QNAdventure : public engine::Node {
    BEHAVIOUR_CLASS(QNAdventure, engine::Node)

    std::vector<std::string> used;
    void interact(const std::string& id) { standin_record(used, id); }
    std::vector<glm::vec3> checkpoints;
    void checkpoint(const glm::vec3& pos) { standin_record(checkpoints, pos); }

    // The quest stage (0 before the quest's first objective) and the objective nodes of stages 1 to 3.
    int64_t stage = 0;
    std::vector<engine::NodeRef<engine::Node3D>> objectives;
    // The quest texts of stages 1 to 3, as a caller sets them.
    std::vector<std::string> quests;

    // The NPCs of a role (a scout, ...) asked to stand in the world, as {"role", "title", "pos", "female"}.
    static inline std::vector<engine::Variant> roles;
    static void role_npc(QNWorld& /*w*/, const std::string& role, const std::string& title, const glm::vec3& pos,
                         bool female) {
        standin_record(
            roles,
            engine::Variant{{"role", role}, {"title", title}, {"pos", {pos.x, pos.y, pos.z}}, {"female", female}});
    }
};
