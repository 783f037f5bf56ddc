// QNEraFigures — the figures of the title's era cards: the era's animal, or a character with the era's weapon and
// costume; the composition root gives `build` to QNV30Menu::build_figure.
#pragma once

#include <string>

#include "game/geometry/avatar_model.h"

namespace QNEraFigures {

// Builds the figure of an era card's kind under the holder; an unknown kind builds nothing. The character's
// model when the figure is one, else an empty model.
AvatarModel build(engine::Node3D& holder, const std::string& figure);

} // namespace QNEraFigures
