// Stand-in: QNV151Progress — companions and rift records, as far as the fresh save's keys go, and the collectibles,
// sarcophagi and centre recoveries the interact action and the pause screen ask the world's controller for
// (recorded only), and the academy's lesson costs.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class Game;

class QNV151Progress : public engine::Node {
    BEHAVIOUR_CLASS(QNV151Progress, engine::Node)

    // Adds the rift records with a neutral default.
    static void ensure(Game& game);

    // Lesson n: nothing for the first, then 2 crystals of red, blue and green in turn.
    static engine::Variant lesson_cost(int lesson);
    // Each entry of a cost as its count, a multiplication sign and the item's name.
    static std::string cost_text(const Game& game, const engine::Variant& cost);

    // "collect:<id>", "sarcophagus" and "reset_center".
    std::vector<std::string> calls;
    void collect(const std::string& id) { standin_record(calls, "collect:" + id); }
    void sarcophagus() { standin_record(calls, "sarcophagus"); }
    void reset_center() { standin_record(calls, "reset_center"); }
};
