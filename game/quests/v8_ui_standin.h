// Stand-in: QNV8UI — the market and journal screens, as far as the interact action asks: the screens asked for are only
// recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QNUI;

namespace QNV8UI {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void market(QNUI& /*ui*/, int64_t shop) {
    calls.push_back("market:" + std::to_string(shop));
}
inline void journal(QNUI& /*ui*/) {
    calls.emplace_back("journal");
}
} // namespace QNV8UI
