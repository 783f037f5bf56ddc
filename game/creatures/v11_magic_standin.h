// Stand-in: QNV11Magic — the red staff's own spells, only their ids, names, mana costs and icons, the staff's shaft,
// and a staff pose that only counts its calls.
#pragma once

#include "engine/core/variant.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"

namespace QNV11Magic {
inline const engine::Variant SPELLS{
    {"red_bolt", {{"name", "Red Bolt"}, {"cost", 6.0}, {"icon", "spell_fire"}}},
    {"fire_blast", {{"name", "Fire Blast"}, {"cost", 13.0}, {"icon", "spell_fire"}}},
    {"shockwave", {{"name", "Shockwave"}, {"cost", 15.0}, {"icon", "spell_wave"}}},
    {"red_beam", {{"name", "Red Beam"}, {"cost", 7.0}, {"icon", "spell_lightning"}}},
    {"meteor_strike", {{"name", "Meteor Strike"}, {"cost", 28.0}, {"icon", "spell_fire"}}},
    {"red_shield", {{"name", "Red Shield"}, {"cost", 17.0}, {"icon", "spell_shield"}}},
    {"temporal_storm", {{"name", "Temporal Storm"}, {"cost", 46.0}, {"icon", "spell_lightning"}}},
};

// The red staff in a weapon socket; here its dark shaft only.
inline void make_staff(engine::Node* socket) {
    QNVisual::segment(socket, {0, -0.9f, 0}, {0, 1.05f, 0}, 0.07f, engine::Color::hex("211f2b"));
}

// How often pose was asked to pose a figure.
inline int pose_calls = 0;
// The red staff's pose of the figure at the cast's phase (-1 when not casting) and the animation clock.
inline void pose(AvatarModel& /*model*/, float /*phase*/, float /*t*/) {
    ++pose_calls;
}
} // namespace QNV11Magic
