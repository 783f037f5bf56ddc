// Stand-in: QNV30EscapeContent — the carnival escape course, as far as the map build asks: an empty course node.
#pragma once

class QNWorld;

namespace QNV30EscapeContent {
// Adds the empty node "CarnivalEscape" to the zone.
void build(QNWorld& w);
} // namespace QNV30EscapeContent
