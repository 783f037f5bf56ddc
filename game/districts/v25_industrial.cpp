// QNV25Industrial — the chapter migration of older saves.
#include "game/districts/v25_industrial.h"

#include <cstdint>

#include "game/core/eras.h"
#include "game/core/records.h"

namespace QNV25Industrial {

namespace {
constexpr int64_t SCHEMA = 25;
using eras::FUTURE;
using eras::PRESENT;

bool beyond_industrial(const engine::Variant& era) {
    if (!engine::is_number(era)) {
        return false;
    }
    const int64_t value = engine::to_int(era, -1);
    return value == PRESENT || value == FUTURE;
}
} // namespace

void migrate(engine::Variant& s) {
    if (!s.is_object() || engine::int_field(s, "v25_progress_schema") == SCHEMA) {
        return;
    }
    bool reached = beyond_industrial(engine::field(s, "era"));
    for (const auto& era : engine::field(s, "visited")) {
        reached = reached || beyond_industrial(era);
    }
    if (reached) {
        records::object_at(s, "flags")["v25_industrial_complete"] = true;
    }
    s["v25_progress_schema"] = SCHEMA;
}

} // namespace QNV25Industrial
