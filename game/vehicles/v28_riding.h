// QNV28Riding — fighting from the saddle: the part of the player's step that still runs while a mount (or a
// bike) carries it, with the rider's upper body turned to the camera over the riding pose.
#pragma once

class QNPlayer;
class QNV26Horse;

namespace QNV28Riding {

// Torso and head turns toward the camera, in radians.
constexpr float TORSO_ATTACKING = 1.1f;
constexpr float TORSO_RELAXED = 0.6f;
constexpr float TORSO_RELAXED_SHARE = 0.35f;
constexpr float HEAD_LIMIT = 0.65f;
constexpr float HEAD_SHARE = 0.5f;
constexpr double POISON_EVERY = 1.5;
constexpr double POISON_DAMAGE = 3.0;
constexpr double STAMINA_BLOCKING = 7.0;
constexpr double STAMINA_FREE = 22.0;

// One physics step of mounted combat for the rider p on the mount.
void combat(QNPlayer& p, const QNV26Horse& mount, double dt);

} // namespace QNV28Riding
