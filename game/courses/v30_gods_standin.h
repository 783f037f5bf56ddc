// Stand-in: QNV30Gods — the sky gods' course, as far as raid damage asks its damage rule: the amount unchanged,
// and each call recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

namespace QNV30Gods {
inline std::vector<std::string> damaged;
inline double damage(const std::string& raid, const engine::Variant& /*record*/, double amount) {
    standin_record(damaged, raid);
    return amount;
}
} // namespace QNV30Gods
