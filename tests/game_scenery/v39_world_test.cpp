// The Nexus divisions as the client builds them (roots, fences with their gate opening, houses, panels, locks),
// and the local player's frame check: the map limit, the offline checkpoint, the lock and board updates and the
// server's warp.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/core/task.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/items/v20_progress.h"
#include "game/player/player.h"
#include "game/quests/v43_mission.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/scenery/v39_world.h"
#include "game/scenery/v44_house.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Awaits the build and stores its answer through the reference. The optional stays empty while the
// coroutine runs, so the caller can tell "not finished yet" from a finished build that answered
// false.
engine::Task<void> run_build(QNWorld& w, int64_t ticket, std::optional<bool>& result) {
    result = co_await QNV39World::build(w, ticket);
}

// Fixture with an idle world on the Nexus map, an empty Nexus zone and a player standing in it.
// Tests call build() first, then move the player by hand and call the node's check() directly, so
// that one call stands for one frame.
class NexusDivisions : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    // Texts the game's notice signal has sent since SetUp or the last clear(), oldest first, so
    // back() is the newest.
    std::vector<std::string> notices;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        game->world.reset(world);
        // The zone that came with the idle world is replaced by an empty one and its interactables
        // are dropped. Counts and lookups in the tests then see what the build added and nothing
        // else.
        world->zone->queue_free();
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->interactables.clear();
        world->map_key = "nexus";
        // An empty state object means no era has been recorded as opened. Tests that need an open
        // division write "discovered_rifts" themselves.
        game->state = Variant::object();
        player = world->zone->add_new<QNPlayer>();
        world->player.reset(player);
        player->set_position({0.0f, 0.32f, 22.0f});
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
    }

    // Runs the build as a task on the tree and steps frames until it answers, for at most 30
    // frames of 1/60 s, half a second. A build that has not answered by then gives an empty
    // optional, which also fails a comparison with true.
    std::optional<bool> build(int64_t ticket = 0) {
        std::optional<bool> result;
        engine::spawn(tree, world, run_build(*world, ticket, result));
        for (int frame = 0; frame < 30 && !result; ++frame) {
            tree.step(1.0 / 60.0);
        }
        return result;
    }

    // Looks the node up on every call and gives null when the build added none, so a test asserts
    // on it before using it.
    QNV39World* node() const { return dynamic_cast<QNV39World*>(world->zone->find_child("V39DistributedNexus")); }

    // Counts the interactables whose "type" field equals the given type; the comparison's bool
    // adds 0 or 1.
    size_t count(const std::string& type) const {
        size_t n = 0;
        for (const NodeEntry& e : world->interactables) {
            n += engine::text_field(e.data, "type") == type;
        }
        return n;
    }
};

TEST_F(NexusDivisions, OnlyTheNexusMapBuildsThem) {
    world->map_key = "world";
    // Another map is no failure: the build still answers true and simply leaves no node in the
    // zone.
    EXPECT_EQ(build(), true);
    EXPECT_EQ(node(), nullptr);
}

TEST_F(NexusDivisions, SixFencedDivisionsWithTheirHousesPanelsAndLocks) {
    ASSERT_EQ(build(), true);
    ASSERT_NE(node(), nullptr);
    for (const auto& row : QNV39Nexus::HUBS) {
        const std::string era = std::to_string(row.era);
        auto* root = dynamic_cast<engine::Node3D*>(node()->find_child("V39Hub_" + era));
        ASSERT_NE(root, nullptr) << era;
        EXPECT_EQ(root->get_meta("era"), Variant(row.era));
        EXPECT_EQ(root->get_meta("safe_zone"), Variant(true));
        engine::Node* fence = root->find_child("V40Fence");
        ASSERT_NE(fence, nullptr);
        // The missing indices wrap around zero, 70 and 71 on one side and 0 and 1 on the other, so
        // the gate is centred on the start of the numbering. 72 - 4 = 68 children remain.
        EXPECT_EQ(fence->get_children().size(), 68u) << "72 sections less the four of the gate";
        for (const char* gap : {"Section_0", "Section_1", "Section_70", "Section_71"}) {
            EXPECT_EQ(fence->find_child(gap), nullptr) << gap;
        }
        auto* house = dynamic_cast<engine::Node3D*>(root->find_child("OnlineHouse_" + era));
        ASSERT_NE(house, nullptr);
        const glm::vec3 at = house->global_position();
        // The placed node is compared in world space with the static helper's point. If the two
        // drifted apart, code that works from the helper would look for the house where it does
        // not stand.
        EXPECT_LT(glm::distance(at, QNV44House::position(row.era)), 1e-3f) << era;
        EXPECT_NE(root->find_child("EraLock_" + era), nullptr);
        auto* rift = dynamic_cast<engine::Node3D*>(root->find_child("MissionRift_" + era));
        ASSERT_NE(rift, nullptr) << era;
        EXPECT_LT(glm::distance(rift->global_position(), QNV43Mission::portal(row.era)), 1e-3f) << era;
    }
    // The loop above checks nodes in the tree; these counts check the world's list of
    // interactables, which must hold one entry of each type per division.
    EXPECT_EQ(count("v43_rift"), 6u);
    EXPECT_EQ(count("v44_house"), 6u);
    EXPECT_EQ(count("v39_terminal"), 6u);
    EXPECT_EQ(count("v39_quest"), 6u);
    EXPECT_EQ(count("v39_shop"), 6u);
}

