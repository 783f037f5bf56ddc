// The aim reticle drawn by the GL back end on the offscreen driver: the pixels at the ends of the crosshair's arms
// at rest and aimed, the brackets round a locked target and the hit marker's strokes, kept as artefacts.
#include <string>

#include <gtest/gtest.h>

#include "engine/scene3d/camera_3d.h"
#include "game/core/game.h"
#include "game/creatures/v50_aim.h"
#include "game/player/player.h"
#include "game/ui/aim_overlay.h"
#include "game/world/world.h"
#include "tests/game_ui/reticle_colors.h"
#include "tests/support/render_world.h"

namespace {

using engine::Color;
using render_test::color_near;

using namespace reticle_colors;

class AimOverlayRender : public render_test::ZoneRender {
protected:
    QNPlayer* player = nullptr;
    QNAimOverlay* overlay = nullptr;
    glm::vec2 centre{0.0f};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        plain_backdrop(Color(0.1f, 0.12f, 0.16f), Color(0.3f, 0.3f, 0.3f));
        game->started = true;
        game->state["weapon"] = "bow";
        player = zone->add_new<QNPlayer>();
        player->set_physics_process(false);
        world->player = player;
        overlay = tree->root()->add_new<QNAimOverlay>();
        tree->step(0.0);
        // The test's camera looks at the empty backdrop; the player's own only places the locked target.
        camera->set_position({0.0f, 60.0f, 10.0f});
        camera->make_current();
        ASSERT_EQ(overlay->get_size(), glm::vec2(WIDTH, HEIGHT)) << "one canvas unit a pixel";
        centre = overlay->get_size() * 0.5f;
    }

    // The frame with the overlay, and without it for the pixels it leaves alone.
    engine::Image frame(const std::string& name) {
        overlay->hide();
        backdrop = render();
        overlay->show();
        return render(name);
    }
    Color at(const engine::Image& f, glm::vec2 offset) const {
        const glm::vec2 p = centre + offset;
        return f.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    ::testing::AssertionResult untouched(const engine::Image& f, glm::vec2 offset) const {
        return color_near(at(f, offset), at(backdrop, offset), 3.0f);
    }

    engine::Image backdrop;
};

// At rest the arms start 10 px out and end 9 px further in the resting colour; aimed and steady they close to
// 6 px in the aiming colour. The pixels just past either end are the backdrop's.
TEST_F(AimOverlayRender, TheArmsEndsAtRestAndAimed) {
    struct Case {
        const char* name;
        bool aiming;
        float blend;
        float gap;
        Color color;
    };
    const Case cases[] = {{"aim_reticle_rest", false, 0.0f, 10.0f, RESTING},
                          {"aim_reticle_aimed", true, 1.0f, 6.0f, AIMING}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->aiming = c.aiming;
        player->aim_blend = c.blend;
        const engine::Image f = frame(c.name);
        // Pixels whose centres lie half a pixel inside each end of the right arm and of the upper arm.
        EXPECT_TRUE(color_near(at(f, {c.gap, 0}), c.color, 12)) << "right arm, inner end";
        EXPECT_TRUE(color_near(at(f, {c.gap + 8, 0}), c.color, 12)) << "right arm, outer end";
        EXPECT_TRUE(untouched(f, {c.gap + 10, 0})) << "past the right arm";
        EXPECT_TRUE(color_near(at(f, {-1, -c.gap - 1}), c.color, 12)) << "upper arm, inner end";
        EXPECT_TRUE(color_near(at(f, {-1, -c.gap - 9}), c.color, 12)) << "upper arm, outer end";
        EXPECT_TRUE(untouched(f, {-1, -c.gap - 11})) << "past the upper arm";
        EXPECT_TRUE(color_near(at(f, {0, 0}), c.color, 30)) << "the dot";
        // Across the arm: the 2 px colour on rows 119 and 120, the 5 px black outline at 0.8 on the row above
        // them, and nothing two rows further.
        const Color shade = at(f, {c.gap + 4, -2});
        EXPECT_NEAR(shade.g, at(backdrop, {c.gap + 4, -2}).g * 0.2f, 0.03f) << "the outline";
        EXPECT_TRUE(untouched(f, {c.gap + 4, -4})) << "beside the outline";
    }
}

// A target locked while aiming gets a bracket 15 px each side of where it projects; the hit marker's four strokes
// show with a sword too, which has no crosshair.
TEST_F(AimOverlayRender, BracketsAndTheHitMarker) {
    player->aiming = true;
    player->aim_blend = 1.0f;
    const engine::Camera3D* view = player->camera.get();
    ASSERT_NE(view, nullptr);
    const glm::vec2 locked_at = centre + glm::vec2(40.0f, 30.0f);
    player->set_meta(QNV50Aim::TARGET_MARK,
                     engine::from_vec3(view->project_position(locked_at, 15.0f, overlay->get_size())));
    engine::Image f = frame("aim_reticle_brackets");
    for (const float side : {-15.0f, 15.0f}) {
        EXPECT_TRUE(color_near(at(f, {40 + side, 30 - 11}), BRACKETS, 6)) << side << ", top end";
        EXPECT_TRUE(color_near(at(f, {40 + side, 30 + 11}), BRACKETS, 6)) << side << ", bottom end";
        EXPECT_TRUE(untouched(f, {40 + side, 30 + 13})) << side << ", below";
    }
    EXPECT_TRUE(untouched(f, {40, 30})) << "between the brackets";

    player->set_meta(QNV50Aim::TARGET_MARK, engine::from_vec3(QNV50Aim::none()));
    game->state["weapon"] = "sword";
    player->hit_marker = 0.18f;
    f = frame("aim_reticle_hit_marker");
    const glm::vec2 quadrants[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const glm::vec2 q : quadrants) {
        // The strokes run from 10 to 16 px out along each diagonal.
        EXPECT_TRUE(color_near(at(f, q * 13.0f - glm::vec2(q.x < 0 ? 1 : 0, q.y < 0 ? 1 : 0)), HIT, 8)) << q.x << q.y;
        EXPECT_TRUE(untouched(f, q * 19.0f)) << q.x << q.y << " past the stroke";
        EXPECT_TRUE(untouched(f, q * 7.0f)) << q.x << q.y << " before the stroke";
    }
    EXPECT_TRUE(untouched(f, {12, 0})) << "no crosshair with a sword";
    EXPECT_TRUE(untouched(f, {0, 0})) << "no dot with a sword";
}

} // namespace
