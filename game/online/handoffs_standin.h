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
