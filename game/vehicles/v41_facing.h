// QNV41Facing — how a seated avatar turns with what it sits in: every avatar and vehicle faces its local -z, so
// the rig takes the vehicle frame's basis and leans with its pitch and roll.
#pragma once

#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"

namespace QNV41Facing {

// The rig takes the frame's orthonormalised global basis times its own scale; head and torso turns become 0.
void seated(AvatarModel& model, const engine::Node3D& frame);
// A coach driver: the rig faces its parent's -z, head and torso straight.
void coachman(AvatarModel& model);

} // namespace QNV41Facing
