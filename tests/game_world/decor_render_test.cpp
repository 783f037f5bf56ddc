// The showcase homes of the first three eras on screen (SDL's offscreen driver), each seen from inside: the bed
// of the era stands on its level with its own blanket. Frames are kept as artefacts for review.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene3d/node3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/core/game.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/root/singletons.h"
#include "game/world/furnishing.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

using engine::Color;
using render_test::color_near;

namespace {

class DecorRender : public render_test::OffscreenRender {
protected:
    testing_env::UserDir user_dir;
    Game* game = nullptr;

    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
        QNV14Materials::clear_cache();
        game = tree->add_autoload(std::make_unique<Game>(singletons::game_hooks()));
        // White ambient light and no sun: a lit surface shows its colour as it is.
        plain_backdrop(Color(0.1f, 0.1f, 0.1f), Color::white());
    }
    Color at(const engine::Image& frame, const glm::vec3& world) const {
        const glm::ivec2 p = pixel_of(world);
        return frame.pixel(std::clamp(p.x, 0, WIDTH - 1), std::clamp(p.y, 0, HEIGHT - 1));
    }
};

} // namespace

TEST_F(DecorRender, TheShowcaseHomesOfTheFirstErasShowTheirInteriors) {
    struct Case {
        int era;
        const char* home;
        float sleeping; // the bed's level
        const char* blanket;
    };
    const std::vector<Case> cases = {
        {0, "cavehome", 0.09f, "614d42"}, {1, "lodge", 3.15f, "797c93"}, {2, "techhome", 0.09f, "797c93"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        game->state["era"] = c.era;
        auto* home = tree->root()->add_new<engine::Node3D>(c.home);
        QNFurnishing::make(home, c.home, false);
        const glm::vec3 bed{-2.7f, c.sleeping, 0.8f};
        // From the back half of the room, clear of the open door's leaf, which swings inwards.
        camera->look_at_from_position(bed + glm::vec3(2.2f, 2.3f, -1.6f), bed + glm::vec3(0.0f, 0.5f, 0.0f), {0, 1, 0});
        const engine::Image frame = render(std::string("decor_showcase_era") + std::to_string(c.era));
        EXPECT_TRUE(color_near(at(frame, bed + glm::vec3(0.0f, 0.65f, -0.68f)), Color::hex("ded6c6"), 8.0f))
            << "the pillow";
        EXPECT_TRUE(color_near(at(frame, bed + glm::vec3(0.0f, 0.585f, 0.45f)), Color::hex(c.blanket), 8.0f))
            << "the blanket";
        tree->root()->remove_child(home);
    }
}
