// The stable in solo play: mounting within reach, the mount's drive under the rider, the dismount's search for a
// clear standing point, a mount that falls off the world and where riders sit.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;

// Runs the solo stable on a flat test floor: it places an era's mounts, lets the player mount one,
// moves the two together and looks for a place to get off. The field current names the ridden
// mount, and several tests set or clear it directly to start or end a ride without the usual
// checks. Mounting takes away the player's collision mask and a dismount gives it back. The notice
// texts are compared word for word, so a change of wording in the game must be repeated here.
constexpr const char* HINT = "Călărie • joystick / WASD • sprint • E pentru coborâre";
constexpr const char* NO_ROOM = "Mută calul într-un spațiu liber pentru coborâre.";
constexpr const char* OFF = "Ai coborât de pe cal.";

class StableTest : public PlayerTest {
protected:
    QNV26Mounts* stables = nullptr;
    QNV26Horse* bay = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        // setup() reads these static positions when it places the mounts, so leftovers have to go
        // before it runs.
        QNV26Mounts::positions.clear();
        stables = zone->add_new<QNV26Mounts>();
        world->v26_mounts = stables;
        stables->setup(*world, 1);
        bay = stables->horses.at("medieval_bay").get();
        ASSERT_NE(bay, nullptr);
        stand({0.0f, 0.0f, 0.0f});
        // Moved from its distant spawn to 2 m from the player, which is within mounting reach.
        put(*bay, {2.0f, 0.0f, 0.0f});
    }
    void TearDown() override { QNV26Mounts::positions.clear(); }

    // The speed is cleared with the move, or a mount taken out of a ride or a fall would carry its
    // old motion to the new place.
    void put(QNV26Horse& horse, glm::vec3 at) {
        horse.set_global_position(at);
        horse.velocity = glm::vec3(0.0f);
    }
    // Mounted on the bay standing at the point.
    void ride_at(glm::vec3 at) {
        put(*bay, at);
        // One metre away, so distance cannot make the mounting fail.
        player->set_global_position(at + glm::vec3(1.0f, 0.05f, 0.0f));
        // A fatal failure here leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(stables->mount("medieval_bay"));
        // Gives the mount time to settle on the floor, where the drive and jump tests have to
        // begin.
        steps(10);
        ASSERT_TRUE(bay->is_on_floor());
    }
    float flat(const glm::vec3& v) const { return std::hypot(v.x, v.z); }
};

TEST_F(StableTest, TheEraGetsItsMountsSignsAndEntries) {
    EXPECT_EQ(stables->name, "V26Stables");
    EXPECT_EQ(stables->horses.size(), 2u) << "the bay and the grey of the Medieval era";
    EXPECT_EQ(stables->horses.count("medieval_grey"), 1u);
    int entries = 0;
    for (const auto& entry : world->interactables) {
        // The list may hold entries of other kinds, so only those of the horses' type are counted.
        if (engine::text_field(entry.data, "type") == "v26_horse") {
            ++entries;
            // Only the start of the text is compared, so something may follow it.
            EXPECT_EQ(engine::text_field(entry.data, "text").rfind("Urcă pe cal", 0), 0u);
        }
    }
    EXPECT_EQ(entries, 2);
    QNV26Horse* grey = stables->horses.at("medieval_grey").get();
    EXPECT_LT(glm::distance(grey->global_position(), glm::vec3(-21.0f, 0.0f, 26.0f)), 1e-3f)
        << "its spawn, on the floor";
    EXPECT_EQ(grey->get_collision_layer(), QNV26Horse::BODY_LAYER);
    // In binary 5 is 101, so the mount collides with the layers whose bits are 1 and 4.
    EXPECT_EQ(grey->get_collision_mask(), 5u);
}

