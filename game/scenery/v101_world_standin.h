// Stand-in: QNV101World's cave rewards — the cave world is not built yet, so a claimed reward is only recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

namespace QNV101World {

inline std::vector<std::string> calls;
inline void claim_cave(const engine::Variant& entry) {
    standin_record(calls, "claim:" + engine::text_field(entry, "id"));
}

} // namespace QNV101World
