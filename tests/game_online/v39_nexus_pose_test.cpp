// The server's pose path on the Nexus map: a pose into a locked division or through a fence is dropped, checked
// from the peer's row, and peers on other maps are not held by the divisions.
#include <memory>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "game/online/v7_network_rules.h"
#include "game/online/v9_world.h"
#include "game/scenery/v39_nexus.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// The same number keys both the world's peer_accounts and the network's players, so the account
// set up and the row moved below belong to one peer.
constexpr int PEER = 5;

// Holds one peer whose account says which map and rifts it has and whose row says where it stands;
// the tests change either and ask accept_pose again.
class NexusPoseTest : public testing_env::GameTreeTest {
public:
    V7Network* network = nullptr;
    std::unique_ptr<V7NetworkRules> rules;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        network = tree.find<V7Network>();
        rules = std::make_unique<V7NetworkRules>(tree);
        ASSERT_TRUE(testing_env::host_on_free_port(*network));
        auto* world = tree.find<V9World>();
        world->peer_accounts[PEER] = std::string(64, 'a');
        // Only rift 0 is discovered, so division 0 is open and division 4 is locked until a test
        // adds 4 to this list.
        world->accounts[std::string(64, 'a')] =
            Variant{{"v32_map", "nexus"}, {"hp", 100.0}, {"discovered_rifts", Variant::array({0})}};
    }
    Variant& account() { return tree.find<V9World>()->accounts[std::string(64, 'a')]; }
    void stand(const glm::dvec3& p) { network->players[PEER]["position"] = Variant::array({p.x, p.y, p.z}); }
};

TEST_F(NexusPoseTest, PosesIntoALockedDivisionOrThroughAFenceAreDropped) {
    const glm::dvec3 present(QNV39Nexus::division(4)->center);
    const glm::dvec3 first(QNV39Nexus::division(0)->center);
    const glm::dvec3 first_gate(QNV39Nexus::rift(0));
    struct Case {
        const char* name;
        const char* map;
        glm::dvec3 from;
        glm::dvec3 to;
        bool accepted;
    };
    // The two fence rows use the same points, 40 along x from the centre of division 0. On "nexus"
    // the move is refused and on "world" it is accepted, so the refusal comes from the divisions
    // and not from the length of the step.
    const Case cases[] = {
        {"plaza", "nexus", {0, 0.3, 22}, {1, 0.3, 22}, true},
        {"into the open division through its gate", "nexus", first_gate + glm::dvec3(0, 0, 6),
         first_gate - glm::dvec3(0, 0, 4), true},
        {"out of the open division through its fence", "nexus", first, first + glm::dvec3(40, 0, 0), false},
        {"inside the locked division", "nexus", present, present + glm::dvec3(1, 0, 0), false},
        {"past the map's edge", "nexus", {218, 0.3, 0}, {221, 0.3, 0}, false},
        {"the same fence off the Nexus map", "world", first, first + glm::dvec3(40, 0, 0), true},
    };
    for (const Case& c : cases) {
        // Map and position are both written again for each row, so no case depends on what an
        // earlier one left behind.
        account()["v32_map"] = c.map;
        stand(c.from);
        EXPECT_EQ(rules->accept_pose(PEER, c.to), c.accepted) << c.name;
    }
}

TEST_F(NexusPoseTest, UnlockingTheEraLetsThePeerIn) {
    const glm::dvec3 gate(QNV39Nexus::rift(4));
    const glm::dvec3 in = gate + glm::dvec3(QNV39Nexus::direction(4)) * 3.0;
    // The row is placed once for both calls. The target lies 3 units past the gate along
    // direction(4), and the test changes only the discovered rifts between the refusal and the
    // acceptance.
    stand(glm::dvec3(QNV39Nexus::approach(4, 1)));
    EXPECT_FALSE(rules->accept_pose(PEER, in));
    account()["discovered_rifts"] = Variant::array({0, 4});
    EXPECT_TRUE(rules->accept_pose(PEER, in));
}

TEST_F(NexusPoseTest, ADivisionCountsTheNexusPlayersStandingInIt) {
    // Counting needs both the map in the account and the position in the row: the next steps
    // change one at a time, and either is enough to bring the count to 0.
    stand(QNV39Nexus::spawn(0, 2));
    EXPECT_EQ(QNV39Nexus::count(tree, 0), 1);
    EXPECT_EQ(QNV39Nexus::count(tree, 4), 0);
    account()["v32_map"] = "world";
    EXPECT_EQ(QNV39Nexus::count(tree, 0), 0) << "the same point on an era's map";
    account()["v32_map"] = "nexus";
    stand(glm::dvec3(QNV39Nexus::approach(0, 1)));
    EXPECT_EQ(QNV39Nexus::count(tree, 0), 0) << "before the gate";
}

} // namespace
