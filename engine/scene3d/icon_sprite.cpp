// IconSprite: the quad, its shared material and the process-wide image cache.
#include "engine/scene3d/icon_sprite.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

std::shared_ptr<Shader> icon_shader() {
    static const std::shared_ptr<Shader> shader = [] {
        std::string error;
        std::shared_ptr<Shader> loaded = Shader::load("icon_sprite.glsl", &error);
        if (!loaded) {
            log_error(error);
            loaded = Shader::from_source("icon_sprite.glsl", "void surface(inout SurfaceData s) {}\n");
        }
        // Seen from any side, blended at its soft edges, and still writing depth so later icons sort right.
        loaded->unshaded = true;
        loaded->cull_mode = CullMode::Disabled;
        loaded->transparent = true;
        loaded->depth_write = true;
        return loaded;
    }();
    return shader;
}

} // namespace

void IconSprite::set_texture(std::shared_ptr<Texture2D> texture, float pixel_size) {
    texture_ = std::move(texture);
    pixel_size_ = pixel_size;
    if (!texture_) {
        mesh = nullptr;
        material_override = nullptr;
        return;
    }
    const glm::vec2 size(static_cast<float>(texture_->width()) * pixel_size_,
                         static_cast<float>(texture_->height()) * pixel_size_);
    mesh = Mesh::quad(size);
    material_override = material_for(texture_);
    cast_shadow = ShadowCasting::Off;
    // The quad turns with the camera, so its bounds must hold it at any heading.
    extra_cull_margin = 0.5f * std::max(size.x, size.y);
}

std::shared_ptr<Texture2D> IconSprite::image(const std::filesystem::path& file) {
    static std::map<std::filesystem::path, std::shared_ptr<Texture2D>> cache;
    if (const auto known = cache.find(file); known != cache.end()) {
        return known->second;
    }
    std::string error;
    std::shared_ptr<Texture2D> texture = Texture2D::load(file, &error);
    if (!texture) {
        log_error("icon " + file.string() + ": " + error);
    }
    cache[file] = texture;
    return texture;
}

std::shared_ptr<Material> IconSprite::material_for(const std::shared_ptr<Texture2D>& texture) {
    static std::map<uint64_t, std::shared_ptr<ShaderMaterial>> cache;
    if (!texture) {
        return nullptr;
    }
    auto& slot = cache[texture->id()];
    if (!slot) {
        slot = std::make_shared<ShaderMaterial>(icon_shader());
        slot->set_shader_parameter("icon",
                                   TextureParam{texture, Sampler{.linear = true, .mipmaps = true, .repeat = false}});
    }
    return slot;
}

} // namespace engine
