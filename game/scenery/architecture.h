// QNArchitecture — the large home shells "villa", "castle" and "bunkerhome": 13 m square, real floors every
// 3.2 m, one stair flight per storey up an open well to a walkable roof, two rooms a floor and the open door
// "HomeDoor" in the middle of the +z front. Stateless; what it builds belongs to the given node.
#pragma once

#include <string>

#include "engine/scene3d/node3d.h"

namespace QNArchitecture {

// Storey height of the shells.
inline constexpr float FLOOR = 3.2f;
// Half the outer size of the shell's square.
inline constexpr float HALF = 6.5f;

// Floors of the shell of the id: three for the castle, two for any other id.
int floors_of(const std::string& id);

// Builds the shell of the id into the node, already placed and turned (entrance on +z), and tags the node
// `v48_home_floors`. Colliders are added only when collision is true, the door's included.
void make(engine::Node3D* node, const std::string& id, bool collision);

// One flight from the floor at height y to the next one up, along -z from the front of the well to the back
// landing above, with a railing on the well's -x edge one floor up.
void stair_flight(engine::Node3D* node, float y, bool collision);

} // namespace QNArchitecture
