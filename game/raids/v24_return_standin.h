// Stand-in: QNV24Return — the way back from the raid map, as far as the interact action asks: the exits asked for are
// only recorded.
#pragma once

#include "game/online/handoffs_standin.h"
#include <string>
#include <vector>

namespace QNV24Return {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void request_exit() {
    calls.emplace_back("exit");
}

// Server: the exits handed over; an abandoning exit leaves the account's return ticket empty.
inline StandinHandoffs handoffs;
inline std::string exit(int peer, engine::Variant& account, bool abandon) {
    std::string answer = handoffs.take({{"op", "exit"}, {"peer", peer}, {"abandon", abandon}});
    if (abandon && answer.empty()) {
        account["v24_return"] = engine::Variant::object();
    }
    return answer;
}
} // namespace QNV24Return