// A spawn a little off the ground stands on it: on a raised platform, on the floor below, or where it is over none.
TEST_F(StableTest, AMountStandsOnTheGroundUnderItsPlace) {
    struct Case {
        const char* name;
        glm::vec3 place;
        float platform; // top of a platform under the place, 0 for none
        float y;
    };
    // The first place lies inside the block, 0.8 below its top, so the search for ground has to
    // begin above the place itself. The second comes down to the floor at 0. The third is beyond
    // the floor's edge at 100 m and keeps its own height of 2.0.
    for (const Case& c : {Case{"sunk into a platform", {3.0f, 0.5f, 4.0f}, 1.3f, 1.3f},
                          Case{"above the floor", {3.0f, 2.0f, 4.0f}, 0.0f, 0.0f},
                          Case{"over no ground", {150.0f, 2.0f, 4.0f}, 0.0f, 2.0f}}) {
        SCOPED_TRACE(c.name);
        engine::StaticBody3D* platform = nullptr;
        if (c.platform > 0.0f) {
            // The centre is at half the height, so the box rests on the floor and its top is at
            // the platform value.
            platform = add_box({4.0f, c.platform, 4.0f}, {c.place.x, c.platform / 2.0f, c.place.z});
        }
        // The new box gets a physics step before setup() looks for ground.
        steps(1);
        // Has to be written before setup(), which reads it once while placing the mounts.
        QNV26Mounts::positions["medieval_grey"] = glm::dvec3(c.place);
        auto* again = zone->add_new<QNV26Mounts>();
        again->setup(*world, 1);
        EXPECT_NEAR(again->horses.at("medieval_grey")->global_position().y, c.y, 1e-3f);
        // The horses are freed one by one as well as the stable, so none is left standing in the
        // way of the next case.
        for (auto& [id, horse] : again->horses) {
            horse->queue_free();
        }
        again->queue_free();
        if (platform != nullptr) {
            platform->queue_free();
        }
        // queue_free() only marks nodes for removal; this step lets them go before the next case
        // builds its own.
        steps(1);
    }
}

TEST_F(StableTest, AMountStandsWhereItWasLeftElseAtItsSpawn) {
    // Only the grey gets a stored place, so the bay shows the fallback to the spawn in the same
    // setup.
    QNV26Mounts::positions["medieval_grey"] = {3.0, 0.0, 4.0};
    auto* again = zone->add_new<QNV26Mounts>();
    again->setup(*world, 1);
    EXPECT_LT(glm::distance(again->horses.at("medieval_grey")->global_position(), glm::vec3(3.0f, 0.0f, 4.0f)), 1e-3f);
    EXPECT_LT(glm::distance(again->horses.at("medieval_bay")->global_position(), glm::vec3(-17.0f, 0.0f, 26.0f)), 1e-3f)
        << "its spawn, on the floor";
}

TEST_F(StableTest, MountingNeedsTheMountWithinReach) {
    struct Case {
        const char* name;
        float distance;
        std::string id;
        bool paused;
        std::string map;
        bool mounts;
    };
    // The two distances put the limit between 3.4 and 3.6 m. The other cases stand at 1.0 m, so
    // the pause, the map or the id is the only reason to refuse.
    for (const Case& c : {Case{"close", 3.4f, "medieval_bay", false, "world", true},
                          Case{"just too far", 3.6f, "medieval_bay", false, "world", false},
                          Case{"paused", 1.0f, "medieval_bay", true, "world", false},
                          Case{"another map", 1.0f, "medieval_bay", false, "nexus", false},
                          Case{"unknown", 1.0f, "industrial_bay", false, "world", false}}) {
        SCOPED_TRACE(c.name);
        // Ends the ride that the first case leaves behind, or riding() would still be true when a
        // later case expects a refusal.
        stables->current.clear();
        player->set_collision_mask(QNPlayer::BODY_MASK);
        notices.clear();
        put(*bay, player->global_position() + glm::vec3(c.distance, 0.0f, 0.0f));
        game->paused = c.paused;
        world->map_key = c.map;
        EXPECT_EQ(stables->mount(c.id), c.mounts);
        EXPECT_EQ(stables->riding(), c.mounts);
        EXPECT_EQ(player->get_collision_mask(), c.mounts ? 0u : QNPlayer::BODY_MASK);
        // A refusal stays silent: the hint appears only when the player has mounted.
        EXPECT_EQ(notices, c.mounts ? std::vector<std::string>{HINT} : std::vector<std::string>{});
        game->paused = false;
        world->map_key = "world";
    }
    EXPECT_FALSE(stables->mount("medieval_grey")) << "one mount at a time";
}

TEST_F(StableTest, TheMountWalksSprintsAndJumps) {
    ASSERT_NO_FATAL_FAILURE(ride_at({0.0f, 0.0f, 0.0f}));
    player->yaw = 0.0f;
    // Up on the stick is -1, and with a yaw of zero that points along -z, the direction checked
    // below.
    player->touch_move = {0.0f, -1.0f};
    // Long enough to reach the full walking speed, since the check allows a difference of only
    // 0.001.
    steps(120);
    EXPECT_NEAR(flat(bay->velocity), QNV26Horse::WALK, 1e-3f);
    EXPECT_LT(bay->global_position().z, -3.0f) << "a stick pushed up rides away from the camera";
    player->sprinting = true;
    steps(120);
    EXPECT_NEAR(flat(bay->velocity), QNV26Horse::SPRINT, 1e-3f);
    player->touch_move = {0.0f, 0.0f};
    player->sprinting = false;
    steps(120);
    EXPECT_NEAR(flat(bay->velocity), 0.0f, 1e-3f) << "it brakes without input";
    player->jump_requested = true;
    steps(1);
    EXPECT_FALSE(player->jump_requested) << "the mount takes the press";
    // After one step the speed is still the full jump speed, so gravity has not yet reduced it.
    EXPECT_NEAR(bay->velocity.y, QNV26Horse::JUMP, 1e-3f);
    EXPECT_FALSE(bay->is_on_floor());
    const glm::vec3 seat = bay->global_position() + glm::vec3(0.0f, 1.3f, 0.0f);
    // An exact match is expected, because the rider is placed from the mount's position after the
    // mount has moved, not by physics of its own.
    EXPECT_EQ(player->global_position(), seat);
    // The rider keeps no speed, so nothing adds to the mount's motion.
    EXPECT_EQ(player->velocity, glm::vec3(0.0f));
}

