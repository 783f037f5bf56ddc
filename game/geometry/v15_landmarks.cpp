// QNV15Architecture — the Roman colosseum, forum and baths, and the civic quarter of the present-day city.
#include "game/geometry/v15_architecture.h"

namespace QNV15Architecture {

engine::Node3D* colosseum(QNWorld& /*world*/) {
    return nullptr;
}

void ancient(QNWorld& /*world*/) {}

void present(QNWorld& /*world*/) {}

} // namespace QNV15Architecture
