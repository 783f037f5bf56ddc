// QNV8UI — the dialogs of the solo economy: the fair shop with its three tabs (everything; weapons, armours and
// packs; powers, spells, skills and bullion) and its buy-back rows, the legendary abilities with the HUD
// button's choice, and the archivist's seal journal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QNUI;

namespace QNV8UI {
inline constexpr const char* MARKET = "v8_market";
inline constexpr const char* ABILITIES = "v8_abilities";
inline constexpr const char* QUESTS = "v8_quests";
// Selling goes this many at a time.
inline constexpr int64_t SELL_STEP = 10;

// Whether the shop's tab lists an offer of the category.
bool in_tab(int64_t tab, std::string_view category);
// The offer ids a tab lists, in the catalogue's order: those of its categories that the era-tier rule allows.
std::vector<std::string> tab_offers(const QNUI& ui, int64_t tab);

void market(QNUI& ui, int64_t tab = 0);
void abilities(QNUI& ui);
void journal(QNUI& ui);
} // namespace QNV8UI
