// SurfaceShaders — the game's own surface shaders: atlas, face, garments, the world-space styles, liquids, and
// the sky's cloud planes and soft spots. They are read from their GLSL files under shaders/ (atlas.glsl,
// face.glsl, garment.glsl, world_space.glsl, liquid.glsl, clouds.glsl, spots.glsl, coat.glsl, coat_fur.glsl,
// mount_coat.glsl, camel_fur.glsl).
#pragma once

#include <memory>

#include "engine/scene3d/material.h"

namespace SurfaceShaders {

// Each call reads the file and makes a new shader; the material classes build theirs once and share it.
// An unreadable file is logged and gives a plain surface, so the scene still draws.
std::shared_ptr<engine::Shader> atlas();
std::shared_ptr<engine::Shader> face();
std::shared_ptr<engine::Shader> garment();
std::shared_ptr<engine::Shader> world_space();
std::shared_ptr<engine::Shader> liquid();
// The animals' coats (`colour`, `pattern`, `detail`) and the furred fallback body's atlas fur (`atlas`, `colour`).
std::shared_ptr<engine::Shader> coat();
std::shared_ptr<engine::Shader> coat_fur();
// The mounts' horse coat (`colour`) and camel fur (no parameters).
std::shared_ptr<engine::Shader> mount_coat();
std::shared_ptr<engine::Shader> camel_fur();
// Unshaded, alpha-blended, both faces drawn and no depth written: the cloud planes (`tint`, `layer`) and the
// leaf and dust spots (`dust`).
std::shared_ptr<engine::Shader> clouds();
std::shared_ptr<engine::Shader> spots();

} // namespace SurfaceShaders
