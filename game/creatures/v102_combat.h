// QNV102Combat — melee timing and weapon poses: when a swing or a bow shot lands, the weapon arm through the
// three combo steps and the heavy blow, the guard, the bow string drawn to the nock, and the short blade trail.
#pragma once

#include <glm/vec3.hpp>

#include "game/player/avatar.h"

class QNWorld;

namespace QNV102Combat {

// The socket's rotation for one-handed melee weapons: a blade built along +y points forward out of the fist.
inline const glm::vec3 GRIP{-1.5707963267948966f, 0.0f, 0.0f};
// Where the swing's segments change: guard to wind-up ends here, the follow-through ends at RETURN.
inline constexpr float WIND_UP_END = 0.24f;
inline constexpr float RETURN = 0.76f;
// Trail points closer than this draw nothing; a segment lives this long.
inline constexpr float TRAIL_MIN = 0.045f;
inline constexpr double TRAIL_SECONDS = 0.085;

// The fraction of an attack at which its strike lands: a bow shot ignores the heavy flag.
float impact_phase(bool heavy, bool bow = false);
// Poses the weapon arm and the torso for the attack phase 0..1; a negative phase is the guard pose (the
// elbow a little more bent when ready). motion is the walking blend.
void melee_pose(AvatarModel& m, float phase, int combo, bool heavy = false, bool ready = false, float motion = 0.0f);
// Bends the bow's two half-strings to the draw amount (0 slack .. 1 full) and moves the nocked arrow with them;
// a model without exactly two strings is left alone.
void bow_draw(AvatarModel& m, float amount);
// One fading trail segment between two world points in the world's zone; returns it, or null when the points
// are too close or there is no zone.
engine::MeshInstance3D* trail(QNWorld* w, const glm::vec3& from, const glm::vec3& to);

} // namespace QNV102Combat
