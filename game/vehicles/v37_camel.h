// QNV37Camel — the saddled dromedary: the packaged body mesh in the fur shader, with legs, face, saddle and tail
// built from volumes at fixed measures. Its gait is the horse's (QNV28Horse::animate).
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/scene3d/material.h"
#include "game/geometry/mount_model.h"

namespace QNV37Camel {

// The rider's height above the camel's root.
constexpr double SEAT = 1.80;

// The fur material every camel shares, made once.
std::shared_ptr<engine::ShaderMaterial> fur_material();
// A saddled camel under parent (root "V37DromedaryCamel" at ground level, facing -z, meta camel_textured); an
// empty record without a parent. Without a readable body asset the procedural parts still stand.
MountModel model(engine::Node* parent);
// "" when the body asset reads as a static model, else what is wrong.
std::string check_body();

} // namespace QNV37Camel
