// Stand-in: QNV27Arena — the course arena's client side, as far as the interface asks: whether one runs (a
// test sets it), its controls menu and the pause screen's rows, which are only recorded.
#pragma once

#include "game/core/handoffs_standin.h"
#include <string>
#include <vector>

namespace engine {
class Node;
}
class QNUI;

namespace QNV27Arena {
inline bool running = false;
inline std::vector<std::string> calls;
inline bool active() {
    return running;
}
inline void menu(QNUI& /*ui*/) {
    standin_record(calls, "menu");
}
inline void buttons(QNUI& /*ui*/, engine::Node* /*body*/) {
    standin_record(calls, "buttons");
}

// Server: the course arena's restarts, checkpoints and switches handed over.
inline StandinHandoffs handoffs;
inline std::string restart(int peer, engine::Variant& /*account*/) {
    return handoffs.take({{"op", "restart"}, {"peer", peer}});
}
inline std::string checkpoint(int peer, engine::Variant& /*account*/) {
    return handoffs.take({{"op", "checkpoint"}, {"peer", peer}});
}
inline std::string switch_to(int peer, const std::string& account_id, engine::Variant& /*account*/,
                             const std::string& kind, const engine::Variant& data) {
    return handoffs.take(
        {{"op", "switch_to"}, {"peer", peer}, {"account", account_id}, {"kind", kind}, {"data", data}});
}
} // namespace QNV27Arena
