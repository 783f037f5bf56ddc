// QNV82Bear — the articulated bear of the bear form: a heavier kit-built bear with claws, whose legs run left
// front, left hind, right front, right hind so the kit's diagonal gait moves it.
#pragma once

#include "engine/core/node.h"
#include "game/creatures/v16_wildlife.h"

namespace QNV82Bear {
// The bear under parent, facing -z, metres at scale 1; its meshes merged per pivot.
AnimalModel create(engine::Node* parent);
} // namespace QNV82Bear
