// Stand-in: QNV823Loadout — equipment groups put on or taken off at once: the server's applies are only recorded.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"

namespace QNV823Loadout {
inline StandinHandoffs handoffs;
inline std::string apply(engine::Variant& /*record*/, const std::string& key, bool enable) {
    return handoffs.take({{"op", "apply"}, {"key", key}, {"enable", enable}});
}
} // namespace QNV823Loadout
