// Stand-in: QNV25Building — the balcony and wooden window, as far as the placement rules ask: every balcony
// is supported.
#pragma once

#include "engine/core/variant.h"

class QNTerrainState;

namespace QNV25Building {
// Whether a balcony row has a floor of its era behind it and stands clear of the ground; always here.
inline bool supported_balcony(const QNTerrainState& /*terrain*/, const engine::Variant& /*row*/,
                              const engine::Variant& /*rows*/) {
    return true;
}
} // namespace QNV25Building
