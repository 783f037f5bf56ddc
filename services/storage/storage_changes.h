// What a save of changed rows means for a ledger: each named table's rows set, or removed where null, then the
// whole values set. The fake storage of the tests and the fuzz target's expectation both read it this way.
#pragma once

#include "engine/core/json.h"
#include "engine/core/variant.h"

namespace storage {

inline void apply_changes(const engine::Variant& changes, engine::Variant& ledger) {
    for (const auto& [table, rows] : engine::field(changes, "rows").items()) {
        engine::Variant& target = ledger[table];
        if (!target.is_object()) {
            target = engine::Variant::object();
        }
        for (const auto& [id, row] : rows.items()) {
            if (row.is_null()) {
                target.erase(id);
            } else {
                target[id] = row;
            }
        }
    }
    for (const auto& [name, value] : engine::field(changes, "set").items()) {
        ledger[name] = value;
    }
}

} // namespace storage
