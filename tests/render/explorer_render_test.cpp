// The explorer's bodies drawn by the GL back end: both stand in their rest pose, and a raised arm and a bent
// knee move the skinned surfaces with them.
#include <glm/gtc/constants.hpp>

#include "engine/core/assets.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/skeleton_3d.h"
#include "engine/scene3d/world_environment.h"
#include "tests/support/render_harness.h"

using namespace engine;
using render_test::color_near;

namespace {

constexpr int LEFT_UPPER_ARM = 9;
constexpr int RIGHT_SHIN = 7;

class ExplorerRender : public render_test::OffscreenRender {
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
        we->environment->ambient_light_color = Color(0.5f, 0.5f, 0.5f);
        auto* sun = tree->root()->add_new<DirectionalLight3D>();
        sun->look_at({0.3f, -0.5f, -1});
        camera->set_position({0, 1.0f, 2.8f});
        for (const auto& [sex, x] : {std::pair{"male", -0.5f}, std::pair{"female", 0.5f}}) {
            SkinnedBody body;
            ASSERT_EQ(load_skinned_body(asset_path(std::string("assets/models/explorer_") + sex + ".glb"), body), "");
            Node3D* figure = body.instantiate(*tree->root());
            figure->set_position({x, 0, 0});
            figure->set_rotation({0, glm::pi<float>(), 0}); // facing the camera
            skeletons.push_back(figure->find_child_of_type<Skeleton3D>());
        }
    }
    bool drawn(const Image& frame, glm::vec3 world) const {
        const glm::ivec2 p = pixel_of(world);
        return !color_near(frame.pixel(p.x, p.y), Color::black(), 4);
    }
    std::vector<Skeleton3D*> skeletons;
};

} // namespace

TEST_F(ExplorerRender, BothBodiesStandAndMoveWithTheirBones) {
    // Turned to face +z, a figure's left side is on the world's +x.
    const float male = -0.5f;
    const glm::vec3 beside_left_shoulder{male + 0.55f, 1.5f, 0};
    Image frame = render("explorer_rest");
    for (float x : {-0.5f, 0.5f}) {
        EXPECT_TRUE(drawn(frame, {x, 1.3f, 0.15f}));        // chest
        EXPECT_TRUE(drawn(frame, {x, 1.68f, 0.1f}));        // head
        EXPECT_TRUE(drawn(frame, {x + 0.1f, 0.05f, 0.1f})); // a foot
        EXPECT_FALSE(drawn(frame, {x, 1.95f, 0}));          // above the head
        EXPECT_FALSE(drawn(frame, {x, 0.7f, 0.1f}));        // between the legs
    }
    EXPECT_FALSE(drawn(frame, beside_left_shoulder));

    // The left arm out to the side, the right knee bent back.
    skeletons[0]->set_bone_pose_rotation(LEFT_UPPER_ARM, glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 0, 1)));
    skeletons[0]->set_bone_pose_rotation(RIGHT_SHIN, glm::angleAxis(-1.2f, glm::vec3(1, 0, 0)));
    frame = render("explorer_posed");
    EXPECT_TRUE(drawn(frame, beside_left_shoulder));
    EXPECT_EQ(gl->stats().skinned_instances, 2);
}
