// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/v25_building.h"

namespace QNV25Building {
void make(engine::Node3D* /*node*/, const std::string& /*id*/, bool /*collision*/) {}
} // namespace QNV25Building
