// Icon sprites: the quad sized by the image and the pixel size, the shared material and image cache, and, on the
// GL back end, an icon that faces the camera from any side, keeps its image's colour without light, is hidden
// by what stands in front of it and beyond its range, and leaves its clear pixels out.
#include "tests/support/render_harness.h"

#include "engine/core/assets.h"
#include "engine/scene3d/icon_sprite.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"

using namespace engine;

namespace {

// A red image whose left half is clear.
std::shared_ptr<Texture2D> half_red(int size = 64) {
    Image image = Image::filled(size, size, Color(1, 0, 0));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size / 2; ++x) {
            image.set_pixel(x, y, Color(0, 0, 0, 0));
        }
    }
    return Texture2D::from_image(std::move(image));
}

TEST(IconSprite, TheQuadFollowsTheImageAndIconsOfOneImageShareAMaterial) {
    IconSprite a;
    EXPECT_EQ(a.visibility_range_end, IconSprite::DEFAULT_RANGE);
    const auto texture = half_red();
    a.set_texture(texture);
    ASSERT_NE(a.mesh, nullptr);
    const AABB box = a.local_aabb();
    EXPECT_NEAR(box.size.x, 64 * IconSprite::DEFAULT_PIXEL_SIZE, 1e-5);
    EXPECT_NEAR(box.size.y, 64 * IconSprite::DEFAULT_PIXEL_SIZE, 1e-5);
    EXPECT_EQ(a.cast_shadow, ShadowCasting::Off);
    EXPECT_GT(a.extra_cull_margin, 0.0f);

    IconSprite b;
    b.set_texture(texture, 0.02f);
    EXPECT_NEAR(b.local_aabb().size.x, 64 * 0.02f, 1e-5);
    EXPECT_EQ(a.material_override, b.material_override);
    const auto* material = dynamic_cast<const ShaderMaterial*>(a.material_override.get());
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(material->shader->unshaded);
    EXPECT_EQ(material->shader->cull_mode, CullMode::Disabled);
    IconSprite c;
    c.set_texture(half_red());
    EXPECT_NE(c.material_override, a.material_override);

    a.set_texture(nullptr);
    EXPECT_EQ(a.mesh, nullptr);
    EXPECT_EQ(a.material_override, nullptr);
}

TEST(IconSprite, AnImageFileIsReadOnceAndAMissingOneGivesNone) {
    const auto path = asset_path("assets/ui/icons/quest.svg");
    const auto first = IconSprite::image(path);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->width(), 0);
    EXPECT_EQ(IconSprite::image(path), first);
    EXPECT_EQ(IconSprite::image(asset_path("assets/ui/icons/no_such_icon.svg")), nullptr);
}

class IconSpriteRender : public render_test::OffscreenRender {
protected:
    IconSprite* icon = nullptr;

    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // No light at all: only an unshaded surface keeps its colour.
        plain_backdrop(Color(0, 0, 0), Color(0, 0, 0));
        icon = tree->root()->add_new<IconSprite>("icon");
        icon->set_texture(half_red(), 0.04f);
    }

    static int red_pixels(const Image& frame) {
        int n = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const Color c = frame.pixel(x, y);
                n += c.r > 0.8f && c.g < 0.2f && c.b < 0.2f ? 1 : 0;
            }
        }
        return n;
    }
    void view_from(const glm::vec3& at) { camera->look_at_from_position(at, {0, 0, 0}); }
};

} // namespace

TEST_F(IconSpriteRender, TheIconFacesTheCameraFromAnySideInItsOwnColour) {
    view_from({0, 0, 10});
    const Image front = render("icon_sprite_front");
    const int seen = red_pixels(front);
    EXPECT_GT(seen, 400);
    view_from({10, 0, 0});
    const int side = red_pixels(render("icon_sprite_side"));
    EXPECT_NEAR(side, seen, seen / 5) << "a fixed quad would be seen edge-on from here";
    view_from({0, 10, 0.01f});
    EXPECT_NEAR(red_pixels(render()), seen, seen / 5) << "from above";
}

TEST_F(IconSpriteRender, ClearPixelsAreLeftOut) {
    view_from({0, 0, 10});
    const Image frame = render();
    const glm::ivec2 centre = pixel_of({0, 0, 0});
    const int quarter = static_cast<int>(0.64f / 2.0f / 10.0f * HEIGHT); // a rough quarter of the icon's width
    EXPECT_GT(frame.pixel(centre.x + quarter, centre.y).r, 0.8f);
    EXPECT_LT(frame.pixel(centre.x - quarter, centre.y).r, 0.2f);
}

TEST_F(IconSpriteRender, AWallInFrontAndTheRangeHideTheIcon) {
    view_from({0, 0, 10});
    auto* wall = tree->root()->add_new<MeshInstance3D>("wall");
    wall->mesh = Mesh::box({8, 8, 0.2f});
    auto grey = std::make_shared<StandardMaterial>();
    grey->albedo_color = Color(0.5f, 0.5f, 0.5f);
    grey->unshaded = true;
    wall->material_override = grey;
    wall->set_position({0, 0, 3});
    EXPECT_EQ(red_pixels(render()), 0);
    wall->hide();

    icon->set_scale(glm::vec3(2.0f)); // large enough to see from afar
    view_from({0, 0, 27});
    EXPECT_GT(red_pixels(render()), 50);
    view_from({0, 0, 29});
    EXPECT_EQ(red_pixels(render()), 0);
}
