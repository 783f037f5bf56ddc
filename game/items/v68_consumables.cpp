// Stand-in until the consumables are built: no items, no boosters.
#include "game/items/v68_consumables.h"

namespace QNV68Consumables {

void install(engine::Variant&) {}

} // namespace QNV68Consumables
