// Stand-in: StandinHandoffs — what a stand-in operation was handed, in order, and the text it answers with ("" unless
// a test sets a refusal).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

struct StandinHandoffs {
    std::vector<engine::Variant> calls;
    std::string answer;

    std::string take(engine::Variant call) {
        calls.push_back(std::move(call));
        return answer;
    }
    static engine::Variant at(const glm::dvec3& p) { return engine::Variant::array({p.x, p.y, p.z}); }
};

// The supreme casts a mode's stand-in was handed on the server, and the answer they get.
struct StandinCasts {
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
};
