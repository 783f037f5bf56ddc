// Stand-in: QNV18Catalog — supply nodes and placement, as far as the ground point: every era is flat at 0.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace QNV18Catalog {
// The point on an era's ground at (x, z), 0.08 m above the surface.
glm::vec3 ground(int64_t era, double x, double z);
} // namespace QNV18Catalog
