// The stable of an online client follows the profile: whom it carries, which mounts others ride (drawn under
// them, hidden here) and where mounts left by others stand; malformed profile entries are ignored.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/variant.h"
#include "game/online/v9_world.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;
using testing_env::PlayerTest;

// Plays the server's part by writing the profile in the ledger, then lets the stable read it and
// looks at the mounts and the player. The stable reads the profile periodically, so an edit shows
// its effect only after sync(). Mount positions are static and outlive a test, which is why they
// are cleared before the stable is set up and again at the end.
class OnlineStableTest : public PlayerTest {
protected:
    QNV26Mounts* stables = nullptr;
    V9World* ledger = nullptr;
    int own = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        QNV26Mounts::positions.clear();
        ASSERT_NO_FATAL_FAILURE(go_online());
        ledger = tree.find<V9World>();
        // Read after going online, because this is the id the owners in the profile are compared
        // with.
        own = tree.find<V7Network>()->multiplayer.get_unique_id();
        stables = zone->add_new<QNV26Mounts>();
        world->v26_mounts = stables;
        stables->setup(*world, 1);
        stand({0.0f, 0.0f, 0.0f});
        ledger->profile = Variant{{"v26_mount_id", ""}};
    }
    void TearDown() override { QNV26Mounts::positions.clear(); }

    QNV26Horse* horse(const std::string& id) { return stables->horses.at(id).get(); }
    // One profile sync period and a frame more.
    void sync() { steps(static_cast<int>(QNV26Mounts::SYNC_EVERY / STEP) + 2); }
};

TEST_F(OnlineStableTest, AMountAnotherPlayerRidesIsHiddenHere) {
    struct Case {
        const char* name;
        Variant owner;
        bool visible;
    };
    // Only a whole number other than this client's own id hides the mount. The fraction 5.5 and
    // the text "5" count as no owner at all.
    for (const Case& c :
         {Case{"ridden by another", 5, false}, Case{"ridden by this player", own, true}, Case{"free", nullptr, true},
          Case{"an owner that is no peer id", 5.5, true}, Case{"an owner as text", "5", true}}) {
        SCOPED_TRACE(c.name);
        Variant owners = Variant::object();
        // A free mount has no key in the table, rather than a key holding null.
        if (!c.owner.is_null()) {
            owners["medieval_bay"] = c.owner;
        }
        // The whole table is replaced, so no owner from the case before survives.
        ledger->profile["v26_horse_owners"] = owners;
        sync();
        EXPECT_EQ(horse("medieval_bay")->is_visible(), c.visible);
        EXPECT_TRUE(horse("medieval_grey")->is_visible());
    }
}

TEST_F(OnlineStableTest, AMountLeftByAnotherStandsWhereTheProfileSays) {
    const glm::vec3 spawn = horse("medieval_grey")->global_position();
    struct Case {
        const char* name;
        Variant stored;
        glm::vec3 at;
    };
    // The cases share one horse and their order matters. The three malformed entries must leave it
    // at its spawn, the fourth moves it to (3, 0.5, 4), and the fifth must leave it there although
    // the profile names (9, 0.5, 9). The value 1e300 is a valid double but far above the largest
    // float, about 3.4e38.
    for (const Case& c :
         {Case{"not three numbers", Variant::array({3.0, 0.5}), spawn},
          Case{"not all numbers", Variant::array({3.0, "up", 4.0}), spawn},
          Case{"beyond what a float holds", Variant::array({1e300, 0.5, 4.0}), spawn},
          Case{"a position", Variant::array({3.0, 0.5, 4.0}), {3.0f, 0.5f, 4.0f}},
          Case{"ridden by another keeps its place", Variant::array({9.0, 0.5, 9.0}), {3.0f, 0.5f, 4.0f}}}) {
        SCOPED_TRACE(c.name);
        ledger->profile["v26_horses"] = Variant{{"medieval_grey", c.stored}};
        // Searching from position 0 only makes this a prefix test, so just the last case gets an
        // owner.
        ledger->profile["v26_horse_owners"] =
            std::string(c.name).rfind("ridden", 0) == 0 ? Variant{{"medieval_grey", 5}} : Variant::object();
        // With the mount's own physics off, it cannot fall from a height of 0.5 before the check.
        horse("medieval_grey")->set_physics_process(false);
        sync();
        const glm::vec3 at = horse("medieval_grey")->global_position();
        EXPECT_NEAR(glm::distance(at, c.at), 0.0f, 1e-4f) << at.x << " " << at.y << " " << at.z;
    }
}

TEST_F(OnlineStableTest, TheProfileSaysWhomTheClientCarries) {
    // Asking sends a request and changes nothing until the profile answers.
    horse("medieval_bay")->set_global_position({1.5f, 0.0f, 0.0f});
    stables->mount("medieval_bay");
    EXPECT_FALSE(stables->riding());
    ledger->profile["v26_mount_id"] = "medieval_bay";
    sync();
    ASSERT_TRUE(stables->riding());
    // A mask of zero lets the carried player pass through everything, so the mount's movement is
    // not blocked by its rider.
    EXPECT_EQ(player->get_collision_mask(), 0u);
    // Going straight from a known mount to an unknown one must release the rider and restore the
    // mask, not keep the old ride.
    ledger->profile["v26_mount_id"] = "unknown_mount";
    sync();
    EXPECT_FALSE(stables->riding()) << "a mount this stable lacks carries nobody";
    EXPECT_EQ(player->get_collision_mask(), QNPlayer::BODY_MASK);
    ledger->profile["v26_mount_id"] = "medieval_bay";
    sync();
    ASSERT_TRUE(stables->riding());
    // The bay's seat is 1.3 above its origin, so the mount belongs that far below the player.
    const glm::vec3 under = player->global_position() - glm::vec3(0.0f, 1.3f, 0.0f);
    EXPECT_NEAR(glm::distance(horse("medieval_bay")->global_position(), under), 0.0f, 0.1f);
    ledger->profile["v26_mount_id"] = "";
    sync();
    EXPECT_FALSE(stables->riding());
    EXPECT_EQ(player->get_collision_mask(), QNPlayer::BODY_MASK);
}

} // namespace
