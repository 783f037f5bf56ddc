// Stand-in: QNV53Profile — nameplates and the campaign sync between solo and online play; here the import of a
// solo campaign's extras into an account only counts its calls.
#pragma once

#include "engine/core/variant.h"

namespace QNV53Profile {
inline int campaign_extra_calls = 0;
inline void campaign_extra(engine::Variant& /*account*/, const engine::Variant& /*source*/) {
    ++campaign_extra_calls;
}
} // namespace QNV53Profile
