// Stand-in: QNV11Magic — the red staff's own spells, only their ids and names, and a staff pose that only
// counts its calls.
#pragma once

#include "engine/core/variant.h"
#include "game/player/avatar.h"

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

// How often pose was asked to pose a figure.
inline int pose_calls = 0;
// The red staff's pose of the figure at the cast's phase (-1 when not casting) and the animation clock.
inline void pose(AvatarModel& /*model*/, float /*phase*/, float /*t*/) {
    ++pose_calls;
}
} // namespace QNV11Magic
