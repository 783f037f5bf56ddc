// Stand-in: QNPresentQuest — the present era's quest controller, as far as the interact action asks it: the quest
// entries used and the bank and pharmacy menus asked for are only recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class QNPresentQuest : public engine::Node {
    BEHAVIOUR_CLASS(QNPresentQuest, engine::Node)

    // "quest:<id>", "bank" and "pharmacy".
    std::vector<std::string> calls;
    void interact(const std::string& id) { calls.push_back("quest:" + id); }
    void bank_menu() { calls.emplace_back("bank"); }
    void pharmacy_menu() { calls.emplace_back("pharmacy"); }

    // The quest's current point; none unless a caller sets one.
    std::optional<glm::vec3> at;
    std::optional<glm::vec3> point() const { return at; }
    // The chain's current step text; empty unless a caller sets one.
    std::string step_text;
    std::string description() const { return step_text; }
};
