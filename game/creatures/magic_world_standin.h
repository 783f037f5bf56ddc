// Stand-in: QNMagicWorld — the magic world, as far as the interact action asks: the runes collected are only recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"

class QNWorld;

namespace QNMagicWorld {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void collect_rune(QNWorld& /*world*/, const engine::Variant& entry) {
    calls.push_back("rune:" + engine::text_field(entry, "id"));
}
} // namespace QNMagicWorld
