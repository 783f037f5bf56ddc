// Stand-in: QNWaters — the world map's liquid surfaces, until they are built: none is drawn.
#pragma once

class QNWorld;

namespace QNWaters {
// Builds the world map's water and lava surfaces into the world's zone; nothing here.
inline void build(QNWorld& /*w*/) {}
} // namespace QNWaters
