// Stand-in: QNV18Catalog — the ground point over flat ground.
#include "game/world/v18_catalog_standin.h"

namespace QNV18Catalog {
glm::vec3 ground(int64_t, double x, double z) {
    return {static_cast<float>(x), 0.08f, static_cast<float>(z)};
}
} // namespace QNV18Catalog
