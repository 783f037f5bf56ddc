// Stand-in: QNV34Progress — the progress board, as far as the interact action asks (the menus asked for are only
// recorded) and a defeat advances a contract (recorded as "progress:<contract>:<amount>").
#pragma once

#include "game/core/handoffs_standin.h"
#include <string>
#include <vector>

namespace QNV34Progress {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu() {
    standin_record(calls, "menu");
}
inline void progress(engine::Variant& /*state*/, const std::string& contract, int amount) {
    standin_record(calls, "progress:" + contract + ":" + std::to_string(amount));
}

// Server: the board's account keys, whether the player stands at the board (a test sets it), and the board's
// actions handed over.
inline int ensured = 0;
inline void ensure(engine::Variant& account) {
    ++ensured;
    if (!account.contains("v34_contracts")) {
        account["v34_contracts"] = engine::Variant::object();
    }
}
inline bool at_board = false;
inline bool near_board(const engine::Variant& /*account*/, const glm::dvec3& /*position*/) {
    return at_board;
}
inline StandinHandoffs handoffs;
inline std::string apply(engine::Variant& /*account*/, const std::string& kind, const engine::Variant& data) {
    return handoffs.take({{"op", "apply"}, {"kind", kind}, {"data", data}});
}
} // namespace QNV34Progress
