// Stand-in: QNV151Progress — companions and rift records, as far as the fresh save's keys go and the collectibles
// and sarcophagi the interact action asks the world's controller for (recorded only).
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

class Game;

class QNV151Progress : public engine::Node {
    BEHAVIOUR_CLASS(QNV151Progress, engine::Node)

    // Adds the rift records with a neutral default.
    static void ensure(Game& game);

    // "collect:<id>" and "sarcophagus".
    std::vector<std::string> calls;
    void collect(const std::string& id) { calls.push_back("collect:" + id); }
    void sarcophagus() { calls.emplace_back("sarcophagus"); }
};
