// Stand-in: V41Ready — the party ready check, as far as a Nexus group entry asks whether the check itself is
// submitting this very entry; a test sets the submission. A client's proposals and the ready-check menus opened are
// only recorded, and whether a check is in progress is what a test lays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V41Ready : public engine::Node {
    BEHAVIOUR_CLASS(V41Ready, engine::Node)

    struct Entry {
        int leader = 0;
        int64_t era = -1;
        std::string mode;
        std::vector<int> members;
    };
    std::optional<Entry> submitting;
    bool approved(int leader, int64_t era, const std::string& mode, const std::vector<int>& members) const {
        return submitting.has_value() && submitting->leader == leader && submitting->era == era &&
               submitting->mode == mode && submitting->members == members;
    }

    // Client: the ready-check requests sent ({"kind", "era", "mode"}), the menus opened and the check in progress.
    std::vector<engine::Variant> requests;
    void request(const std::string& kind, int64_t era, const std::string& mode) {
        standin_record(requests, engine::Variant{{"kind", kind}, {"era", era}, {"mode", mode}});
    }
    int menus = 0;
    void menu() { ++menus; }
    bool in_progress = false;
};
