// The companion keeper's previews on screen (SDL's offscreen driver): the era's pet stands twice beside the keeper,
// once with cyan and blue stripes and once with amber and violet ones, each drawn with its stripes in their own hues.
// The frames are kept as artefacts for review.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/v50_companions.h"
#include "game/items/v151_progress.h"
#include "tests/support/render_world.h"

namespace {

class KeeperRender : public render_test::ZoneRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        plain_backdrop(engine::Color(0.55f, 0.72f, 0.92f), engine::Color(0.6f, 0.6f, 0.6f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.9f, 0.5f, 0.0f});
        world->solid({-31.0f, -0.5f, 36.0f}, {40.0f, 1.0f, 40.0f}, engine::Color::hex("6f7f5a"), false);
        world->v151.reset(zone->add_new<QNV151Progress>());
    }

    engine::Node3D* named(const std::string& name) {
        return dynamic_cast<engine::Node3D*>(zone->find_child(name, false));
    }
    // The mean colour of the pixels the node gives the frame.
    glm::vec3 drawn_colour(engine::Node3D* node, const engine::Image& with) {
        node->hide();
        const engine::Image without = render();
        node->show();
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                const glm::vec3 d = glm::abs(with.pixel(x, y).rgb() - without.pixel(x, y).rgb());
                if (std::max({d.r, d.g, d.b}) > 0.08f) {
                    sum += with.pixel(x, y).rgb();
                    ++n;
                }
            }
        }
        return n > 0 ? sum / static_cast<float>(n) : sum;
    }
    std::vector<engine::Node3D*> stripes(engine::Node3D* preview) {
        std::vector<engine::Node3D*> found;
        for (const char* name : {"V50CompanionStripe_0", "V50CompanionStripe_1"}) {
            found.push_back(dynamic_cast<engine::Node3D*>(preview->find_child(name, true)));
        }
        return found;
    }
};

TEST_F(KeeperRender, TheKeeperShowsThePetInBothStripes) {
    for (const int era : {4, 0}) {
        SCOPED_TRACE(era);
        game->state["era"] = era;
        for (const char* old : {"V50CompanionKeeper", "V50CompanionPreview_0", "V50CompanionPreview_1"}) {
            if (engine::Node3D* node = named(old)) {
                node->name = "Old";
                node->hide();
                node->queue_free();
            }
        }
        QNV50Companions::build(*world, era);
        tree->step(1.0 / 60.0);
        engine::Node3D* left = named("V50CompanionPreview_0");
        engine::Node3D* right = named("V50CompanionPreview_1");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // Each preview from its side, its two stripes drawn, the upper one in its own hue: blue on the first,
        // violet on the second.
        for (engine::Node3D* preview : {left, right}) {
            const glm::vec3 at = preview->global_position();
            camera->look_at_from_position(at + glm::vec3(2.2f, 0.9f, -0.3f), at + glm::vec3(0.0f, 0.45f, -0.3f));
            camera->make_current();
            const engine::Image frame =
                render("companion_keeper_" + std::string(QNV50Companions::PET_BY_ERA[era]) + "_" + preview->name);
            EXPECT_GE(pixels_of({preview}, frame), 1500) << preview->name;
            const std::vector<engine::Node3D*> pair = stripes(preview);
            for (engine::Node3D* stripe : pair) {
                ASSERT_NE(stripe, nullptr);
                EXPECT_GE(pixels_of({stripe}, frame), 20) << preview->name << " " << stripe->name;
            }
            const glm::vec3 upper = drawn_colour(pair[1], frame);
            if (preview == left) {
                EXPECT_GT(upper.b, upper.r) << "blue stripe";
                EXPECT_GT(upper.b, upper.g) << "blue stripe";
            } else {
                EXPECT_GT(upper.r, upper.g) << "violet stripe";
                EXPECT_GT(upper.b, upper.g) << "violet stripe";
            }
        }
    }
}

} // namespace
