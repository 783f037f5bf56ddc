// Creatures on screen (SDL's offscreen driver), set up as the world spawns them: a raptor, a wolf, a tiger and a
// hurt raider with its shield and its health label. Each body, the shield and the label are drawn when hiding
// them changes the frame. The frame is kept as an artefact for review.
#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/light_3d.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/render_harness.h"

using engine::Color;

namespace {

class CreaturesRender : public render_test::OffscreenRender {
protected:
    testing_env::UserDir user_dir;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_NE(game, nullptr);
        world = testing_env::add_idle_world(*tree);
        game->started = true;
        world->player->set_physics_process(false);
        world->player->set_global_position({0.0f, 0.0f, 6.0f});
        world->player->hide();
        plain_backdrop(BACKGROUND, Color::white()).ambient_light_energy = 0.6f;
        auto* sun = tree->root()->add_new<engine::DirectionalLight3D>("sun");
        sun->look_at_from_position({0, 0, 0}, {-0.4f, -1.0f, -0.5f});
        camera->make_current();
        camera->look_at_from_position({0.0f, 2.2f, 7.5f}, {0.0f, 1.0f, 0.0f});
    }

    static constexpr Color BACKGROUND{0.45f, 0.70f, 0.95f};
};

TEST_F(CreaturesRender, ARaptorAWolfATigerAndAHurtRaiderWithShieldAndLabel) {
    struct Placed {
        const char* key;
        float x;
    };
    const std::vector<Placed> placed = {{"raptor", -3.3f}, {"wolf", -1.1f}, {"tiger", 1.1f}, {"raider", 3.3f}};
    std::vector<QNCreature*> creatures;
    for (const Placed& p : placed) {
        auto* c = dynamic_cast<QNCreature*>(
            world->spawn_creature(p.key, std::string("shown_") + p.key, {p.x, 0.0f, 0.0f}, -1, true));
        ASSERT_NE(c, nullptr) << p.key;
        c->set_global_position({p.x, 0.0f, 0.0f});
        c->defn["disposition"] = "domestic";
        // Turned three-quarters toward the camera.
        c->model.rig->set_rotation({0.0f, glm::pi<float>() * 0.8f, 0.0f});
        creatures.push_back(c);
    }
    QNCreature* raider = creatures.back();
    raider->hp = 50.0;
    tree->step(1.0 / 60.0);
    for (QNCreature* c : creatures) {
        c->set_physics_process(false); // held in the pose of their first step
    }
    ASSERT_NE(raider->title.get(), nullptr);
    EXPECT_EQ(raider->title->text, "Raider\n50 / 80") << "the name in English, the player's language";
    EXPECT_EQ(creatures.front()->title->text, "Raptor");

    const engine::Image frame = render("creatures_lineup");
    for (QNCreature* c : creatures) {
        EXPECT_GT(pixels_of({c->model.rig.get()}, frame), 150) << c->kind;
    }
    ASSERT_NE(raider->figure.shield.get(), nullptr);
    EXPECT_GT(pixels_of({raider->figure.shield.get()}, frame), 10) << "the raider's shield";
    EXPECT_GT(pixels_of({raider->title.get()}, frame), 10) << "the raider's label";
}

} // namespace
