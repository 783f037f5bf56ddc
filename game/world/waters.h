// QNWaters — the liquids of the world map: the ocean, the river, the stream, the waterfall and its pools, the lakes
// and the crater's lava, the shared liquid materials, plain liquid planes, and the water queries of the current map.
#pragma once

#include <glm/vec3.hpp>

namespace engine {
class SceneTree;
}

namespace QNWaters {

// The water level at p for the world root's map (the map "world" without a world root) and the terrain's era,
// -1000 where there is no water. It depends on p's x and z only.
double water_level(engine::SceneTree& tree, const glm::dvec3& p);
// There is water at p and p lies below its level plus margin.
bool is_wet(engine::SceneTree& tree, const glm::dvec3& p, double margin = 0.15);

} // namespace QNWaters
