// v45_config — how the production switch reads the numbers of its configuration file: the ports it listens on and
// reaches the storage service at.
#pragma once

#include "engine/core/variant.h"

namespace v45_config {

// The lowest and highest port a configuration may name.
inline constexpr int MIN_PORT = 1;
inline constexpr int MAX_PORT = 65535;

// A whole port number MIN_PORT..MAX_PORT, else the fallback: a mistyped port must not point the server or its
// storage client somewhere else.
int port_or(const engine::Variant& value, int fallback);

} // namespace v45_config
