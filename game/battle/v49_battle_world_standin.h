// Stand-in: QNV49BattleWorld — the battle arena map on the client, as far as the map build asks: an empty map node.
#pragma once

class QNWorld;

namespace QNV49BattleWorld {
// Adds the empty node "V49BattleArena" to the zone.
void build(QNWorld& w);
} // namespace QNV49BattleWorld
