// Stand-in: QNV30City — the city districts, as far as the terrain asks: a plain ground colour for eras 4 and 5;
// the bosses talked to are only recorded.
// The costumes asked for its bosses' figures are only recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene3d/material.h"
#include "game/core/handoffs_standin.h"
#include "game/geometry/avatar_model.h"

namespace QNV30City {
// The ground material of eras 4 and 5; here the kit's plain grass colour.
std::shared_ptr<engine::Material> ground_material(int era);
// The boss ids the interact action was used on.
inline std::vector<std::string> bosses;
inline void interact_boss(const std::string& id) {
    standin_record(bosses, id);
}
// The costumes asked for, by boss id.
inline std::vector<std::string> costumes;
inline void costume(AvatarModel& /*model*/, const std::string& id) {
    standin_record(costumes, id);
}
} // namespace QNV30City
