// QNV29Building — brings rows saved under the older, taller storey down to the present storey height.
#pragma once

#include "engine/core/variant.h"

namespace QNV29Building {
// The storey height of rows saved before they carried `v29_height`.
inline constexpr double OLD_RISE = 3.075;

// Lowers every unmarked row by the storeys it stands above its nearest foundation and marks it; rows already
// marked never move. Anything that is no list of rows is left alone.
void migrate(engine::Variant& rows);
} // namespace QNV29Building
