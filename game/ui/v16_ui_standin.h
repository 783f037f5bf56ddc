// Stand-in: QNV16UI — the title screen, the explorer profile screen and the card of the text kit: a plain title
// panel with the hand-off buttons, a profile that is only recorded, and a bordered card.
#pragma once

#include <string>

#include "engine/image/color.h"

namespace engine {
class Node;
class VBoxContainer;
} // namespace engine
class QNUI;

namespace QNV16UI {
// Hides the HUD and puts a plain title surface with its panel on the shell's root.
void title_screen(QNUI& ui);
// Records "v16_profile:<tab>" in the shell's `opened`.
void profile(QNUI& ui, const std::string& tab);
// A bordered card that fills the parent's width; returns the vertical box inside it (the panel is its parent).
engine::VBoxContainer* card(QNUI& ui, engine::Node* parent, const engine::Color& color = engine::Color::hex("496775"));
} // namespace QNV16UI
