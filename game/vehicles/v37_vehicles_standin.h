// Stand-in: QNV37Vehicles — the vehicles, as far as the terrain asks: the sea's southern end; no sea is built.
#pragma once

class QNWorld;

namespace QNV37Vehicles {
// The southern end of the present era's sea.
inline constexpr double SEA_MAX = 530.0;
// Adds the present era's sea floor and walls to the world's zone; nothing here.
inline void sea_build(QNWorld& /*w*/) {}
} // namespace QNV37Vehicles
