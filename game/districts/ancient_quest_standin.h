// Stand-in: QNAncientQuest — the ancient era's quest controller, as far as the interact action asks it: the quest
// entries used are only recorded; its point and step text are set by a caller.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class QNAncientQuest : public engine::Node {
    BEHAVIOUR_CLASS(QNAncientQuest, engine::Node)

    std::vector<std::string> used;
    void interact(const std::string& id) { standin_record(used, id); }

    // The quest's current point; none unless a caller sets one.
    std::optional<glm::vec3> at;
    std::optional<glm::vec3> point() const { return at; }
    // The chain's current step text; empty unless a caller sets one.
    std::string step_text;
    std::string description() const { return step_text; }
};
