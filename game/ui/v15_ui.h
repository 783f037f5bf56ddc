// QNV15UI — the open modal's paragraph and the text of a cost.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "engine/image/color.h"

namespace engine {
class Label;
} // namespace engine
class Game;
class QNUI;

namespace QNV15UI {
// A wrapped label added to the open modal's body; null when no modal is open.
engine::Label* paragraph(QNUI& ui, const std::string& text, int size = 18,
                         const engine::Color& color = engine::Color::hex("d4e1de"));
// "45 monede, 3 Lemn": each entry's count and the item's display name (its id when the game data has none),
// in the cost's order; an empty or malformed cost gives "".
std::string cost_text(const Game& game, const engine::Variant& cost);
} // namespace QNV15UI
