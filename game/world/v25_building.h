// QNV25Building — the balcony and the wooden window, and whether a balcony has a floor to hang from.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

class QNTerrainState;
namespace engine {
class Node3D;
}

namespace QNV25Building {

inline constexpr std::array<std::string_view, 2> IDS = {"v25_balcony", "v25_wood_window"};

// Builds the balcony or the wooden window into the node (v25_building.cpp).
void make(engine::Node3D* node, const std::string& id, bool collision);
// Whether a balcony row stands clear of the ground with a floor of its era behind it (v25_balcony_support.cpp).
bool supported_balcony(const QNTerrainState& terrain, const engine::Variant& row, const engine::Variant& rows);

} // namespace QNV25Building
