// Riding as the client plays it (see main_scene_run.h): in the Medieval era the player walks up to the stable's
// bay horse, mounts it with the interact key, rides it with W, gallops with Shift, jumps it with Space and gets
// off with the interact key onto free ground beside it.
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

// Drives the whole client with key events and frames, from a new game to the saddle and back to
// the ground, and reads the outcome from the mount and the player. Each test waits for the new
// game's transfer, travels to its era and waits again, because the stable is looked up in the
// world it arrives in. A key takes effect through a frame, so the helpers run one after each
// event.
class StableRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override {
        // The positions are static: a place kept from an earlier test would put the mount
        // somewhere other than its spawn.
        QNV26Mounts::positions.clear();
        open_client("stable run", 160, 120);
    }
    void TearDown() override { QNV26Mounts::positions.clear(); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    void key(int32_t code, bool down) {
        tree->push_input(testing_env::key(code, down));
        frame();
    }
    // The frame between down and up lets the game see the key held before it is released.
    void press(int32_t code) {
        key(code, true);
        key(code, false);
    }
    // Height is left out so that slopes and jumps do not count as riding speed.
    static float flat_speed(const glm::vec3& v) { return glm::length(glm::vec2(v.x, v.z)); }
};

TEST_F(StableRun, ThePlayerMountsRidesGallopsJumpsAndGetsOff) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    // Sent only after the first transfer has finished, so the two journeys do not overlap.
    game->travel_requested.emit(1);
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 1);

    auto* stables = dynamic_cast<QNV26Mounts*>(world()->v26_mounts.get());
    ASSERT_NE(stables, nullptr) << "the Medieval era has its stable";
    QNV26Horse* bay = stables->horses.at("medieval_bay").get();
    ASSERT_NE(bay, nullptr);
    const glm::vec3 ground = QNV18Catalog::ground(tree.get(), 1, bay->global_position().x, bay->global_position().z);
    EXPECT_NEAR(bay->global_position().y, ground.y, 0.4f) << "the horse stands on the era's ground";

    QNPlayer* player = world()->player.get();
    const glm::vec3 at = bay->global_position();
    // A distance of 1.5 m is within mounting reach. The player starts 0.1 above the ground and has
    // the following frames to settle before the key is pressed.
    player->set_global_position(QNV18Catalog::ground(tree.get(), 1, at.x + 1.5f, at.z) + glm::vec3(0.0f, 0.1f, 0.0f));
    frames(20);
    press(engine::KEY_E);
    ASSERT_TRUE(stables->riding()) << testing::PrintToString(said);
    keep_frame("stable_run_mounted");

    key(engine::KEY_W, true);
    frames(90);
    EXPECT_NEAR(flat_speed(bay->velocity), QNV26Horse::WALK, 0.3f);
    // W stays down while Shift is added, so the same ride goes from a walk to a gallop.
    key(engine::KEY_SHIFT, true);
    frames(120);
    EXPECT_GT(flat_speed(bay->velocity), 9.0f) << "Shift gallops";
    key(engine::KEY_SHIFT, false);
    key(engine::KEY_W, false);
    // With both keys released, these frames let the mount slow down before the jump.
    frames(60);
    // Measured from where the horse stood before it was mounted, so it covers the walk, the gallop
    // and the braking.
    EXPECT_GT(glm::distance(bay->global_position(), at), 10.0f) << "the ride went somewhere";
    EXPECT_NEAR(player->global_position().y - bay->global_position().y, QNV26Mounts::SEAT, 1e-3f);

    press(engine::KEY_SPACE);
    // The press takes only two frames, so the horse is still rising when its speed is read.
    EXPECT_GT(bay->velocity.y, 0.0f) << "Space jumps the horse";
    frames(60);
    keep_frame("stable_run_ridden");

    // The frames since the jump give the horse time to land, so the player gets off on the ground
    // and not in mid-air.
    press(engine::KEY_E);
    EXPECT_FALSE(stables->riding()) << testing::PrintToString(said);
    // The mask is zero during the ride. If it were not restored, the player would fall through the
    // ground.
    EXPECT_EQ(player->get_collision_mask(), QNPlayer::BODY_MASK);
    // The widest ring tried for a standing point is 3.0 m, so 3.5 leaves some room for uneven
    // ground.
    EXPECT_LT(glm::distance(player->global_position(), bay->global_position()), 3.5f);
    frames(30);
    EXPECT_TRUE(player->is_on_floor()) << "the player stands on the ground beside the horse";
}

} // namespace

TEST_F(StableRun, TheAncientCamelStandsOnTheDunesAndCarriesItsRiderHigher) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    game->travel_requested.emit(3);
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 3);

    auto* stables = dynamic_cast<QNV26Mounts*>(world()->v26_mounts.get());
    ASSERT_NE(stables, nullptr) << "the Ancient era has its stable";
    // The camel is this era's only mount, unlike the pair in the Medieval stable.
    ASSERT_EQ(stables->horses.size(), 1u);
    QNV26Horse* camel = stables->horses.at("ancient_camel").get();
    ASSERT_NE(camel, nullptr);
    const glm::vec3 at = camel->global_position();
    const glm::vec3 ground = QNV18Catalog::ground(tree.get(), 3, at.x, at.z);
    // The difference counts in both directions, so a camel floating above the sand fails just like
    // a sunken one.
    EXPECT_NEAR(at.y, ground.y, 0.3f) << "on the dunes, not sunk into them";

    QNPlayer* player = world()->player.get();
    player->set_global_position(QNV18Catalog::ground(tree.get(), 3, at.x + 1.5f, at.z) + glm::vec3(0.0f, 0.1f, 0.0f));
    frames(20);
    press(engine::KEY_E);
    ASSERT_TRUE(stables->riding()) << testing::PrintToString(said);
    frames(30);
    // The rider is placed relative to the mount, so the difference is the seat height even on a
    // slope. It is 1.80 here against 1.30 on the bay.
    EXPECT_NEAR(player->global_position().y - camel->global_position().y, 1.80f, 1e-3f);
    keep_frame("stable_run_camel");
}
