// Stand-in: the Nexus services of QNV32QuestObjects (the crystal quest's, the storage's and the market's menus, and the
// server's quest, trade and storage rules), which the class takes from QNV32NexusServices until the Nexus menus bring
// them: the menus asked for are only recorded and the server's requests handed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

struct QNV32NexusServices {
    static inline std::vector<std::string> calls;
    static void nexus_menu() { standin_record(calls, "nexus_menu"); }
    static void storage_menu() { standin_record(calls, "storage_menu"); }
    static void market_menu() { standin_record(calls, "market_menu"); }
    static inline StandinHandoffs handoffs;
    static std::string trade_apply(engine::Variant& /*account*/, const std::string& item, bool buy) {
        return handoffs.take({{"op", "trade"}, {"item", item}, {"buy", buy}});
    }
    static std::string nexus_apply(engine::Variant& /*account*/, int64_t step, const glm::dvec3& position) {
        return handoffs.take({{"op", "nexus"}, {"step", step}, {"position", StandinHandoffs::at(position)}});
    }
    static std::string storage_apply(engine::Variant& /*account*/, const std::string& item, bool deposit,
                                     int64_t count) {
        return handoffs.take({{"op", "storage"}, {"item", item}, {"deposit", deposit}, {"count", count}});
    }
};

// Callers of the services name them on the class; the class's own header includes this one first.
#include "game/quests/v32_quest_objects.h"
