// Stand-in: QNV62SpellCombat — the server-run spell combat of the combat maps, as far as the staffs and the spell
// jobs ask it: which map keys it runs (those a test lists), the local jobs queued and the pulses drawn, only
// recorded, and a record's shield factor (a quarter while its `v62_shield_until` lies ahead of the given time).
#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/creatures/v22_spell_job.h"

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

    // The job ids whose pulses asked for their ray, in order.
    std::vector<std::string> ticked;
    void tick_visual(const SpellJob& job) { ticked.push_back(job.id); }
    static double protection(const engine::Variant& a, double now_seconds) {
        return engine::float_field(a, "v62_shield_until") > now_seconds ? 0.25 : 1.0;
    }
};
