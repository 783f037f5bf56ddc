// Stand-in: QNV17Nature — the era's species choice, as far as the sector population asks it: one peaceful and
// one hostile kind per era, whatever the place and the seed.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

namespace QNV17Nature {
inline std::string species(int era, glm::vec3 /*p*/, int64_t /*seed_value*/, bool peaceful) {
    switch (era) {
    case 0:
        return peaceful ? "triceratops" : "raptor";
    case 1:
        return peaceful ? "deer" : "wolf";
    case 2:
        return peaceful ? "deer" : "drone";
    case 4:
        return peaceful ? "cat" : "dog";
    default:
        return "deer";
    }
}
} // namespace QNV17Nature
