// SpellJob — one timed area strike in the job list of V22Magic: who cast it, where, how long it lives and when it
// pulses next, and the map, instance and era it was cast in.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

struct SpellJob {
    // 0 for the local player in solo play, else the caster's peer on the server.
    int peer = 0;
    std::string id;
    glm::vec3 at{0.0f};
    // Seconds before the job is dropped, and before its next pulse.
    double life = 0.0;
    double tick = 0.0;
    int hits = 0;
    std::string instance;
    std::string map;
    int64_t era = 0;
    // Only on the classic and red-staff jobs of the combat maps: the caster's chest and the spell's combat row.
    glm::vec3 origin{0.0f};
    engine::Variant v62_config;
};