// Each fence section runs along its circle (local x tangent), and each courtyard tile lies 8 m across the approach
// and 5.1 m along it, so the row of tiles 5.5 m apart leaves even gaps.
TEST_F(NexusDivisions, TheFenceRunsAlongItsCircleAndTheCourtyardTilesAlongTheApproach) {
    ASSERT_EQ(build(), true);
    ASSERT_NE(node(), nullptr);
    for (const auto& row : QNV39Nexus::HUBS) {
        const std::string era = std::to_string(row.era);
        engine::Node* root = node()->find_child("V39Hub_" + era);
        ASSERT_NE(root, nullptr) << era;
        engine::Node* fence = root->find_child("V40Fence");
        ASSERT_NE(fence, nullptr) << era;
        for (const auto& section : fence->get_children()) {
            auto* piece = dynamic_cast<engine::Node3D*>(section.get());
            ASSERT_NE(piece, nullptr);
            // The vector from the division's centre to the section, flattened to the ground so
            // that a difference in height does not tilt it.
            glm::vec3 out = piece->global_position() - row.center;
            out.y = 0.0f;
            // Column 0 of the basis is the section's local x axis in world space. It is normalised
            // because the basis carries scale too. A tangent is perpendicular to the radius, so
            // its dot product with the outward direction must be 0.
            const glm::vec3 along = glm::normalize(piece->global_transform().basis[0]);
            EXPECT_NEAR(glm::dot(along, glm::normalize(out)), 0.0f, 1e-3f) << era << " " << piece->name;
            EXPECT_NEAR(along.y, 0.0f, 1e-5f) << era << " " << piece->name;
        }
        engine::Node* courtyard = root->find_child("CourtyardDetails");
        ASSERT_NE(courtyard, nullptr) << era;
        const glm::vec3 d = QNV39Nexus::direction(row.era);
        int tiles = 0;
        for (const auto& child : courtyard->get_children()) {
            auto* tile = dynamic_cast<engine::MeshInstance3D*>(child.get());
            // The identity matrix merely fills the constant for a child that is no mesh; the
            // condition below skips that child.
            const glm::mat3 basis = tile != nullptr ? tile->global_transform().basis : glm::mat3(1.0f);
            // Tiles are recognised by their thickness: a basis column's length is the scale on
            // that axis, and a tile is 0.02 m high. The other details in the courtyard are passed
            // over.
            if (tile == nullptr || std::abs(glm::length(basis[1]) - 0.02f) > 1e-4f) {
                continue;
            }
            ++tiles;
            EXPECT_NEAR(glm::length(basis[0]), 8.0f, 1e-3f);
            EXPECT_NEAR(std::abs(glm::dot(basis[0], d)), 0.0f, 1e-3f) << era << " the 8 m run across";
            // The absolute value accepts a tile turned either way round. With 5.1 m of tile every
            // 5.5 m, 0.4 m stays open between neighbours; swapping the two sides would make 8 m
            // tiles overlap.
            EXPECT_NEAR(std::abs(glm::dot(basis[2], d)), 5.1f, 1e-3f) << era << " the 5.1 m run along";
        }
        // Without this count the checks above would pass unnoticed if no child matched the
        // thickness.
        EXPECT_EQ(tiles, 7) << era;
    }
}

// direction() points from the gate inwards, so -7 means the door point is 7 m from the house's
// centre towards the gate. The -19 puts the house 19 m off the approach axis, against side(). Both
// come from static helpers, so no build is needed.
TEST_F(NexusDivisions, TheHouseDoorPointLiesOnTheGateSide) {
    for (const auto& row : QNV39Nexus::HUBS) {
        const glm::vec3 d = QNV39Nexus::direction(row.era);
        const glm::vec3 toward = QNV44House::entry(row.era) - QNV44House::position(row.era);
        EXPECT_NEAR(glm::dot(toward, d), -7.0f, 1e-3) << row.era;
        const glm::vec3 house = QNV44House::position(row.era) - row.center;
        EXPECT_NEAR(glm::dot(house, QNV39Nexus::side(row.era)), -19.0f, 1e-3) << row.era;
    }
}

