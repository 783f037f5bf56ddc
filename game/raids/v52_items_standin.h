// Stand-ins for the raid weapon tables installed at start (none yet).
#pragma once

#include "engine/core/variant.h"

namespace QNV52Items {
inline void install(engine::Variant&) {}
} // namespace QNV52Items
namespace QNV55Items {
inline void install(engine::Variant&) {}
} // namespace QNV55Items
