// Stand-in: QNV51Activities — the football and training activities, as far as the interact action and the attack
// press ask: the menus, requests and presses taken are only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

class QNPlayer;

namespace QNV51Activities {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void menu(const std::string& kind) {
    standin_record(calls, "menu:" + kind);
}
inline void request(const std::string& kind) {
    standin_record(calls, "request:" + kind);
}

// A personal activity runs (set by a test): it takes every attack press.
inline bool running = false;
inline bool attack(QNPlayer& /*player*/) {
    if (running) {
        standin_record(calls, "attack");
    }
    return running;
}

// Server: the activities' request kinds handed over.
inline StandinHandoffs handoffs;
inline std::string apply(engine::Variant& /*account*/, const std::string& kind, const engine::Variant& data,
                         const glm::dvec3& position, double yaw, double now) {
    return handoffs.take({{"op", "apply"},
                          {"kind", kind},
                          {"data", data},
                          {"position", StandinHandoffs::at(position)},
                          {"yaw", yaw},
                          {"now", now}});
}
} // namespace QNV51Activities
