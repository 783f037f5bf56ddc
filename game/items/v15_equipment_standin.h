// Stand-in: QNV15Equipment::look — the worn gear drawn on a figure; here only the astral and siege pieces are
// drawn (by the astral visuals) in gear mode, over a shown backpack, and the bones' gear holders are kept.
#pragma once

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/items/v15_equipment.h"
#include "game/player/avatar.h"

namespace QNV15Equipment {
// The holder "V15Gear" under which every gear mesh of a bone hangs, made when missing; null without a bone.
engine::Node3D* anchor(engine::Node* bone);
void look(AvatarModel& m, const engine::Variant& state);
} // namespace QNV15Equipment
