// The shop street's detail: nothing of it is solid, so a walker goes from the sidewalk through a shop front's
// passage and the terrace door up the stairs; and the steamer's rails and caps only when the steamer stands.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/physics/character_body_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "game/districts/v25_industrial_town.h"
#include "game/districts/v27_industrial.h"
#include "tests/support/game_tree.h"

namespace {

// Whether the node or one of its parents was added by the shop street.
bool of_the_detail(const engine::Node* n) {
    // The walk starts at the node itself and ends at the root, whose parent is null. A null
    // argument skips the loop and gives false, so a collider that is already gone counts as not of
    // the detail.
    for (; n != nullptr; n = n->get_parent()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: "V27Bench_3" passes, "OldV27" does not.
        if (n->name.rfind("V27", 0) == 0) {
            return true;
        }
    }
    return false;
}

// The root is tested as well as everything below it, so a root that fits the condition adds one to
// the count.
int count_under(const engine::Node& root, const std::function<bool(const engine::Node&)>& pick) {
    int n = pick(root) ? 1 : 0;
    for (const auto& child : root.get_children()) {
        n += count_under(*child, pick);
    }
    return n;
}

// Both counters look under whatever world->zone is at the time of the call, so they follow a test
// that puts in a zone of its own.
class V27ShopStreet : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->state["era"] = 5;
        world->zone = world->add_new<engine::Node3D>("Zone");
        world->interactables.clear();
    }
    // Counts collision objects of every derived type, whether they carry the prefix themselves or
    // merely hang below a node that does.
    int solid_detail() const {
        return count_under(*world->zone.get(), [](const engine::Node& n) {
            return dynamic_cast<const engine::CollisionObject3D*>(&n) != nullptr && of_the_detail(&n);
        });
    }
    int named(const std::string& prefix) const {
        return count_under(*world->zone.get(), [&](const engine::Node& n) { return n.name.rfind(prefix, 0) == 0; });
    }
};

} // namespace

TEST_F(V27ShopStreet, AWalkerGoesThroughAShopFrontAndTheTerraceDoorUpTheStairs) {
    ASSERT_NE(QNV25Industrial::build(*world), nullptr);
    // The sidewalk's and the house floor's top: the terrain under the town is not part of this test.
    auto* ground = world->zone->add_new<engine::StaticBody3D>("TestSidewalk");
    // The box is 1 thick and centred at y 1.02, so its top lies at 1.52. It spans x -42 to -18 and
    // z -107 to -83, which holds the whole route.
    ground->set_position({-30.0f, 1.52f - 0.5f, -95.0f});
    ground->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(glm::vec3(24, 1, 24)));
    auto* walker = tree.root()->add_new<engine::CharacterBody3D>("walker");
    constexpr float radius = 0.34f;
    constexpr float height = 1.85f;
    // Raising the capsule by half its height, 0.925, puts the body's origin at the walker's feet,
    // so its y can be compared with floor heights.
    walker->add_new<engine::CollisionShape3D>("capsule", std::make_shared<engine::CapsuleShape3D>(radius, height))
        ->set_position({0, height / 2, 0});
    walker->set_position({-21.0f, 1.53f, -95.0f});
    walker->force_update_transform();
    tree.step(1.0 / 60.0);
    // West terrace 0 at (-34, 1.4, -95), its front turned to +x: the door at x -29.5, the stairs' foot at
    // (-30.6, -98.16) and their top at (-37.37, -98.16).
    const glm::vec2 route[] = {{-30.1f, -95.0f}, {-30.1f, -98.16f}, {-37.7f, -98.16f}};
    constexpr double step = 1.0 / engine::SceneTree::PHYSICS_TICKS_PER_SECOND;
    int touched = 0;
    // The points are (x, z) pairs: through the door, sideways to the foot of the stairs, then west
    // past their top.
    for (const glm::vec2& target : route) {
        bool reached = false;
        // The limit is per leg and turns a blocked walker into a failure instead of an endless
        // loop. The longest leg, 9.1 m, takes about 3 s at 3 m/s.
        for (int i = 0; i < 600 && !reached; ++i) {
            const glm::vec3 at = walker->global_position();
            const glm::vec2 to = target - glm::vec2(at.x, at.z);
            reached = glm::length(to) < 0.1f;
            // The arrived case is chosen first because normalizing a vector of length 0 gives no
            // usable direction.
            const glm::vec2 v =
                reached ? glm::vec2(0.0f) : glm::normalize(to) * std::min(3.0f, glm::length(to) * 60.0f);
            // Horizontal speed is set anew every tick, so a slide along a wall does not slow the
            // next one. The vertical part keeps what the last move left and adds gravity of 20
            // m/s².
            walker->velocity = {v.x, walker->velocity.y - static_cast<float>(20.0 * step), v.y};
            walker->move_and_slide();
            for (int k = 0; k < walker->get_slide_collision_count(); ++k) {
                touched += of_the_detail(walker->get_slide_collision(k).collider.get()) ? 1 : 0;
            }
        }
        // Arrival is judged on x and z alone, so the height needs its own check after the last
        // leg.
        ASSERT_TRUE(reached) << "stuck at " << walker->global_position().x << ", " << walker->global_position().z;
    }
    EXPECT_EQ(touched, 0);
    // The sum is 4.69 against a start at 1.53, so walking beneath the stairs to the same x and z
    // would fail.
    EXPECT_NEAR(walker->global_position().y, 1.4f + 3.29f, 0.1f) << "on the landing upstairs";
    // The contact count covers only what the walker met on its way; this covers the rest of the
    // zone.
    EXPECT_EQ(solid_detail(), 0);
}

TEST_F(V27ShopStreet, TheSteamersRailsAndCapsComeOnlyWithTheSteamer) {
    const struct {
        bool steamer;
        int ship_parts;
    } cases[] = {{false, 0}, {true, 2 * 13 + 2 + 2}};
    // Every case builds into a new zone, otherwise the second build would be counted on top of the
    // first.
    for (const auto& c : cases) {
        world->zone = world->add_new<engine::Node3D>(c.steamer ? "ZoneWithSteamer" : "ZoneWithout");
        engine::Node3D* ship = nullptr;
        if (c.steamer) {
            // The ship is an empty node that stands before the street is built, so the children
            // found on it afterwards, 30 in this case, came from the build.
            ship = world->zone->add_new<engine::Node3D>("IndustrialSteamship");
        }
        auto* train = world->zone->add_new<engine::Node3D>("TestTrain");
        engine::Node3D* street = QNV27Industrial::build(*world, train);
        ASSERT_NE(street, nullptr);
        EXPECT_EQ(ship == nullptr ? 0 : static_cast<int>(ship->get_child_count()), c.ship_parts) << c.steamer;
        EXPECT_EQ(named("V27ShopFront_"), 10);
        EXPECT_EQ(named("V27Bench_"), 9);
        EXPECT_EQ(named("V27DockCrane_"), 2);
        EXPECT_EQ(named("V27StationBoard"), 1);
        EXPECT_EQ(train->get_child_count(), 4u + 6u) << "four boiler bands and six rivets";
        EXPECT_EQ(solid_detail(), 0);
        // Signs are told from other labels by their visibility range, and their number equals that
        // of the shop fronts.
        const int signs = count_under(*street, [](const engine::Node& n) {
            const auto* label = dynamic_cast<const engine::Label3D*>(&n);
            return label != nullptr && label->visibility_range_end == QNV27Industrial::SIGN_RANGE;
        });
        EXPECT_EQ(signs, 10);
    }
}
