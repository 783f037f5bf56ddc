// Stand-in: V7ServerEntries — the server entries of the add-on's requests (respawn, the two recoveries, leaving
// an elevator) until each mode's rules take them over: only recorded, per tree.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V7ServerEntries : public engine::Node {
    BEHAVIOUR_CLASS(V7ServerEntries, engine::Node)

    struct Entry {
        std::string kind; // "respawn", "safe_recovery", "center_recovery", "cancel_elevator"
        int peer = 0;
        engine::Variant args = engine::Variant::array();
    };
    // The latest entries, oldest first; a long-running server keeps only the last LIMIT, like every stand-in record.
    static constexpr size_t LIMIT = STANDIN_RECORDS;
    std::vector<Entry> received;

    void record(const std::string& kind, int peer, engine::Variant args = engine::Variant::array()) {
        standin_record(received, {kind, peer, std::move(args)});
    }
};
