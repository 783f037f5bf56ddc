// A floating icon in the world: an image on a quad that always faces the camera, drawn unshaded, tested
// against depth, one image pixel `pixel_size` metres wide, and hidden beyond its visibility range.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/image/texture.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace engine {

class IconSprite : public MeshInstance3D {
public:
    IconSprite() { visibility_range_end = DEFAULT_RANGE; }
    explicit IconSprite(std::string name) : MeshInstance3D(std::move(name)) { visibility_range_end = DEFAULT_RANGE; }
    NODE_CLASS(IconSprite)

    static constexpr float DEFAULT_PIXEL_SIZE = 0.006f;
    static constexpr float DEFAULT_RANGE = 28.0f;

    // The image and its size in metres (image pixels times pixel_size); null shows nothing.
    void set_texture(std::shared_ptr<Texture2D> texture, float pixel_size = DEFAULT_PIXEL_SIZE);
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    float pixel_size() const { return pixel_size_; }

    // The image of a file, decoded once per path for the life of the process (SVG or PNG); null when it
    // cannot be read.
    static std::shared_ptr<Texture2D> image(const std::filesystem::path& file);
    // The one material of an image: every icon of the same image shares it.
    static std::shared_ptr<Material> material_for(const std::shared_ptr<Texture2D>& texture);

private:
    std::shared_ptr<Texture2D> texture_;
    float pixel_size_ = DEFAULT_PIXEL_SIZE;
};

} // namespace engine