TEST_F(NexusDivisions, LocksStandOnlyBeforeErasTheStateHasNotOpened) {
    ASSERT_EQ(build(), true);
    // Tells whether an era's lock is shown and, on the way, that its visibility and its collision
    // agree: a hidden lock must have collision layer 0 and a visible one must not, or the player
    // would meet an unseen barrier or walk through a drawn one. A missing lock is a failure, not
    // an open era.
    const auto locked = [this](int64_t era) {
        for (const auto& l : node()->locks) {
            if (l.era == era) {
                EXPECT_EQ(l.node->is_visible(), l.body->get_collision_layer() != 0) << era;
                return l.node->is_visible();
            }
        }
        ADD_FAILURE() << "no lock of era " << era;
        return false;
    };
    // Era 0 is open even though the state is still empty.
    EXPECT_FALSE(locked(0));
    EXPECT_TRUE(locked(3));
    EXPECT_TRUE(locked(2));
    game->state["discovered_rifts"] = Variant::array({0, 3});
    // Called directly after the state change, so the same lock nodes have to switch over without
    // another build.
    node()->update_locks_and_boards();
    EXPECT_FALSE(locked(3)) << "opening an era opens its lock without a reload";
    EXPECT_TRUE(locked(2));
}

TEST_F(NexusDivisions, ThePlayerIsClampedIntoTheMapSquare) {
    ASSERT_EQ(build(), true);
    tree.step(1.0 / 60.0);
    // The last free position lies in the same corner, 4 m inside the limit on both axes. The move
    // under test is then a short step off the map and not a jump across it from the player's
    // starting place.
    node()->last_free = {215.0f, 0.32f, -215.0f};
    player->set_position({250.0f, 0.32f, -300.0f});
    player->velocity = {5.0f, 0.0f, 5.0f};
    node()->check(0.0);
    // Each axis is clamped by itself, 250 to 219 and -300 to -219. The velocity is cleared as
    // well, so the player does not push on against the limit in the next frame.
    EXPECT_EQ(player->position().x, 219.0f);
    EXPECT_EQ(player->position().z, -219.0f);
    EXPECT_EQ(player->velocity, glm::vec3(0.0f));
}

TEST_F(NexusDivisions, OfflineEnteringADivisionSetsTheCheckpointOnce) {
    ASSERT_EQ(build(), true);
    tree.step(1.0 / 60.0);
    // Era 4 has to be open, or the check would refuse the entry before any checkpoint is set.
    game->state["discovered_rifts"] = Variant::array({0, 4});
    const QNV39Nexus::Division* present = QNV39Nexus::division(4);
    // The step runs from 2 m before the rift to 2 m past it along the approach, so this one check
    // sees the player cross from outside to inside.
    node()->last_free = QNV39Nexus::rift(4) - QNV39Nexus::direction(4) * 2.0f;
    player->set_position(QNV39Nexus::rift(4) + QNV39Nexus::direction(4) * 2.0f);
    node()->check(0.0);
    EXPECT_EQ(engine::int_field(game->state, "v39_checkpoint", -1), 4);
    // Putting the checkpoint back to 0 makes a second write visible. The first check moved
    // last_free inside, so this step starts and ends within the division and counts as no entry.
    game->state["v39_checkpoint"] = 0;
    player->set_position(present->center);
    node()->check(0.0);
    EXPECT_EQ(engine::int_field(game->state, "v39_checkpoint", -1), 0) << "walking around inside writes nothing";
}

// Where the player was and where it got to in one frame, and what the check does about it.
struct Refusal {
    const char* name;
    int64_t era;
    float from_along; // metres from the centre towards the gate, on the gate's axis unless across is set
    float to_along;
    float across;
    // Whether the era is listed in "discovered_rifts" when the check runs.
    bool open;
    bool refused;
    // Chooses the expected text of a refusal: the era's locked message when true, the gate notice
    // when false. It has no effect on accepted moves.
    bool locked_notice;
};

