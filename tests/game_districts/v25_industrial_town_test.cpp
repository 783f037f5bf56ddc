// The Industrial town's layout in a zone: its entries, lamps, station platform, train and balloon, and the
// stop-0 marker inspected from the platform.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/physics/physics_space.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v25_industrial_town.h"
#include "game/districts/v28_train.h"
#include "game/districts/v29_content.h"
#include "game/districts/v30_titanic_standin.h"
#include "game/geometry/v31_lod.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Builds the town straight into a new zone of an era 5 world, without the game's own loading, and
// then runs one step of the tree.
class V25IndustrialTown : public testing_env::PlayingWorldTest {
protected:
    QNV25IndustrialLife* life = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->state["era"] = 5;
        world->zone = world->add_new<engine::Node3D>("Zone");
        // Emptied before the build so that the entry counts below are the town's alone.
        world->interactables.clear();
        life = QNV25Industrial::build(*world);
        ASSERT_NE(life, nullptr);
        tree.step(1.0 / 60.0);
    }
    std::map<std::string, int> entry_types() const {
        std::map<std::string, int> out;
        for (const NodeEntry& e : world->interactables) {
            // A type seen for the first time starts at 0 and becomes 1. A type that never occurs
            // has no key, which is why the caller looks it up with find().
            ++out[engine::text_field(e.data, "type")];
        }
        return out;
    }
    // Counts the nodes of the whole zone, at any depth, whose name begins with the prefix. rfind()
    // with position 0 can match only at the start, so a prefix found further into a name doesn't
    // count.
    int named(const std::string& prefix) const {
        int n = 0;
        std::function<void(const engine::Node&)> walk = [&](const engine::Node& node) {
            n += node.name.rfind(prefix, 0) == 0 ? 1 : 0;
            for (const auto& child : node.get_children()) {
                walk(*child);
            }
        };
        walk(*world->zone.get());
        return n;
    }
};

} // namespace

TEST_F(V25IndustrialTown, TheTownRegistersItsEntries) {
    EXPECT_EQ(life->name, "V25IndustrialLife");
    EXPECT_EQ(life->get_parent(), world->zone.get());
    const std::map<std::string, int> types = entry_types();
    const struct {
        const char* type;
        int count;
    } cases[] = {
        {"shop", 3},     {"v25_industrial_quest", 1}, {"v25_industrial_stop", 3}, {"rift", 2}, {"academy", 1},
        {"resource", 2},
    };
    for (const auto& c : cases) {
        const auto found = types.find(c.type);
        // A missing type is compared as 0, so it fails with its name and the other types are still
        // checked. Types outside the table aren't looked at.
        EXPECT_EQ(found == types.end() ? 0 : found->second, c.count) << c.type;
    }
    EXPECT_EQ(named("IndustrialGasLamp_"), 18);
    EXPECT_EQ(named("IndustrialObjective_"), 3);
}

TEST_F(V25IndustrialTown, EachStopMarkerStandsBesideItsPointWithItsIndex) {
    for (const NodeEntry& e : world->interactables) {
        if (engine::text_field(e.data, "type") != "v25_industrial_stop") {
            continue;
        }
        // An entry without an index reads as -1 and stops at the assertion below, before the value
        // is used to subscript STOPS.
        const int64_t index = engine::int_field(e.data, "index", -1);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        // The marker stands 4 units along x from its stop, which leaves the stop's own point free
        // of it.
        const glm::vec3 expected = QNV25Industrial::STOPS[static_cast<size_t>(index)] + glm::vec3(4, 0, 0);
        EXPECT_LT(glm::distance(e.node->global_position(), expected), 1e-4f) << index;
    }
}

TEST_F(V25IndustrialTown, TheStopZeroMarkerIsWithinReachOfThePlatform) {
    auto& space = tree.service<engine::PhysicsSpace>();
    const engine::RayHit platform = space.intersect_ray({2, 6, 82}, {2, 0, 82});
    ASSERT_TRUE(platform.hit);
    EXPECT_NEAR(platform.position.y, 2.25f, 0.01f) << "the platform's top";
    const glm::vec3 marker = QNV25Industrial::STOPS[0] + glm::vec3(4, 0, 0);
    // The reach is measured from the platform's surface straight below (2, 6, 82), not from a
    // player's body. Moving the platform, the stop or the 4-unit offset can break it.
    EXPECT_LT(glm::distance(platform.position, marker), QNWorld::INTERACT_REACH);
}

