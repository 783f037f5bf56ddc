// QNV15UI — the character dossier's entry and the character development screen with its missions tab: the solo
// expeditions and the ten mentor chains with the buttons that choose what the HUD and the map track, or, online,
// the shortcuts to the co-operative raids and the sky course.
#pragma once

#include <array>
#include <string>
#include <string_view>

class QNUI;

namespace QNV15UI {
struct CharacterTab {
    std::string_view id;
    std::string_view label;
};
inline constexpr std::array<CharacterTab, 5> CHARACTER_TABS{{{"equipment", "HAINE"},
                                                             {"missions", "MISIUNI"},
                                                             {"achievements", "TROFEE"},
                                                             {"skills", "APTITUDINI"},
                                                             {"score", "SCOR"}}};
// "missions" opens the character development screen; any other tab the explorer profile at that tab.
void character(QNUI& ui, const std::string& tab = "equipment");
// The character development modal; it is only ever opened at its missions tab.
void legacy_character(QNUI& ui, const std::string& tab = "missions");
// Fills the missions tab of the open modal.
void missions(QNUI& ui);
} // namespace QNV15UI
