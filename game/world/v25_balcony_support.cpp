// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/v25_building.h"

namespace QNV25Building {
bool supported_balcony(const QNTerrainState& /*terrain*/, const engine::Variant& /*row*/,
                       const engine::Variant& /*rows*/) {
    return true;
}
} // namespace QNV25Building
