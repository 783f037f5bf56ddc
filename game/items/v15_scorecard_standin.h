// Stand-in: QNV15Scorecard — the solo scorecard: the achievement list as it is; no scorecard file is written; the
// card's figures and the achievement table are what a test lays.
#pragma once

#include "engine/core/variant.h"

class Game;

namespace QNV15Scorecard {
// Scorecards the stand-in was asked to write.
inline int cards_written = 0;
engine::Variant earned(Game& game);
// {score, level, missions, kills, seconds}, as laid.
inline engine::Variant card_fields = engine::Variant::object();
inline engine::Variant card(Game& /*game*/) {
    return card_fields;
}
// Achievement rows {id, title, description, points}, as laid.
inline engine::Variant achievement_rows = engine::Variant::array();
inline const engine::Variant& achievements() {
    return achievement_rows;
}
bool save_card(Game& game);
} // namespace QNV15Scorecard
