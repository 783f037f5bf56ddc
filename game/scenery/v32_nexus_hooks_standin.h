// Stand-in: the hub's hooks into the builders that add their own Nexus content (the divisions' battle-arena
// portals, the Castle Siege and Colosseum gates, the combat training range, the contracts board, and the ambient
// population): the hooks run are only recorded, in order; the contracts board's places the real board and the
// ambient one builds the hub's townspeople.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"
#include "game/creatures/v35_population.h"
#include "game/quests/v34_progress.h"

class QNWorld;
class QNV32Nexus;

namespace QNV32NexusHooks {
inline const std::vector<std::string> ORDER{"battle_portals", "siege_gate",      "colosseum_gate",
                                            "training_range", "contracts_board", "ambient"};
inline std::vector<std::string> calls;
inline void build_all(QNWorld& world, QNV32Nexus& /*hub*/) {
    for (const std::string& hook : ORDER) {
        standin_record(calls, hook);
        if (hook == "contracts_board") {
            QNV34Progress::build(world, true);
        } else if (hook == "ambient") {
            QNV35Population::build(world, true);
        }
    }
}
} // namespace QNV32NexusHooks