// animate() takes an absolute time, so the clock can be set to any moment and the positions
// compared with what the two path functions give for that same time.
TEST_F(V25IndustrialTown, TheTrainAndBalloonFollowTheClock) {
    engine::Node3D* train = life->train.get();
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->name, "SteamTrain");
    EXPECT_TRUE(engine::to_bool(train->get_meta(QNV31LOD::DYNAMIC)));
    engine::Node3D* balloon = life->balloon.get();
    ASSERT_NE(balloon, nullptr);
    for (double t : {0.0, 60.0, 97.25}) {
        life->animate(t);
        EXPECT_LT(glm::distance(train->global_position(), glm::vec3(QNV28Train::pose(t).at)), 1e-4f) << t;
        EXPECT_LT(glm::distance(balloon->global_position(), QNV25IndustrialLife::balloon_at(t)), 1e-4f) << t;
    }
    EXPECT_NEAR(QNV25IndustrialLife::balloon_at(0.0).y, 13.4f, 1e-4f);
    // The tree's own steps move them too.
    life->animate(500.0);
    tree.step(1.0 / 60.0);
    // The pose is taken at the town's own clock after the step, so the test doesn't assume how far
    // one step moves it on. The tolerance is wider than the one for times set directly.
    EXPECT_LT(glm::distance(train->global_position(), glm::vec3(QNV28Train::pose(life->clock()).at)), 0.1f);
}

// The zone keeps what earlier turns added, so children, entries and liners are counted afresh
// before each build and only the differences are judged. Era 1 adds its landmarks without a liner;
// era 5 builds exactly one.
TEST_F(V25IndustrialTown, TheLandmarkDispatcherBuildsOnlyInItsEras) {
    const struct {
        int era;
        bool adds;
    } cases[] = {{0, false}, {2, false}, {3, false}, {4, false}, {1, true}, {5, true}};
    for (const auto& c : cases) {
        const size_t children = world->zone->get_children().size();
        const size_t entries = world->interactables.size();
        const int liners = QNV30Titanic::builds;
        QNV29Content::build(*world, c.era);
        EXPECT_EQ(world->zone->get_children().size() > children, c.adds) << c.era;
        EXPECT_EQ(QNV30Titanic::builds - liners, c.era == 5 ? 1 : 0) << c.era << ": the liner harbour";
        if (!c.adds) {
            EXPECT_EQ(world->interactables.size(), entries) << c.era;
        }
    }
}

TEST_F(V25IndustrialTown, TheAerodromeHoldsItsAircraftAndTheAviatorsMarkers) {
    const size_t entries = world->interactables.size();
    engine::Node3D* field = QNV29Content::airport(*world);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->name, "V29Aerodrome");
    // The field's origin lies 0.12 above the 1.4 to which the ground is levelled there.
    EXPECT_LT(glm::distance(field->global_position(), glm::vec3(-224.0f, 1.52f, -208.0f)), 1e-4f);
    EXPECT_EQ(named("Biplane1920_"), 3);
    EXPECT_EQ(named("Zeppelin1920"), 1);
    EXPECT_GT(world->interactables.size(), entries) << "the aviators' quest places its guide and steps";
    auto& space = tree.service<engine::PhysicsSpace>();
    const engine::RayHit wall = space.intersect_ray({-254, 3, -240}, {-254, 3, -250});
    EXPECT_TRUE(wall.hit) << "the western hangar's back wall is solid";
    // The ray runs from 5 down to 0.5 and so crosses the field's whole surface height; a solid
    // runway at that point would be hit.
    const engine::RayHit runway = space.intersect_ray({-219, 5, -208}, {-219, 0.5f, -208});
    EXPECT_FALSE(runway.hit) << "the runway is not solid: the flattened ground carries the player";
}

