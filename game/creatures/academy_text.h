// academy_text — the small text and backpack helpers the academy's lessons, quests and elements share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/records.h"

namespace academy_text {

// How many of the item the backpack holds.
inline int64_t held(const Game& game, std::string_view id) {
    return engine::clamped_int(engine::field(engine::field(game.state, "inventory"), id), 0, records::MAX_ITEM_COUNT,
                               0);
}

inline std::string piece(int64_t value) {
    return std::to_string(value);
}
inline std::string piece(const std::string& value) {
    return value;
}

// The pattern with each "%d" or "%s" replaced, in order, by the next value.
inline std::string fill(std::string_view pattern) {
    return std::string(pattern);
}
template <typename First, typename... Rest>
std::string fill(std::string_view pattern, const First& first, const Rest&... rest) {
    const size_t at = std::min(pattern.find("%d"), pattern.find("%s"));
    if (at == std::string_view::npos) {
        return std::string(pattern);
    }
    std::string value;
    if constexpr (std::is_integral_v<First>) {
        value = piece(static_cast<int64_t>(first));
    } else {
        value = piece(std::string(first));
    }
    return std::string(pattern.substr(0, at)) + value + fill(pattern.substr(at + 2), rest...);
}

} // namespace academy_text
