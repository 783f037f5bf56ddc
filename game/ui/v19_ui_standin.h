// Stand-in: QNV19UI — the equipment library and its split views, as far as the shell asks them to reflow and the
// overview opens the library and the large 3D inspection: counted or recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

class QNUI;

namespace QNV19UI {
inline int reflows = 0;
inline void reflow(QNUI& /*ui*/) {
    ++reflows;
}
// Each library opening as "category:rarity:owned|all:selected".
inline std::vector<std::string> libraries;
inline void library(QNUI& /*ui*/, const std::string& category = "all", const std::string& rarity = "all",
                    bool owned_only = true, const std::string& selected = "") {
    standin_record(libraries, category + ":" + rarity + ":" + (owned_only ? "owned" : "all") + ":" + selected);
}
inline std::vector<std::string> enlarged;
inline void enlarge(QNUI& /*ui*/, const std::string& id) {
    standin_record(enlarged, id);
}
} // namespace QNV19UI
