// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/v16_building.h"

namespace QNV16Building {
glm::vec3 snap(QNWorld& /*world*/, const std::string& /*id*/, const glm::vec3& aim, int64_t /*rotation*/) {
    return aim;
}
bool valid(QNWorld& /*world*/, const std::string& /*id*/, const glm::vec3& /*position*/, int64_t /*rotation*/) {
    return true;
}
} // namespace QNV16Building
