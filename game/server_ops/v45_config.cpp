// v45_config — the production configuration's port reader.
#include "game/server_ops/v45_config.h"

namespace v45_config {

// Fractions, values outside the range and anything but numbers give the fallback: 8080.0 reads as
// 8080, but 80.5, 0 and 65536 do not pass.
int port_or(const engine::Variant& value, int fallback) {
    if (!engine::is_number(value)) {
        return fallback;
    }
    const double number = engine::to_float(value);
    if (number != static_cast<double>(engine::to_int(value)) || number < MIN_PORT || number > MAX_PORT) {
        return fallback;
    }
    return static_cast<int>(number);
}

} // namespace v45_config
