// Stand-in: QNPopulation — the sector population, as far as the quality profiles ask: its refresh after a
// profile is applied, recorded by the name of the node refreshed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

namespace QNPopulation {
inline std::vector<std::string> refreshed;
// Recomputes the loaded sectors for the profile in use; here it only records the call.
inline void refresh(engine::Node& population) {
    refreshed.push_back(population.name);
}
} // namespace QNPopulation
