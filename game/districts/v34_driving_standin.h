// Stand-in: QNV34Driving — the present era's driving, as far as a jump press while seated is handed to it; the
// presses are only recorded with the kind ridden.
#pragma once

#include <string>
#include <vector>

#include "game/districts/v33_present_standin.h"

namespace QNV34Driving {
// The kind of vehicle ridden at each jump press handed over, in order.
inline std::vector<std::string> requests;
inline void request(const QNV33Present& vehicles) {
    requests.push_back(vehicles.current_kind);
}
} // namespace QNV34Driving
