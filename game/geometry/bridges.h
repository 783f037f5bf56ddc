// QNBridges — walkable crossings laid as a chain of short overlapping slabs between two route points, arched up
// to a deck height over the water or straight, with visual rails, posts every other point and piers down to the
// ground. Static operations, client only.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class QNWorld;

namespace QNBridges {

// A bridge under the parent from a to b (the parent's space, at walking height): width across, clearance the
// lowest deck height of an arched bridge; a straight bridge follows the line from a to b.
void build(engine::Node* parent, const glm::vec3& a, const glm::vec3& b, float width, float clearance,
           bool arched = true);
// The village bridge over the stream, "V13VillageBridge" in the world's zone; nothing without a zone.
void village(QNWorld& world);

} // namespace QNBridges
