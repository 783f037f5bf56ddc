// QNV16UI — the card and text kit the screens are built from (a square icon, a bordered card, a wrapped text
// line, a metric tile and the rarity colours; every piece is added under a parent the caller names) and the
// title screen.
#pragma once

#include <map>
#include <string>

#include "engine/core/variant.h"
#include "engine/image/color.h"

namespace engine {
class Label;
class Node;
class TextureRect;
class VBoxContainer;
} // namespace engine
class QNUI;

namespace QNV16UI {
// The rarity colours, by rarity name.
extern const std::map<std::string, engine::Color> COLORS;

// The shell's icon of `id`, at least size × size, scaled to the control keeping its aspect, centred.
engine::TextureRect* icon(QNUI& ui, engine::Node* parent, const std::string& id, int size = 32);
// A bordered card that fills the parent's width; returns the vertical box inside it (the panel is its parent,
// so sizing the box's parent sizes the whole card).
engine::VBoxContainer* card(QNUI& ui, engine::Node* parent, const engine::Color& color = engine::Color::hex("496775"));
// A label wrapping at word boundaries.
engine::Label* txt(QNUI& ui, engine::Node* parent, const std::string& text, int size = 17,
                   const engine::Color& color = engine::Color::hex("d5e2e1"));
// A card with the icon and the value on one row and the title under it; a number value is shown as its digits.
void metric(QNUI& ui, engine::Node* parent, const std::string& id, const std::string& title,
            const engine::Variant& value);
// Hides the HUD and puts the title on the shell's root: the moving backdrop and, in front, the panel with the
// game's name, continue and new-game buttons and the shortcuts.
void title_screen(QNUI& ui);
} // namespace QNV16UI
