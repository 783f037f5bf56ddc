// Stand-in: QNV23Content — the lava obstacle course, as far as the map build asks: an empty course node.
#pragma once

class QNWorld;

namespace QNV23Content {
// Adds the empty node "LavaCourse" to the zone.
void build(QNWorld& w);
} // namespace QNV23Content
