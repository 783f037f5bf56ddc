// Stand-in: QNV62SpellCombat — the server-run spell combat of the combat maps, as far as the staffs ask it: which
// map keys it runs (those a test lists) and the local jobs queued, only recorded.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class QNV62SpellCombat : public engine::Node {
    BEHAVIOUR_CLASS(QNV62SpellCombat, engine::Node)

    std::set<std::string> maps;
    bool handles(const std::string& map_key) const { return maps.contains(map_key); }

    struct Job {
        int peer = 0;
        std::string id;
        glm::vec3 origin{0.0f};
        glm::vec3 at{0.0f};
    };
    std::vector<Job> jobs;
    void queue(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at) {
        jobs.push_back({peer, id, origin, at});
    }
};
