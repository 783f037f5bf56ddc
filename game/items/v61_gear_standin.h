// Stand-in: QNV61Gear — astral gear and level gates: the player level a weapon needs before it can be held.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"

namespace QNV61Gear {

// The level an astral item carries in its id ("v61_astral_blade_70"); 1 for ids without one.
inline int64_t required(std::string_view id) {
    constexpr std::string_view prefix = "v61_astral_blade_";
    if (!id.starts_with(prefix)) {
        return 1;
    }
    int64_t level = 1;
    const char* first = id.data() + prefix.size();
    const auto [end, error] = std::from_chars(first, id.data() + id.size(), level);
    return error == std::errc{} && end != first ? level : 1;
}

// The player level a weapon needs before it can be held.
inline int64_t equip_required(const engine::Variant&, const std::string& id) {
    return required(id);
}

inline bool can_equip(const engine::Variant& a, const std::string& id) {
    return engine::int_field(a, "level", 1) >= equip_required(a, id);
}

// Server: the gear sets put on, handed over.
inline StandinHandoffs handoffs;
inline std::string equip_set(engine::Variant& /*account*/, int64_t level) {
    return handoffs.take({{"op", "equip_set"}, {"level", level}});
}
} // namespace QNV61Gear
