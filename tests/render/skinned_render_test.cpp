// Skinning in the GL back end: a bar on two bones draws straight at rest and bent where its tip bone is
// turned, in the main pass and in the sun's shadow.
#include <glm/gtc/constants.hpp>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "tests/support/render_harness.h"
#include "tests/support/skinned_bar.h"

using namespace engine;
using render_test::color_near;

namespace {

class SkinnedRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        auto* we = tree->root()->add_new<WorldEnvironment>();
        we->environment = std::make_shared<Environment>();
        we->environment->background_mode = BackgroundMode::Color;
        we->environment->background_color = Color::black();
        camera->set_position({0, 1, 5});
        bar = skinned_bar::add(tree->root());
        auto paint = std::make_shared<StandardMaterial>();
        paint->albedo_color = Color(1, 0, 0);
        paint->unshaded = true;
        bar.body->material_override = paint;
    }
    Color at(const Image& frame, glm::vec3 world) const {
        const glm::ivec2 p = pixel_of(world);
        return frame.pixel(p.x, p.y);
    }
    skinned_bar::Bar bar;
};

} // namespace

TEST_F(SkinnedRender, ABarBentByItsTipBoneDrawsBent) {
    const Color red(1, 0, 0);
    const glm::vec3 top{0, 1.8f, 0};       // on the bar at rest
    const glm::vec3 bent_tip{-0.8f, 1, 0}; // on it once the tip bone turns a quarter to the left
    const glm::vec3 base{0, 0.3f, 0};      // on it either way

    Image frame = render("skinned_bar_rest");
    EXPECT_TRUE(color_near(at(frame, top), red, 8));
    EXPECT_TRUE(color_near(at(frame, bent_tip), Color::black(), 8));
    EXPECT_TRUE(color_near(at(frame, base), red, 8));

    bar.skeleton->set_bone_pose_rotation(1, glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1)));
    frame = render("skinned_bar_bent");
    EXPECT_TRUE(color_near(at(frame, top), Color::black(), 8));
    EXPECT_TRUE(color_near(at(frame, bent_tip), red, 8));
    EXPECT_TRUE(color_near(at(frame, base), red, 8));
    EXPECT_EQ(gl->stats().skinned_instances, 1);
}

TEST_F(SkinnedRender, TheShadowOfABentBarIsBentToo) {
    // A lit floor behind the bar, the sun straight along -z, so the bar's shadow falls on the floor where the
    // bar stands in the view.
    auto floor_paint = std::make_shared<StandardMaterial>();
    floor_paint->albedo_color = Color(1, 1, 1);
    auto* floor = tree->root()->add_new<MeshInstance3D>();
    floor->mesh = Mesh::quad({6, 6});
    floor->material_override = floor_paint;
    floor->set_position({0, 1, -2});
    auto* sun = tree->root()->add_new<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->directional_shadow_max_distance = 10.0f;
    sun->look_at({0, 0, -1});
    // Shadows only: the bar itself stays out of the main pass.
    bar.body->cast_shadow = ShadowCasting::ShadowsOnly;

    const glm::vec3 top{0, 1.8f, -2};
    const glm::vec3 bent_tip{-0.8f, 1, -2};
    Image frame = render("skinned_bar_shadow_rest");
    const Color lit = at(frame, bent_tip);
    const Color shaded = at(frame, top);
    EXPECT_GT(lit.r, shaded.r + 0.2f);

    bar.skeleton->set_bone_pose_rotation(1, glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1)));
    frame = render("skinned_bar_shadow_bent");
    EXPECT_GT(at(frame, top).r, at(frame, bent_tip).r + 0.2f);
}
