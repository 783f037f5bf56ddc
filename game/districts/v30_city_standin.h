// Stand-in: QNV30City — the city districts, as far as the terrain asks: a plain ground colour for eras 4 and 5.
#pragma once

#include <memory>

#include "engine/scene3d/material.h"

namespace QNV30City {
// The ground material of eras 4 and 5; here the kit's plain grass colour.
std::shared_ptr<engine::Material> ground_material(int era);
} // namespace QNV30City
