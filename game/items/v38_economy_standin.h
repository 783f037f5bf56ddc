// Stand-in: V38Economy — the online economy, as far as a login asks it to add its account keys: none yet.
#pragma once

#include "engine/core/variant.h"

namespace V38Economy {
// Adds the economy's account keys; none exist yet.
inline void ensure(engine::Variant& /*account*/) {}
} // namespace V38Economy
