// The shared world through the whole request road on a personal host: the host's own player opens a door and
// takes a building down, and its own world root shows each change the snapshot after the request brings.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/world/construction.h"
#include "game/world/world.h"
#include "tests/game_online/request_host.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
using testing_env::ALICE;

class ShownWorldTest : public testing_env::RequestHostTest {
protected:
    QNWorld* root = nullptr;
    // The test's one building has a fixed uid, so the map key, the entry's own field, both
    // requests and the lookup in shown() all agree.
    const std::string uid = "v18_" + ALICE.substr(0, 16) + "_1";

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        // The game state, the account and the network's player entry each hold an era; all three
        // are set to 0, the era of the door below.
        game->state["era"] = 0;
        account()["era"] = 0;
        network->players[OWN]["era"] = 0;
        root = testing_env::add_idle_world(*tree);
        root->map_key = "world";
        world->structures[uid] = Variant{{"uid", uid},
                                         {"id", "door"},
                                         {"era", 0},
                                         {"pos", Variant::array({3.0, 0.0, 2.0})},
                                         {"rotation", 0},
                                         {"cost", Variant{{"wood", 6}}},
                                         {"owner", ALICE},
                                         {"hp", 300.0},
                                         {"max_hp", 300.0},
                                         {"open", false},
                                         {"storage", Variant::object()}};
        // The door was written straight into the structures map, so this snapshot is what brings
        // it to root before the first check.
        world->send_snapshot(OWN);
    }

    // Points into root's own list, which a request can change, so look the entry up again after
    // each one; null means the building is not shown.
    const StructureEntry* shown() const {
        for (const StructureEntry& entry : root->structures) {
            if (engine::text_field(entry.data, "uid") == uid) {
                return &entry;
            }
        }
        return nullptr;
    }
    // Call only after shown() is known to be non-null. A missing leaf gives -1, which fails the
    // closed door's check for 0.
    float leaf_turn() const {
        auto* leaf = dynamic_cast<engine::Node3D*>(shown()->node->find_child("DoorLeaf", false));
        return leaf != nullptr ? leaf->rotation().y : -1.0f;
    }
    // Numbers must follow on from the account's last one, here 1 and then 2. A fatal check only
    // leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void request(int64_t seq, const std::string& kind, const Variant& data) {
        advance_ms(500);
        world->_operate(OWN, seq, kind, data);
        ASSERT_FALSE(world->replies.empty());
        EXPECT_EQ(world->replies.back().message, V9World::CONFIRMED) << kind;
    }
};

TEST_F(ShownWorldTest, TheHostsOwnWorldShowsTheDoorItOpensAndLosesTheBuildingItTakesDown) {
    ASSERT_NE(shown(), nullptr);
    EXPECT_FLOAT_EQ(leaf_turn(), 0.0f);

    ASSERT_NO_FATAL_FAILURE(request(1, "door", Variant{{"uid", uid}, {"open", true}}));
    ASSERT_NE(shown(), nullptr);
    EXPECT_NEAR(leaf_turn(), construction::QUARTER, 1e-5);
    EXPECT_TRUE(engine::to_bool(shown()->node->get_meta("door_open")));

    ASSERT_NO_FATAL_FAILURE(request(2, "remove", Variant{{"uid", uid}}));
    EXPECT_EQ(shown(), nullptr);
    // The door's stored cost is 6 wood, so 80 + 6 = 86.
    EXPECT_EQ(engine::int_field(engine::field(account(), "inventory"), "wood"), 86) << "80 and the cost back";
}

} // namespace
