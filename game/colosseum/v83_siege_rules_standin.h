// Stand-in: QNV83SiegeRules — the Castle Siege prize rows of the equipment catalogue; the sets' own names are not
// chosen yet, so each row is named "Castle Siege", the slot label and the level.
#pragma once

#include <array>
#include <string>

#include "engine/core/variant.h"
#include "game/items/v15_equipment.h"

namespace QNV83SiegeRules {
inline constexpr std::array<int, 6> LEVELS{40, 50, 60, 70, 80, 90};

inline std::string gear_id(int level, std::string_view slot) {
    return "gear_v83_" + std::to_string(level) + "_" + std::string(slot);
}

inline void add_catalog(engine::Variant& catalog) {
    for (const int level : LEVELS) {
        for (size_t slot = 0; slot < QNV15Equipment::SLOTS.size(); ++slot) {
            const std::string id = gear_id(level, QNV15Equipment::SLOTS[slot]);
            catalog[id] = engine::Variant{{"id", id},
                                          {"slot", QNV15Equipment::SLOTS[slot]},
                                          {"tier", 4},
                                          {"rarity", "Legendary"},
                                          {"name", "Castle Siege • " + std::string(QNV15Equipment::LABELS[slot]) +
                                                       " • Lv." + std::to_string(level)},
                                          {"required_level", level},
                                          {"v61", true},
                                          {"v83_siege", true}};
        }
    }
}
} // namespace QNV83SiegeRules