TEST_F(StableTest, RidersSitAtTheirMountsSeatHeight) {
    struct Case {
        const char* id;
        double seat;
    };
    auto* camels = zone->add_new<QNV26Mounts>();
    camels->setup(*world, 3);
    // The era 3 stable takes the first one's place in the world, so the steps below run with it.
    world->v26_mounts = camels;
    // merge() moves the Medieval mounts across, so one stable can carry the rider on either
    // animal. The horses themselves stay where they are in memory.
    camels->horses.merge(stables->horses);
    for (const Case c : {Case{"ancient_camel", 1.80}, Case{"medieval_bay", 1.30}}) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(QNV26Mounts::seat_height(c.id), c.seat);
        QNV26Horse* mount = camels->horses.at(c.id).get();
        put(*mount, {5.0f, 0.0f, 5.0f});
        // Set directly instead of through mount(), so reach and notices play no part and only the
        // carrying is tested.
        camels->current = c.id;
        steps(3);
        // The height is compared as a difference, so a small settling of the mount during the
        // steps does not matter.
        EXPECT_NEAR(player->global_position().y - mount->global_position().y, c.seat, 1e-5);
        camels->current.clear();
    }
}

TEST_F(StableTest, AMountBelowTheWorldReturnsToItsSpawn) {
    ASSERT_NO_FATAL_FAILURE(ride_at({0.0f, 0.0f, 0.0f}));
    // The limit is at -6. From -5.9 a single step of falling from rest stays above it, while -6.2
    // is already below.
    for (const float depth : {-5.9f, -6.2f}) {
        // The floor reaches 100 m out: beyond it the mount falls freely.
        put(*bay, {150.0f, depth, 0.0f});
        steps(1);
        if (depth < -6.0f) {
            // The mount returns to the raw spawn point, 0.25 above the floor, and not to the
            // ground height that setup() finds.
            EXPECT_EQ(bay->global_position(), glm::vec3(-17.0f, 0.25f, 26.0f));
            EXPECT_EQ(bay->velocity, glm::vec3(0.0f));
        } else {
            EXPECT_NEAR(bay->global_position().x, 150.0f, 1e-3f) << "still above the limit";
        }
    }
}

