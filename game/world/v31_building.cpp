// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/v31_building.h"

namespace QNV31Building {
void part(engine::Node3D* /*node*/, const std::string& /*id*/, bool /*collision*/) {}
} // namespace QNV31Building
