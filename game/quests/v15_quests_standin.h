// Stand-in: QNV15Quests — the mentor chains, as far as the fresh save's keys go and the mentors and chronicles the
// interact action asks the world's controller for (recorded only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class Game;

class QNV15Quests : public engine::Node {
    BEHAVIOUR_CLASS(QNV15Quests, engine::Node)

    // Adds the quest records, counters, achievements and tracked quest with neutral defaults.
    static void ensure(Game& game);

    // "mentor:<index>" and "chronicle:<index>".
    std::vector<std::string> calls;
    void dialogue(int64_t index) { standin_record(calls, "mentor:" + std::to_string(index)); }
    void chronicle(int64_t index) { standin_record(calls, "chronicle:" + std::to_string(index)); }

    // The tracked mentor target; none unless a caller sets one.
    std::optional<glm::vec3> tracked;
    std::optional<glm::vec3> target() const { return tracked; }

    // A mentor chain as far as the objective line reads it: the mentor's era and the current step text. The chains
    // are set by a caller; none here.
    struct Chain {
        int64_t era = 0;
        std::string text;
    };
    static inline std::vector<Chain> chains;
    static const Chain* chain(int64_t index) {
        return index >= 0 && static_cast<size_t>(index) < chains.size() ? &chains[static_cast<size_t>(index)] : nullptr;
    }
};
