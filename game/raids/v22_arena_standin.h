// Stand-in: QNV22Arena — the storm sanctuary raid arena, as far as the map build asks: an empty map node.
#pragma once

class QNWorld;

namespace QNV22Arena {
// Adds the empty node "StormSanctuary" to the zone.
void build(QNWorld& w);
} // namespace QNV22Arena
