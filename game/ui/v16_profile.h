// QNV16UI — the explorer profile: one large modal with six tabs (equipment, scorecard, trophies, companions,
// skills, leaderboard comparison), each rebuilt from the current state whenever it is opened; the equipment slot
// cards and the way into the library for one slot.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {
class Node;
} // namespace engine
class QNUI;

namespace QNV16UI {
struct Tab {
    std::string_view id;
    std::string_view label;
    std::string_view icon;
};
inline constexpr std::array<Tab, 6> TABS{{{"equipment", "ECHIPAMENT", "torso"},
                                          {"score", "SCORECARD", "score"},
                                          {"achievements", "TROFEE", "trophy"},
                                          {"companions", "COMPANIONI", "companion"},
                                          {"skills", "APTITUDINI", "skills"},
                                          {"compare", "COMPARAȚIE", "ranking"}}};
// The most leaderboard rows the comparison shows; the rows come from the server.
inline constexpr size_t MAX_LEADERBOARD_ROWS = 100;

// Opens the profile at a tab (an unknown tab opens the equipment tab); the tab is kept as the modal's `v16_tab`.
void profile(QNUI& ui, const std::string& tab = "equipment");
// The tab builders, each filling the open modal's body.
void equipment(QNUI& ui);
void score(QNUI& ui);
void achievements(QNUI& ui);
void companions(QNUI& ui);
void skills(QNUI& ui);
void compare(QNUI& ui);
// One equipment slot card: the worn piece alone in 3D, the slot's label, rarity and level, and the way to change it.
void slot(QNUI& ui, engine::Node* parent, const std::string& slot_id);
// The library for one slot: owned pieces of every rarity.
void catalog(QNUI& ui, const std::string& slot_id);
} // namespace QNV16UI
