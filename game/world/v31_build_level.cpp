// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/v31_building.h"

namespace QNV31Building {
double level_reference(QNWorld& /*world*/, const glm::vec3& point) {
    return point.y;
}
void shift(QNWorld& /*world*/, int /*delta*/) {}
void automatic(QNWorld& /*world*/) {}
void controls(QNUI& /*ui*/, engine::Node* /*parent*/) {}
} // namespace QNV31Building
