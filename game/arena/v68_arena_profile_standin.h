// Stand-in: V68Arena's profile reconciliation — no weapon switch is held back yet, so every received profile is
// taken as it came; the calls are only counted.
#pragma once

#include "engine/core/variant.h"

namespace V68Arena {
inline int reconciled = 0;
// Called with every received profile before it is stored.
inline void reconcile_profile(engine::Variant& /*value*/) {
    ++reconciled;
}
} // namespace V68Arena
