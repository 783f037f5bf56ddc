// Stand-in: V67Release — the release services: counts the online scorecard uploads it is asked for and records
// the performance monitor and main-menu requests of the pause screen, and the connection probes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"

class QNUI;

class V67Release : public engine::Node {
    BEHAVIOUR_CLASS(V67Release, engine::Node)
    // The ping stamps of the probes sent and answered, in order.
    std::vector<int64_t> probes_sent;
    std::vector<int64_t> probes_answered;
    void probe_sent(int64_t stamp) { probes_sent.push_back(stamp); }
    void probe_answered(int64_t stamp) { probes_answered.push_back(stamp); }

    int scorecard_uploads = 0;
    void save_scorecard() { ++scorecard_uploads; }

    // "monitor" and "exit_to_main_menu", in order.
    std::vector<std::string> calls;
    void monitor(QNUI& /*ui*/) { calls.emplace_back("monitor"); }
    void exit_to_main_menu() { calls.emplace_back("exit_to_main_menu"); }
};
