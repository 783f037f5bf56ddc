// Stand-in: QNV27Arena — the course arena's client side, as far as the interface asks: whether one runs (a
// test sets it), its controls menu and the pause screen's rows, which are only recorded.
#pragma once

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
    calls.emplace_back("menu");
}
inline void buttons(QNUI& /*ui*/, engine::Node* /*body*/) {
    calls.emplace_back("buttons");
}
} // namespace QNV27Arena
