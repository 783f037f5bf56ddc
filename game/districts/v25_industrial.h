// QNV25Industrial — the Industrial town, as far as it is built: the one-time migration that marks its chapter
// complete on saves that already went past it.
#pragma once

#include "engine/core/variant.h"

namespace QNV25Industrial {
// Once per state, marks the Industrial chapter complete when the state is in, or has visited, the Present
// or Future era (both open only after it).
void migrate(engine::Variant& s);
} // namespace QNV25Industrial
