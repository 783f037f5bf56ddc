// Leaf cards on screen (SDL's offscreen driver): green on both faces, and swaying in the wind between two frames
// a second apart while a frame drawn again at the same moment stays the same; and era 0's forest, plants and
// people seen from above the village. The frames are kept as artefacts.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/task.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"
#include "game/scenery/detail.h"
#include "tests/support/render_harness.h"
#include "tests/support/render_world.h"

namespace {

class LeafRender : public render_test::OffscreenRender {
protected:
    // A row of large cards standing up, their tips at the top; every other one turned to show its back face.
    void add_cards() {
        std::vector<engine::Transform3D> cards;
        for (int i = 0; i < 5; ++i) {
            const float turn = i % 2 == 0 ? 0.0f : glm::pi<float>();
            cards.push_back(QNDetail::card({-4.0f + 2.0f * static_cast<float>(i), -2.5f, 0.0f},
                                           {-glm::half_pi<float>(), turn, 0.0f}, glm::vec3(6.0f, 6.0f, 7.0f)));
        }
        QNDetail::foliage(tree->root()->add_new<engine::Node3D>("Cards"), cards);
        QNDetail::leaves_material()->set_shader_parameter("wind", 1.0f);
    }
};

TEST_F(LeafRender, LeavesAreGreenOnBothFacesAndSwayInTheWind) {
    plain_backdrop(engine::Color::black(), engine::Color(0.5f, 0.5f, 0.5f));
    auto* sun = tree->root()->add_new<engine::DirectionalLight3D>();
    sun->set_rotation({-0.4f, 0.2f, 0.0f});
    add_cards();
    tree->step(0.3);

    const engine::Image first = render("leaves_sway_first");
    EXPECT_EQ(changed(first, render()), 0) << "the same moment draws the same frame";
    for (const float x : {-4.0f, -2.0f}) {
        const glm::ivec2 p = pixel_of({x, -0.2f, 0.0f});
        const engine::Color c = first.pixel(p.x, p.y);
        EXPECT_GT(c.g, c.r) << "green at x " << x;
        EXPECT_GT(c.g, c.b) << "green at x " << x;
    }

    tree->step(1.0);
    const engine::Image second = render("leaves_sway_second");
    EXPECT_GT(changed(first, second), 150) << "the tips move";
    // The stems stay where they are: the bottom of the middle card looks the same in both frames.
    const glm::ivec2 stem = pixel_of({0.0f, -1.5f, 0.0f});
    EXPECT_TRUE(render_test::color_near(first.pixel(stem.x, stem.y), second.pixel(stem.x, stem.y), 12.0f));
}

engine::Task<void> run_forest(QNWorld& w, std::optional<bool>& result) {
    engine::Rng rng(8129);
    result = co_await QNDetail::forest(w, rng, 0);
}

using VillageRender = render_test::ZoneRender;

TEST_F(VillageRender, EraZerosForestAndPlantsGreenTheVillageSeenFromAbove) {
    auto* sun = zone->add_new<engine::DirectionalLight3D>();
    sun->set_rotation({-0.9f, 0.4f, 0.0f});
    QNVisual::box(zone, {0.0f, -0.5f, 0.0f}, {160.0f, 1.0f, 160.0f}, engine::Color::hex("6f6a5e"));
    camera->look_at_from_position({0.0f, 48.0f, 62.0f}, {0.0f, 0.0f, 0.0f});
    tree->step(0.0);
    const engine::Image bare = render();

    std::optional<bool> result;
    engine::spawn(*tree, world, run_forest(*world, result));
    ASSERT_EQ(result, true);
    QNDetail::populate(*world, 0);
    tree->step(0.0);
    const engine::Image village = render("detail_village_era0");
    int changed_pixels = 0;
    int greener = 0;
    for (int y = 0; y < village.height; ++y) {
        for (int x = 0; x < village.width; ++x) {
            const engine::Color was = bare.pixel(x, y);
            const engine::Color now = village.pixel(x, y);
            if (!render_test::color_near(was, now, 20.0f)) {
                ++changed_pixels;
                greener += now.g > now.r && now.g > now.b ? 1 : 0;
            }
        }
    }
    EXPECT_GT(changed_pixels, WIDTH * HEIGHT / 10) << "the forest covers a good part of the view";
    EXPECT_GT(greener, changed_pixels / 2) << "mostly leaves";
}

} // namespace
