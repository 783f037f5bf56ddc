// QNHazards — the wild's two non-mammal hazards (the carnivore plant and the snake) and the re-texturing that
// gives plain-coloured procedural animals atlas fur, scales or metal.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "game/creatures/v16_wildlife.h"

namespace QNHazards {

// "carnivore" builds the plant; any other kind the snake.
AnimalModel create(engine::Node* parent, const std::string& kind);
// t a phase in radians; attack 0..1 during an attack, -1 otherwise.
void animate(AnimalModel& model, const std::string& kind, float t, float attack);
// Gives the plain-coloured meshes under node the kind's atlas material, keeping pale pieces (eyes, teeth, tusks)
// and small details as they are. A second pass finds nothing left to change.
void texture_animal(engine::Node* node, const std::string& kind);

} // namespace QNHazards
