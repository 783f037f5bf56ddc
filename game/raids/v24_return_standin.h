// Stand-in: QNV24Return — the way back from the raid map, as far as the interact action asks: the exits asked for are
// only recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

namespace QNV24Return {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void request_exit() {
    standin_record(calls, "exit");
}

// Whether the account holds a return ticket (a course or raid to go back from).
inline bool holds_ticket(const engine::Variant& account) {
    const engine::Variant& ticket = engine::field(account, "v24_return");
    return ticket.is_object() && !ticket.empty();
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
// Server: the raid entries handed over; an accepted one leaves the account holding a ticket for the raid.
inline std::string enter(int peer, engine::Variant& account, const std::string& id) {
    std::string answer = handoffs.take({{"op", "enter"}, {"peer", peer}, {"id", id}});
    if (answer.empty()) {
        account["v24_return"] = engine::Variant{{"id", id}};
    }
    return answer;
}
} // namespace QNV24Return
