// Stand-in: QNAdventure — the era's adventure controller, as far as the interact action asks it: the adventure
// entries used and the checkpoints set are only recorded.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"
#include "game/core/handoffs_standin.h"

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
};