TEST_F(NexusDivisions, TheFrameCheckPutsRefusedPositionsBackWithTheirNotice) {
    ASSERT_EQ(build(), true);
    tree.step(1.0 / 60.0);
    // The first two rows make the same move through the gate, so the lock alone decides. In the
    // third, 20 m off the axis, the distance from the centre grows from about 32.0 m to about 44.7
    // m, across the fence and away from the gate, so being open does not help.
    const Refusal cases[] = {
        {"into a locked division through its gate", 3, 40.0f, 34.0f, 0.0f, false, true, true},
        {"into an open division through its gate", 0, 40.0f, 34.0f, 0.0f, true, false, false},
        {"out of an open division past the fence", 0, 25.0f, 40.0f, 20.0f, true, true, false},
        {"inside an open division", 0, 10.0f, 12.0f, 5.0f, true, false, false},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["discovered_rifts"] = c.open ? Variant::array({0, c.era}) : Variant::array({0});
        const glm::vec3 centre = QNV39Nexus::division(c.era)->center + glm::vec3(0.0f, 0.15f, 0.0f);
        // The inward direction reversed, so that positive distances in the table lead out to the
        // gate.
        const glm::vec3 toward = -QNV39Nexus::direction(c.era);
        const glm::vec3 side = QNV39Nexus::side(c.era) * c.across;
        const glm::vec3 from = centre + toward * c.from_along + side;
        const glm::vec3 to = centre + toward * c.to_along + side;
        node()->last_free = from;
        // Clears the pause between notices; otherwise a refusal in one row could silence the
        // notice expected in the next.
        node()->deny_clock = 0.0;
        notices.clear();
        player->set_position(to);
        node()->check(0.0);
        // Exact equality holds because a refusal puts back the stored position itself and an
        // accepted move leaves the player alone. last_free must follow the player in both
        // outcomes, since the next check starts from it.
        EXPECT_EQ(player->position(), c.refused ? from : to);
        EXPECT_EQ(node()->last_free, c.refused ? from : to);
        const std::string want = !c.refused        ? ""
                                 : c.locked_notice ? QNV20Progress::locked_message(c.era)
                                                   : QNV39World::GATE_NOTICE;
        EXPECT_EQ(notices.empty() ? "" : notices.back(), want);
    }
}

TEST_F(NexusDivisions, TheRefusalNoticeShowsAtMostOnceEveryThreeSeconds) {
    ASSERT_EQ(build(), true);
    tree.step(1.0 / 60.0);
    const glm::vec3 centre = QNV39Nexus::division(0)->center + glm::vec3(0.0f, 0.15f, 0.0f);
    const glm::vec3 inside = centre + glm::vec3(20.0f, 0.0f, 0.0f);
    const glm::vec3 outside = centre + glm::vec3(45.0f, 0.0f, 0.0f);
    game->state["discovered_rifts"] = Variant::array({0});
    int refusals = 0;
    for (int frame = 0; frame < 10; ++frame) {
        // Both ends are set again in each round, so all ten checks see the same crossing, from 20
        // m to 45 m from the centre.
        node()->last_free = inside;
        player->set_position(outside);
        node()->check(0.5);
        refusals += player->position() == inside;
    }
    EXPECT_EQ(refusals, 10);
    // With 0.5 s per check the first call gives a notice and the seventh, 3 s later, gives the
    // second; a third would be due at 6 s, past the end of the loop. The throttle holds back the
    // text alone: all ten moves are still undone.
    EXPECT_EQ(notices.size(), 2u) << "5 s of refusals: at 0 s and after 3 s";
}

TEST_F(NexusDivisions, AServerWarpIntoADivisionIsUndoneUnlessTheWarpWasPassedOn) {
    ASSERT_EQ(build(), true);
    tree.step(1.0 / 60.0);
    game->started = true;
    // Era 0 is open, so the refusal below comes from crossing the fence and not from a lock.
    game->state["discovered_rifts"] = Variant::array({0});
    const glm::vec3 plaza = QNV32Nexus::spawn(0);
    const glm::vec3 inside = QNV39Nexus::spawn(0, 2);
    node()->last_free = plaza;
    player->set_position(inside);
    node()->check(0.0);
    EXPECT_EQ(player->position(), plaza) << "a warp the check was not told of crosses the fence";
    // Telling the check before the player is moved makes the target the last free position. The
    // next check then sees no distance covered and lets the player stay.
    QNV39World::authority_warp(inside);
    player->set_position(inside);
    node()->check(0.0);
    EXPECT_EQ(player->position(), inside);
}

TEST_F(NexusDivisions, TheServersWarpBecomesTheLastFreePosition) {
    ASSERT_EQ(build(), true);
    game->started = true;
    const glm::vec3 at = QNV39Nexus::approach(3, 1);
    QNV39World::authority_warp(at);
    EXPECT_EQ(node()->last_free, at);
    // The node still stands in the zone, so it is the map key that must stop the second warp from
    // reaching it.
    world->map_key = "world";
    QNV39World::authority_warp({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(node()->last_free, at) << "only on the Nexus map";
}

} // namespace
