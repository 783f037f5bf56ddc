// QNV19UI — the equipment overview: the profile's equipment tab with the hero's live figure, a card per slot and
// one for the weapon, and the ways into the equipment library and the wardrobe; the equipment library with its
// filters and detail card, and the full-screen 3D inspection.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Game;
class QNUI;
namespace engine {
class Node;
}

namespace QNV19UI {
// Below this root width the portrait stacks over the slot grid.
inline constexpr float STACK_BELOW = 1000.0f;
// Fills the open profile modal's body.
void overview(QNUI& ui);
// Stacks the open overview's portrait over the slot grid below STACK_BELOW of root width, else sets them side by
// side; nothing when no overview is open.
void reflow_overview(QNUI& ui);

inline constexpr const char* MENU = "v19_equipment";
inline constexpr const char* INSPECT_MENU = "v21_preview";
inline constexpr size_t PAGE_SIZE = 12;
// Filter categories (id, caption), in the order the library shows them.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> CATEGORIES{{{"all", "TOATE"},
                                                                                          {"helmet", "CAP"},
                                                                                          {"torso", "CORP"},
                                                                                          {"pants", "PANTALONI"},
                                                                                          {"boots", "ÎNCĂLȚĂMINTE"},
                                                                                          {"gloves", "MĂNUȘI"},
                                                                                          {"elbows", "COTIERE"},
                                                                                          {"shield", "SCUT"},
                                                                                          {"weapons", "ARME"}}};
inline constexpr std::array<const char*, 6> RARITIES{"all", "Common", "Rare", "Epic", "Mythic", "Legendary"};
// The ids passing the filters: gear pieces in catalogue order unless the category is "weapons", then weapons in
// the game data's order for "all" and "weapons". The query is plain text, lower-cased and trimmed.
std::vector<std::string> filtered(const Game& game, const std::string& category, const std::string& rarity, bool owned,
                                  const std::string& query);
// Opens the library; the page is clamped to the rows and a selection not among them becomes the page's first.
void library(QNUI& ui, const std::string& category = "all", const std::string& rarity = "all", bool owned = true,
             const std::string& query = "", int page = 0, const std::string& selected = "");
// Adds the "+" that opens the inspection of id to parent.
void enlarge(QNUI& ui, engine::Node* parent, const std::string& id);
// The full-screen 3D inspection of an item or of the hero ("hero_" ids).
void inspect(QNUI& ui, const std::string& id);
// The overview and the library's split stack below STACK_BELOW of root width, else sit side by side.
void reflow(QNUI& ui);
// The explorer profile at its equipment tab.
void overview_page(QNUI& ui);
} // namespace QNV19UI
