// The five supreme effects on screen (SDL's offscreen driver), each caught at its peak: the tornado turning, the
// meteors falling over their marked zone, the bolt, the widening wave and the frost sanctuary, over the idle world's
// ground and sky. Each draws a fair share of the frame leaning to its own colour; the frames are kept as artefacts
// for review.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "game/creatures/v22_spells.h"
#include "game/player/player.h"
#include "tests/support/render_world.h"

namespace {

class SupremeEffectsRender : public render_test::ZoneRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        world->player->set_physics_process(false);
        world->player->hide();
        camera->make_current();
        camera->look_at_from_position({0.0f, 7.0f, 15.0f}, {0.0f, 2.5f, 0.0f});
    }
    engine::Node3D* effect() const {
        for (const auto& child : zone->get_children()) {
            if (child->name == QNV22Spells::EFFECT_NAME && !child->is_queued_for_deletion()) {
                return dynamic_cast<engine::Node3D*>(child.get());
            }
        }
        return nullptr;
    }
};

TEST_F(SupremeEffectsRender, EachEffectAtItsPeak) {
    struct Case {
        std::string id;
        double peak; // seconds after the cast
        int least;   // pixels of the frame it draws at least
    };
    for (const Case& c : std::vector<Case>{
             {"v22_tornado", 1.0, 1200},
             {"v22_meteor", 0.7, 1500},
             {"v22_lightning", 0.1, 100},
             {"v22_wave", 0.3, 1000},
             {"v22_frost", 1.0, 2500},
         }) {
        SCOPED_TRACE(c.id);
        QNV22Spells::visual(*tree, c.id, {6.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f});
        for (double t = 0.0; t < c.peak; t += 1.0 / 60.0) {
            tree->step(1.0 / 60.0);
        }
        engine::Node3D* shown = effect();
        ASSERT_NE(shown, nullptr);
        const engine::Image frame = render("supreme_" + c.id);
        const int drawn = pixels_of({shown}, frame);
        EXPECT_GE(drawn, c.least);

        // Where it draws, the frame leans towards the spell's own colour: red over blue for the meteors' marked
        // zone, blue over red for the violet and ice spells (their glow runs to white, so only the lean is asked).
        shown->hide();
        const engine::Image without = render();
        shown->show();
        glm::vec3 sum(0.0f);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const glm::vec3 d = glm::abs(frame.pixel(x, y).rgb() - without.pixel(x, y).rgb());
                if (std::max({d.r, d.g, d.b}) > 0.08f) {
                    sum += frame.pixel(x, y).rgb();
                }
            }
        }
        if (c.id == "v22_meteor") {
            EXPECT_GT(sum.r, sum.b);
        } else {
            EXPECT_GT(sum.b, sum.r);
        }
        shown->queue_free();
        for (int i = 0; i < 120; ++i) {
            tree->step(1.0 / 60.0); // every burst and meteor of this cast has gone
        }
    }
}

} // namespace
