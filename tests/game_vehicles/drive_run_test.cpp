// Driving as the client plays it (see main_scene_run.h): a new game travels by rift to the present era, the player
// stands at the city car's door marker, gets in with the interact key, drives it 50 m with W and gets out with the
// interact key beside it; the chase camera's view on the way is kept.
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/world/v18_catalog.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

// Plays a whole car trip in the client scene, sending key events one frame at a time and checking
// the live car and player after them. The steps depend on their order: a new game, the arrival in
// era 4, a place at the car's side, then in, along and out. The driving and braking loops stop
// after 600 frames, so a car that never moves or never halts fails an expectation and does not
// hang the run.
class DriveRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("drive run", 160, 120); }
    void key(int32_t code, bool down) {
        tree->push_input(testing_env::key(code, down));
        frame();
    }
    // Press and release fall in separate frames, so the key is down for one whole frame.
    void press(int32_t code) {
        key(code, true);
        key(code, false);
    }
};

TEST_F(DriveRun, ThePlayerGetsInDrivesFiftyMetresAndGetsOut) {
    if (!window) {
        GTEST_SKIP() << "no offscreen display";
    }
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    dynamic_cast<QNUI*>(game->ui.get())->start_play();
    ASSERT_TRUE(finish_transfer());
    game->state["discovered_rifts"] = engine::Variant::array({4});
    ASSERT_TRUE(tree->find<V47Rifts>()->request(4));
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 4);

    auto* vehicles = dynamic_cast<QNV33Present*>(world()->v33_present.get());
    ASSERT_NE(vehicles, nullptr) << "the present era has its vehicle manager";
    QNV33Vehicle* car = vehicles->vehicle("meridian_car");
    ASSERT_NE(car, nullptr);
    QNPlayer* player = world()->player.get();
    // The marker is 2 m along the car's own x axis, so it follows the car's heading; the height
    // comes from the ground there, plus 0.1 m for the player to settle during the next 20 frames.
    const glm::vec3 door = car->global_transform().xform({2.0f, 0.0f, 0.0f});
    player->set_global_position(QNV18Catalog::ground(tree.get(), 4, door.x, door.z) + glm::vec3(0.0f, 0.1f, 0.0f));
    frames(20);
    press(engine::KEY_E);
    ASSERT_TRUE(vehicles->riding()) << testing::PrintToString(said);
    EXPECT_EQ(vehicles->current, "meridian_car");
    const glm::vec3 start = car->global_position();

    key(engine::KEY_W, true);
    float driven = 0.0f;
    // Only x and z count, so a slope adds nothing to the 50 m.
    for (int i = 0; i < 600 && driven < 50.0f; ++i) {
        frame();
        driven = glm::length(glm::vec2(car->global_position().x - start.x, car->global_position().z - start.z));
        if (i == 150) {
            keep_frame("drive_run_chase_camera");
        }
    }
    key(engine::KEY_W, false);
    EXPECT_GE(driven, 50.0f) << "the car went 50 m";
    const glm::vec3 seat = car->model_root->global_transform().xform(car->seat());
    EXPECT_LT(glm::distance(player->global_position(), seat), 0.05f) << "the driver rides in the seat";
    // The speed is signed, so its size is compared; getting out is tried once the car has nearly
    // stopped.
    for (int i = 0; i < 600 && std::abs(car->speed) > 0.05f; ++i) {
        frame();
    }

    press(engine::KEY_E);
    EXPECT_FALSE(vehicles->riding()) << testing::PrintToString(said);
    EXPECT_EQ(player->get_collision_mask(), QNPlayer::BODY_MASK);
    EXPECT_LT(glm::distance(player->global_position(), car->global_position()), 11.0f);
    frames(30);
    EXPECT_TRUE(player->is_on_floor()) << "the player stands on the ground beside the car";
    keep_frame("drive_run_out");
}

} // namespace