// The search tries the rings of 1.6, 2.4 and 3.0 m, eight directions each from +x, and takes the first clear one.
TEST_F(StableTest, ADismountByAWallTriesTheWiderRingsBeforeRefusing) {
    struct Case {
        const char* name;
        float wall_end; // a tall block from x = -6 to here covers the mount
        std::optional<glm::vec3> point;
    };
    // The block covers each ring completely until its end drops below the ring's radius. Ending at
    // 2.0 it leaves (2.4, 0) clear by 0.4 m; ending at 2.55 it covers that point but leaves (3.0,
    // 0) clear by 0.45 m; ending at 3.5 it covers all three rings.
    for (const Case& c :
         {Case{"open ground", -1.0f, glm::vec3(1.6f, 0.08f, 0.0f)},
          Case{"the first ring walled in", 2.0f, glm::vec3(2.4f, 0.08f, 0.0f)},
          Case{"only the last ring free", 2.55f, glm::vec3(3.0f, 0.08f, 0.0f)}, Case{"no room", 3.5f, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ride_at({0.0f, 0.0f, 0.0f}));
        // The block stands over the mount, which must stay put inside it.
        bay->set_collision_mask(0);
        engine::StaticBody3D* wall = nullptr;
        if (c.wall_end > 0.0f) {
            // The width and centre follow from the two ends: for an end at 2.0 the block is 8 m
            // wide around x = -2. Being 12 m deep, it also covers the sideways points of the
            // rings.
            wall = add_box({c.wall_end + 6.0f, 10.0f, 12.0f}, {(c.wall_end - 6.0f) / 2.0f, 5.0f, 0.0f});
        }
        steps(1);
        notices.clear();
        // Asked before the dismount, which then has to put the player on this very point.
        const std::optional<glm::vec3> point = stables->standing_point();
        // Fatal, because the lines below read the point whenever one is expected.
        ASSERT_EQ(point.has_value(), c.point.has_value());
        if (c.point) {
            EXPECT_NEAR(point->x, c.point->x, 1e-3f);
            EXPECT_NEAR(point->y, c.point->y, 1e-3f);
            EXPECT_NEAR(point->z, c.point->z, 1e-3f);
        }
        // Taken before the dismount: the stored place must be the mount's own, not the one the
        // player steps to.
        const glm::vec3 left_at = bay->global_position();
        EXPECT_EQ(stables->dismount(), c.point.has_value());
        // Exactly one notice, either the farewell or the request for more room.
        EXPECT_EQ(notices, std::vector<std::string>{c.point ? OFF : NO_ROOM});
        EXPECT_EQ(stables->riding(), !c.point.has_value());
        if (c.point) {
            EXPECT_NEAR(glm::distance(player->global_position(), *c.point), 0.0f, 1e-3f);
            EXPECT_EQ(player->get_collision_mask(), QNPlayer::BODY_MASK);
            EXPECT_EQ(glm::vec3(QNV26Mounts::positions.at("medieval_bay")), left_at);
        }
        // In the case without room the ride is still on, so it is ended by hand before the next
        // one starts.
        stables->current.clear();
        // The next ride_at() waits for the mount to stand on the floor, which needs its mask back.
        bay->set_collision_mask(QNV26Horse::BODY_MASK);
        if (wall != nullptr) {
            wall->queue_free();
        }
        steps(1);
    }
}

// Ground under a standing point must face up enough: a small tile tilted past the limit is no floor to stand on.
TEST_F(StableTest, SteepGroundIsNotClear) {
    struct Case {
        float degrees;
        bool first_point;
    };
    // The two angles lie on either side of the limit: their cosines are about 0.695 and 0.643.
    for (const Case c : {Case{46.0f, true}, Case{50.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        // Checks the chosen angles against the constant, so a changed limit is reported here and
        // not as a puzzling search result.
        ASSERT_EQ(std::cos(glm::radians(c.degrees)) >= QNV26Mounts::CLEAR_NORMAL, c.first_point);
        ASSERT_NO_FATAL_FAILURE(ride_at({0.0f, 0.0f, 0.0f}));
        // The tile lies at the first point tried, 1.6 m along +x, and is too small to reach the
        // next direction, which is 45 degrees round the ring.
        engine::StaticBody3D* tile = add_box({0.2f, 0.05f, 0.2f}, {1.6f, 0.3f, 0.0f});
        tile->set_rotation({0.0f, 0.0f, glm::radians(c.degrees)});
        steps(1);
        const std::optional<glm::vec3> point = stables->standing_point();
        ASSERT_TRUE(point.has_value());
        EXPECT_EQ(std::abs(point->x - 1.6f) < 1e-3f && std::abs(point->z) < 1e-3f, c.first_point) << point->x;
        // The tile's centre is at 0.3, so a point on it is higher than 0.2, while one on the floor
        // is at about 0.08.
        EXPECT_EQ(point->y > 0.2f, c.first_point) << "on the tile, or on the floor at the next direction";
        stables->current.clear();
        tile->queue_free();
        steps(1);
    }
}

TEST_F(StableTest, TheEntriesNameTheMountAndWhetherItIsRidden) {
    const auto text_of = [this](const std::string& id) {
        for (const auto& entry : world->interactables) {
            if (engine::text_field(entry.data, "id") == id) {
                return engine::text_field(entry.data, "text");
            }
        }
        // A missing entry gives an empty text, so the comparison fails with a readable message.
        return std::string();
    };
    steps(1);
    EXPECT_EQ(text_of("medieval_bay"), "Urcă pe cal");
    ASSERT_NO_FATAL_FAILURE(ride_at({0.0f, 0.0f, 0.0f}));
    // Only the ridden mount's entry offers to get off; the grey's keeps its text.
    EXPECT_EQ(text_of("medieval_bay"), "Coboară de pe cal");
    EXPECT_EQ(text_of("medieval_grey"), "Urcă pe cal");
}

TEST_F(StableTest, ADeadRiderDismounts) {
    ASSERT_NO_FATAL_FAILURE(ride_at({0.0f, 0.0f, 0.0f}));
    player->dead = true;
    // Called by hand, so nothing else acts between the death and the check.
    stables->ride_tick(*player, STEP);
    EXPECT_FALSE(stables->riding());
}

} // namespace
