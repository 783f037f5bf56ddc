// QNV25Industrial — the Industrial town; built so far: the migration marking its chapter done on older saves.
#pragma once

#include "engine/core/variant.h"

namespace QNV25Industrial {
// Once per state, marks the Industrial chapter complete when the state is in, or has visited, the Present
// or Future era (both open only after it).
void migrate(engine::Variant& s);
} // namespace QNV25Industrial
