// SurfaceShaders — loading the game's surface shaders from shaders/.
#include "game/geometry/surface_shaders.h"

#include <string>

#include "engine/core/log.h"

namespace SurfaceShaders {

namespace {

// A missing shader must not take the scene down, as a missing texture draws white: the surface keeps the
// engine's defaults and the material's parameters go unused.
std::shared_ptr<engine::Shader> load(const char* file) {
    std::string error;
    auto shader = engine::Shader::load(file, &error);
    if (!shader) {
        engine::log_error(error);
        shader = engine::Shader::from_source(file, "void surface(inout SurfaceData s) {}\n");
    }
    return shader;
}

} // namespace

std::shared_ptr<engine::Shader> atlas() {
    return load("atlas.glsl");
}

std::shared_ptr<engine::Shader> face() {
    return load("face.glsl");
}

std::shared_ptr<engine::Shader> garment() {
    return load("garment.glsl");
}

std::shared_ptr<engine::Shader> world_space() {
    return load("world_space.glsl");
}

std::shared_ptr<engine::Shader> liquid() {
    return load("liquid.glsl");
}

std::shared_ptr<engine::Shader> coat() {
    return load("coat.glsl");
}

std::shared_ptr<engine::Shader> coat_fur() {
    return load("coat_fur.glsl");
}

std::shared_ptr<engine::Shader> mount_coat() {
    return load("mount_coat.glsl");
}

std::shared_ptr<engine::Shader> camel_fur() {
    return load("camel_fur.glsl");
}

namespace {

// A soft overlay: seen from both sides, blended over what lies behind, never hiding what is drawn after it.
std::shared_ptr<engine::Shader> overlay(const char* file) {
    auto shader = load(file);
    shader->unshaded = true;
    shader->transparent = true;
    shader->cull_mode = engine::CullMode::Disabled;
    shader->depth_write = false;
    return shader;
}

} // namespace

std::shared_ptr<engine::Shader> clouds() {
    return overlay("clouds.glsl");
}

std::shared_ptr<engine::Shader> spots() {
    return overlay("spots.glsl");
}

} // namespace SurfaceShaders
