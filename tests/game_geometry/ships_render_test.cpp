// The harbour ships on screen (SDL's offscreen driver): a yacht, a container ship and a tanker side by side at
// their berths, seen from the quay. Each is checked at points only its own parts cover, against the same view
// without them; the frame is kept as an artefact for review.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/game.h"
#include "game/core/singletons.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

using engine::Color;

namespace {

enum class Shows {
    EMPTY,   // nothing of the ships drawn there
    DRAWN,   // some surface of a ship
    REDDISH, // red clearly leading: the rust-coloured containers aft of the cargo ship's middle
};

struct Probe {
    glm::vec3 at;
    Shows shows;
    const char* what;
};

class ShipsRender : public render_test::OffscreenRender {
protected:
    testing_env::UserDir user_dir;
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
        QNV14Materials::clear_cache();
        singletons::add_all(*tree);
        Game* game = tree->autoload<Game>();
        ASSERT_NE(game, nullptr);
        game->state["era"] = 4;
        world = testing_env::add_idle_world(*tree);
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        zone = world->add_new<engine::Node3D>("Zone");
        world->zone = zone;
        camera->make_current();
    }

    Color at(const engine::Image& frame, const glm::vec3& world_point) const {
        const glm::ivec2 p = pixel_of(world_point);
        return frame.pixel(std::clamp(p.x, 0, WIDTH - 1), std::clamp(p.y, 0, HEIGHT - 1));
    }
};

bool reddish(const Color& c) {
    return c.r > c.g + 0.08f && c.r > c.b + 0.08f;
}

TEST_F(ShipsRender, TheHarbourShipsShowTheirHullsAndCargo) {
    // Yacht, container ship and tanker 30 m apart, bows towards +z, the quay at z = 263.
    QNV14Architecture::ship(*world, {150.0f, 1.4f, 287.0f}, "yacht", 0);
    QNV14Architecture::ship(*world, {180.0f, 1.4f, 287.0f}, "cargo", 1);
    QNV14Architecture::ship(*world, {215.0f, 1.4f, 287.0f}, "oil", 2);
    camera->look_at_from_position({182.0f, 14.0f, 236.0f}, {182.0f, 1.0f, 284.0f});
    const engine::Image frame = render("ships_harbour");
    zone->hide();
    const engine::Image empty = render();
    const std::vector<Probe> probes = {
        {{150.0f, -0.5f, 275.5f}, Shows::DRAWN, "the yacht's stern hull"},
        {{150.0f, 3.0f, 289.0f}, Shows::DRAWN, "the yacht's cabin"},
        {{176.8f, 4.2f, 279.0f}, Shows::REDDISH, "the cargo ship's rear container"},
        {{180.0f, -0.5f, 270.0f}, Shows::DRAWN, "the cargo ship's stern hull"},
        {{215.0f, 3.0f, 279.0f}, Shows::DRAWN, "the tanker's rear tank"},
        {{165.0f, 12.0f, 290.0f}, Shows::EMPTY, "the sky between the yacht and the cargo ship"},
        {{197.5f, 1.0f, 300.0f}, Shows::EMPTY, "between the cargo ship and the tanker"},
    };
    for (const Probe& p : probes) {
        const Color c = at(frame, p.at);
        const bool unchanged = render_test::color_near(c, at(empty, p.at), 3.0f);
        const std::string seen = "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
                                 ") at pixel " + std::to_string(pixel_of(p.at).x) + "," +
                                 std::to_string(pixel_of(p.at).y);
        switch (p.shows) {
        case Shows::EMPTY:
            EXPECT_TRUE(unchanged) << p.what << ": " << seen;
            break;
        case Shows::DRAWN:
            EXPECT_FALSE(unchanged) << p.what << ": " << seen;
            break;
        case Shows::REDDISH:
            EXPECT_TRUE(!unchanged && reddish(c)) << p.what << ": " << seen;
            break;
        }
    }
}

} // namespace
