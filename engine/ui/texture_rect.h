// An image control: a texture stretched, tiled or kept in proportion inside the rectangle.
#pragma once

#include <memory>

#include "engine/image/texture.h"
#include "engine/ui/control.h"

namespace engine {

// KeepSize: the minimum size is the texture's; IgnoreSize: no minimum from the texture.
enum class ExpandMode : uint8_t { KeepSize, IgnoreSize };
enum class StretchMode : uint8_t { Scale, Tile, Keep, KeepCentered, KeepAspect, KeepAspectCentered, KeepAspectCovered };

class TextureRect : public Control {
public:
    explicit TextureRect(std::string name = "");
    CONTROL_CLASS(TextureRect)

    const std::shared_ptr<Texture2D>& get_texture() const { return texture_; }
    void set_texture(std::shared_ptr<Texture2D> texture);
    ExpandMode expand_mode = ExpandMode::KeepSize;
    void set_expand_mode(ExpandMode mode);
    StretchMode stretch_mode = StretchMode::Scale;
    bool flip_h = false;
    bool flip_v = false;

    // Where the texture is drawn inside the rectangle and which part of it (uv), for the stretch mode.
    Rect2 draw_rect(Rect2* uv = nullptr);
    glm::vec2 get_minimum_size() override;
    void draw_self(Canvas& canvas) override;

private:
    std::shared_ptr<Texture2D> texture_;

protected:
    uint64_t layout_fingerprint() const override;
};

} // namespace engine
