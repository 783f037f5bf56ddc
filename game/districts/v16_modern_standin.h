// Stand-in: QNV16Modern — the modern town, as far as the interact action and the contract buildings ask: the
// secretary, the workshop inspections and the glazed pavilions asked for are only recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/scene3d/node3d.h"
#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNV16Modern {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void secretary(QNWorld& /*world*/) {
    standin_record(calls, "secretary");
}
inline void inspect_workshop() {
    standin_record(calls, "inspection");
}
// A glazed pavilion of width (x) by depth (z) under the node; only recorded here.
inline void pavilion(engine::Node3D* /*node*/, float width, float depth) {
    standin_record(calls, "pavilion:" + std::to_string(static_cast<int>(width)) + "x" +
                              std::to_string(static_cast<int>(depth)));
}
} // namespace QNV16Modern
