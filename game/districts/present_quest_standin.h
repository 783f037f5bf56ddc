// Stand-in: QNPresentQuest — the present era's quest controller, as far as the interact action asks it: the quest
// entries used and the bank and pharmacy menus asked for are only recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class QNPresentQuest : public engine::Node {
    BEHAVIOUR_CLASS(QNPresentQuest, engine::Node)

    // "quest:<id>", "bank" and "pharmacy".
    std::vector<std::string> calls;
    void interact(const std::string& id) { standin_record(calls, "quest:" + id); }
    void bank_menu() { standin_record(calls, "bank"); }
    void pharmacy_menu() { standin_record(calls, "pharmacy"); }

    // The quest's current point; none unless a caller sets one.
    std::optional<glm::vec3> at;
    std::optional<glm::vec3> point() const { return at; }
    // The chain's current step text; empty unless a caller sets one.
    std::string step_text;
    std::string description() const { return step_text; }
};
