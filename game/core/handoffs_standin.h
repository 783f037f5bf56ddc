// Stand-in: StandinHandoffs — what a stand-in operation was handed, in order, and the text it answers with ("" unless
// a test sets a refusal); and the one bounded window every stand-in keeps its records in.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

// A stand-in keeps only its latest records, oldest first, so a long-running server's memory stays flat however
// many requests reach a part that is not built yet.
inline constexpr size_t STANDIN_RECORDS = 256;
template <typename T> void standin_record(std::vector<T>& records, std::type_identity_t<T> record) {
    if (records.size() >= STANDIN_RECORDS) {
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(STANDIN_RECORDS - 1));
    }
    records.push_back(std::move(record));
}

struct StandinHandoffs {
    std::vector<engine::Variant> calls;
    std::string answer;

    std::string take(engine::Variant call) {
        standin_record(calls, std::move(call));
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
        standin_record(casts, {peer, id, at});
        return cast_answer;
    }
};
