// Stand-in: V67ReleaseStandin — the release services not built yet: counts the online scorecard uploads it is asked
// for (no answer ever comes, so it is never busy and holds no answer), records the performance monitor requests of
// the pause screen, and the connection probes. The return to the main menu is built in v67_release.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class QNUI;

class V67ReleaseStandin : public engine::Node {
public:
    // The ping stamps of the probes sent and answered, in order.
    std::vector<int64_t> probes_sent;
    std::vector<int64_t> probes_answered;
    void probe_sent(int64_t stamp) { probes_sent.push_back(stamp); }
    void probe_answered(int64_t stamp) { probes_answered.push_back(stamp); }

    int scorecard_uploads = 0;
    void save_scorecard() { ++scorecard_uploads; }
    // A save waits for its answer, and the last answer (empty before any).
    bool scorecard_busy = false;
    engine::Variant saved_scorecard = engine::Variant::object();

    // "monitor", in order.
    std::vector<std::string> calls;
    void monitor(QNUI& /*ui*/) { calls.emplace_back("monitor"); }

protected:
    explicit V67ReleaseStandin(std::string name) : engine::Node(std::move(name)) {}
};

// Callers of the stand-in's part see the whole class.
#include "game/server_ops/v67_release.h"
