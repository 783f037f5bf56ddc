// record_text — the text of any record value, for keys and ids that outside data may carry as numbers.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/json.h"
#include "engine/core/variant.h"

namespace record_text {

// A text as itself, null as "", a whole number without its fraction, anything else as its JSON text.
inline std::string of(const engine::Variant& v) {
    if (v.is_string()) {
        return v.get<std::string>();
    }
    if (v.is_null()) {
        return "";
    }
    if (engine::is_number(v)) {
        const double d = engine::to_float(v);
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15) {
            return std::to_string(static_cast<long long>(d));
        }
    }
    return engine::to_json(v);
}

} // namespace record_text
