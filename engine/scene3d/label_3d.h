// A text label placed in the world. It holds the text and its look and takes part in culling; the glyphs are
// drawn by the text engine.
#pragma once

#include <string>

#include "engine/image/color.h"
#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/text/font.h"

namespace engine {

enum class BillboardMode : uint8_t { Disabled, Enabled, FixedY };

class Label3D : public GeometryInstance3D {
public:
    Label3D() = default;
    explicit Label3D(std::string name) : GeometryInstance3D(std::move(name)) {}
    NODE_CLASS(Label3D)

    std::string text;
    // Null: the default font.
    std::shared_ptr<const Font> font;
    BillboardMode billboard = BillboardMode::Disabled;
    int font_size = 32;
    // Metres per font pixel.
    float pixel_size = 0.005f;
    // The most screen pixels one font pixel may cover: seen closer than that, the label is drawn at that scale
    // instead of growing with the view (1 keeps it at most its font size on screen). 0: no bound.
    float max_screen_scale = 0.0f;
    int outline_size = 12;
    Color modulate = Color::white();
    Color outline_modulate = Color::black();
    bool no_depth_test = false;
    bool shaded = false;

    // An estimate of the text's extent until glyphs are measured: a line of about 0.6 em per character.
    GeometryKind geometry_kind() const override { return GeometryKind::Label; }
    AABB local_aabb() const override;
};

} // namespace engine
