// Stand-in: what the solo special maps (the flooded city, the prison) do with the player's strikes, as far as the
// strike routing asks: every strike on the map's own solo map is taken and counted, and the map's target finder
// answers the point a test lays (none, not finite, otherwise).
#pragma once

#include <limits>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "game/core/handoffs_standin.h"

class QNPlayer;

// Takes a strike on the solo map named map, counted in count; false elsewhere or online.
bool take_solo_strike(QNPlayer& player, std::string_view map, int& count);

// Map names its solo map in SOLO_MAP.
template <typename Map> struct SoloMapStrikes {
    int local_attacks = 0;
    bool local_attack(QNPlayer& player) { return take_solo_strike(player, Map::SOLO_MAP, local_attacks); }
    glm::vec3 target{std::numeric_limits<float>::infinity()};
    std::vector<double> aim_ranges;
    glm::vec3 aim(const QNPlayer& /*player*/, double range) {
        standin_record(aim_ranges, range);
        return target;
    }
};
