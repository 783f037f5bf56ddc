// Stand-in: V83Colosseum — the hourly Colosseum's command sender, which only records the commands asked for,
// and the peers it supports.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V83Colosseum : public engine::Node {
    BEHAVIOUR_CLASS(V83Colosseum, engine::Node)

    // Peers whose client can play the Colosseum; none unless a test lists them.
    std::set<int> supported;
    bool supports(int peer) const { return supported.contains(peer); }

    // Server: the supreme casts of the mode handed over, and the answer they get.
    struct Cast {
        int peer = 0;
        std::string id;
        glm::vec3 at{0.0f};
    };
    std::vector<Cast> casts;
    bool cast_answer = false;
    bool cast_spell(int peer, const std::string& id, const glm::vec3& at) {
        casts.push_back({peer, id, at});
        return cast_answer;
    }

    std::vector<std::string> sent;
    void request(const std::string& action) { sent.push_back(action); }

    // Server: whether a login may resume the account's run (all may, unless a test says not); clearing the
    // route empties the run.
    bool resumable = true;
    bool valid_resume(const engine::Variant& /*account*/, int /*peer*/) const { return resumable; }
    void clear_route(engine::Variant& account) { account["v83_colosseum"] = engine::Variant::object(); }
};