// The points follow the walk from shore to ship. The gangway rises 0.13 from foot to head, 1.46 to
// 1.59, and the deck then lies 0.09 lower at 1.5, so there is no ledge to stop a walker at the
// measured points.
TEST_F(V25IndustrialTown, TheSteamPortCarriesThePlayerFromTheQuayOntoTheDeck) {
    auto& space = tree.service<engine::PhysicsSpace>();
    const struct {
        const char* name;
        float x, z, top;
    } walk[] = {
        {"the quay", 50.0f, 238.0f, 1.4f},
        {"the pier", 65.0f, 255.0f, 1.4f},
        {"the gangway's foot", 65.0f, 264.5f, 1.46f},
        {"the gangway's head", 65.0f, 270.0f, 1.59f},
        {"the deck", 65.0f, 278.0f, 1.5f},
    };
    for (const auto& c : walk) {
        // Cast from above, so the first thing hit is the surface a walker would stand on.
        const engine::RayHit hit = space.intersect_ray({c.x, 8.0f, c.z}, {c.x, -3.0f, c.z});
        ASSERT_TRUE(hit.hit) << c.name;
        EXPECT_NEAR(hit.position.y, c.top, 0.02f) << c.name;
    }
    // Cast outward from the ship's middle at 2.1, which is 0.6 above the deck, so it passes over
    // the floor and meets the rail 4.44 to the side.
    const engine::RayHit rail = space.intersect_ray({65.0f, 2.1f, 278.0f}, {75.0f, 2.1f, 278.0f});
    ASSERT_TRUE(rail.hit) << "the side rail keeps a walker on the deck";
    EXPECT_NEAR(rail.position.x, 69.44f, 0.05f);
}

// A house's home point carries the name of its node as its uid, so the two must change together.
TEST_F(V25IndustrialTown, EveryHouseIsAHomePoint) {
    std::set<std::string> uids;
    for (const NodeEntry& e : world->home_points) {
        if (engine::text_field(e.data, "uid").rfind("IndustrialHome_", 0) == 0) {
            EXPECT_EQ(engine::text_field(e.data, "id"), "lodge");
            ASSERT_NE(e.node.get(), nullptr);
            EXPECT_EQ(e.node.get()->name, engine::text_field(e.data, "uid"));
            uids.insert(engine::text_field(e.data, "uid"));
        }
    }
    std::set<std::string> expected;
    // House indices run from 0 to 9 and from 20 to 31, 22 in all; 10 to 19 are not used, and a
    // house given one of them would fail the comparison.
    for (int i = 0; i < 10; ++i) {
        expected.insert("IndustrialHome_" + std::to_string(i));
    }
    for (int i = 20; i < 32; ++i) {
        expected.insert("IndustrialHome_" + std::to_string(i));
    }
    EXPECT_EQ(uids, expected);
    EXPECT_EQ(named("IndustrialFactory_"), 3);
}

