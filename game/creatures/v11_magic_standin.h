// Stand-in: QNV11Magic — the red staff's own spells, only their ids and names.
#pragma once

#include "engine/core/variant.h"

namespace QNV11Magic {
inline const engine::Variant SPELLS{
    {"red_bolt", {{"name", "Red Bolt"}}},
    {"fire_blast", {{"name", "Fire Blast"}}},
    {"shockwave", {{"name", "Shockwave"}}},
    {"red_beam", {{"name", "Red Beam"}}},
    {"meteor_strike", {{"name", "Meteor Strike"}}},
    {"red_shield", {{"name", "Red Shield"}}},
    {"temporal_storm", {{"name", "Temporal Storm"}}},
};
} // namespace QNV11Magic
