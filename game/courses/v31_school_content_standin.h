// Stand-in: QNV31SchoolContent — the clockmaker's school escape course, as far as the map build asks: an empty course
// node.
#pragma once

class QNWorld;

namespace QNV31SchoolContent {
// Adds the empty node "SchoolEscape" to the zone.
void build(QNWorld& w);
} // namespace QNV31SchoolContent
