// QNV51Menu — the large neon card that advertises a game mode inside a mode menu.
#pragma once

#include <functional>
#include <string>

#include "engine/image/color.h"

class QNUI;

namespace QNV51Menu {
// The card's colour by its title and its image's file name: blue for obby courses, violet for escapes, red for
// arenas and battles, else white; the first match wins.
engine::Color card_color(const std::string& title, const std::string& path);
// Adds a mode card to the open modal's body: the image at `path` (an empty area when the asset is missing) over
// a primary button with the title that runs `action`.
void card(QNUI& ui, const std::string& title, const std::string& path, std::function<void()> action);
} // namespace QNV51Menu