// Samples the first and last house of each terrace and village. The terraces at x = -34 and x = 34
// face each other across the street at x = 0, while the village houses all look along +z.
TEST_F(V25IndustrialTown, TheTerracesFaceTheStreetAndTheVillagesStandInRows) {
    const struct {
        int index;
        glm::vec3 at;
        glm::vec3 front;
    } cases[] = {
        {0, {-34.0f, 1.4f, -95.0f}, {1, 0, 0}},    {4, {-34.0f, 1.4f, -3.0f}, {1, 0, 0}},
        {5, {34.0f, 1.4f, -95.0f}, {-1, 0, 0}},    {9, {34.0f, 1.4f, -3.0f}, {-1, 0, 0}},
        {20, {-215.0f, 1.4f, -110.0f}, {0, 0, 1}}, {25, {-185.0f, 1.4f, -90.0f}, {0, 0, 1}},
        {26, {176.0f, 1.4f, 193.0f}, {0, 0, 1}},   {31, {206.0f, 1.4f, 213.0f}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        const std::string name = "IndustrialHome_" + std::to_string(c.index);
        auto* home = dynamic_cast<engine::Node3D*>(world->zone->find_child(name, false));
        ASSERT_NE(home, nullptr) << name;
        EXPECT_LT(glm::distance(home->global_position(), c.at), 0.01f) << name;
        // A house's front is its local +z; the basis turns that direction into world space without
        // adding the position.
        const glm::vec3 front = home->global_transform().basis * glm::vec3(0, 0, 1);
        EXPECT_LT(glm::distance(front, c.front), 0.01f) << name;
    }
}

// A house built alone, away from the town: what a walker meets in it.
TEST_F(V25IndustrialTown, AHouseIsWalkedInThroughItsDoorAndUpItsStairs) {
    // Indices 40 and 41 lie outside the town's own range. The second house stands 40 units along x
    // and is built with the village flag, so an offset of x = 42 below means 2 units into that
    // house.
    const glm::vec3 p(400.0f, 1.4f, 400.0f);
    ASSERT_NE(QNV25Industrial::house(*world, p, 40), nullptr);
    ASSERT_NE(QNV25Industrial::house(*world, p + glm::vec3(40, 0, 0), 41, true), nullptr);
    tree.step(1.0 / 60.0);
    auto& space = tree.service<engine::PhysicsSpace>();
    // The offsets and heights are relative to the first house's base. The stairs are checked
    // midway between the floors: (0.12 + 3.29) / 2 is about 1.71.
    const struct {
        const char* what;
        glm::vec3 from, to;
        bool hit;
        float y;
    } down[] = {
        {"the ground floor", {-4.0f, 2.5f, 2.5f}, {-4.0f, -1.0f, 2.5f}, true, 0.12f},
        {"the upper floor", {-4.0f, 5.5f, 2.5f}, {-4.0f, 2.0f, 2.5f}, true, 3.29f},
        {"the landing", {3.16f, 5.5f, -3.72f}, {3.16f, 2.0f, -3.72f}, true, 3.29f},
        {"the stairs half way", {3.16f, 5.5f, 0.0f}, {3.16f, 0.5f, 0.0f}, true, 1.71f},
        {"the roof of two storeys", {2.0f, 20.0f, 2.0f}, {2.0f, 0.5f, 2.0f}, true, 6.6f},
        {"the roof of a village house", {42.0f, 20.0f, 2.0f}, {42.0f, 0.5f, 2.0f}, true, 3.4f},
    };
    for (const auto& c : down) {
        const engine::RayHit hit = space.intersect_ray(p + c.from, p + c.to);
        ASSERT_EQ(hit.hit, c.hit) << c.what;
        EXPECT_NEAR(hit.position.y - p.y, c.y, 0.15f) << c.what;
    }
    // Three rays cross the front wall, whose face is at z = 4.5. At a height of 1.3 the middle is
    // open and 3.5 to the side is wall; at 2.9 the middle is closed again, which bounds the
    // doorway from above.
    const engine::RayHit door = space.intersect_ray(p + glm::vec3(0, 1.3f, 8), p + glm::vec3(0, 1.3f, -2));
    EXPECT_FALSE(door.hit) << "the doorway is open";
    const engine::RayHit jamb = space.intersect_ray(p + glm::vec3(3.5f, 1.3f, 8), p + glm::vec3(3.5f, 1.3f, -2));
    ASSERT_TRUE(jamb.hit);
    EXPECT_NEAR(jamb.position.z - p.z, 4.5f, 0.02f);
    const engine::RayHit lintel = space.intersect_ray(p + glm::vec3(0, 2.9f, 8), p + glm::vec3(0, 2.9f, -2));
    EXPECT_TRUE(lintel.hit) << "the wall closes above the door";
}

TEST_F(V25IndustrialTown, EachFactoryChimneyRisesByItsIndex) {
    auto& space = tree.service<engine::PhysicsSpace>();
    for (int i = 0; i < 3; ++i) {
        // A factory's place is a pair of ground coordinates, so at.y is the world's z.
        const glm::vec2 at = QNV25Industrial::FACTORIES[i];
        for (float side : {-10.0f, 10.0f}) {
            const engine::RayHit hit =
                space.intersect_ray({at.x + side, 60.0f, at.y - 8.0f}, {at.x + side, 0.0f, at.y - 8.0f});
            ASSERT_TRUE(hit.hit) << i;
            // Each factory's pair of chimneys is 2 units taller than the one before: the tops come
            // to 17.91, 19.91 and 21.91, all well below the ray's start at 60.
            EXPECT_NEAR(hit.position.y, 1.4f + 7.3f + 9.0f + 2.0f * i + 0.21f, 0.02f) << i;
        }
    }
}
