// Stand-in: QNV51Activities — the football and training activities, as far as the interact action asks: the menus and
// requests are only recorded.
#pragma once

#include <string>
#include <vector>

namespace QNV51Activities {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu(const std::string& kind) {
    calls.push_back("menu:" + kind);
}
inline void request(const std::string& kind) {
    calls.push_back("request:" + kind);
}
} // namespace QNV51Activities
