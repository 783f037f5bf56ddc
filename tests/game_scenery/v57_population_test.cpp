// The ambient placement: the eras' town areas, which creatures are ambient, the ring a creature authored in town
// moves out to, the ambient cap in and out of town, and the style marks of local NPC figures.
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/creatures/v56_population.h"
#include "game/districts/ancient_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/scenery/v57_population.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

// Checks where ambient creatures may stand and how many there may be, on an idle world whose
// player does not move by itself. The plain rules, town areas and creature ids, are tested without
// a world. The fixture tests then follow a creature from its authored point to the ring outside
// town, the cap from the player's position, and the style marks on NPC records. Era is shared
// state read from both the terrain and the game, so use_era has to run before any call that
// depends on it.
class V57PopulationTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        // A fatal failure inside the base SetUp returns only from that function, so the macro is
        // needed to stop here before game and tree are used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        // With physics running, the player could fall or slide away from the positions the cap
        // test gives it.
        world->player->set_physics_process(false);
        world->reset_nav(true);
        use_era(0);
    }
    void TearDown() override {
        // The costume list is global and outlives the test, and the style test expects to find it
        // empty.
        QNAncient::costumes.clear();
        QNV151Performance::set_current(tree, QNV151Performance::BALANCED);
    }
    // The era is kept in two places and both must agree. The cached heights are dropped because
    // they were worked out for the era before.
    void use_era(int era) {
        tree.service<QNTerrainState>().water_era = era;
        tree.service<QNTerrainState>().lattice_cache.clear();
        game->state["era"] = era;
    }
    double surface(const glm::vec3& p) { return QNTerrain::surface_height(tree.service<QNTerrainState>(), p.x, p.z); }
};

TEST(V57PopulationRules, TheTownAreasOfEveryEra) {
    struct Case {
        int era;
        glm::vec3 at;
        bool urban;
    };
    // Most rows come in pairs just inside and just outside a border: 41 and 43 m in era 0, 71 and
    // 73 m in era 1, 103 and 105 m in era 2. Era 1 adds the castle's surroundings and era 2 the
    // distant city, each of which is open ground in the other eras tested there. The last row is
    // 50 m up and still in town, so height does not count: 30 m out on the ground, though 58 m
    // away in space.
    const std::vector<Case> cases = {
        {0, {41.0f, 0.0f, 0.0f}, true},       {0, {0.0f, 0.0f, -43.0f}, false},
        {1, {0.0f, 0.0f, 71.0f}, true},       {1, {-73.0f, 0.0f, 0.0f}, false},
        {1, {-144.0f, 0.0f, -145.0f}, true},  {1, {-144.0f, 0.0f, -143.0f}, false},
        {3, {-144.0f, 0.0f, -178.0f}, false}, {2, {103.0f, 0.0f, 0.0f}, true},
        {2, {0.0f, 0.0f, 105.0f}, false},     {2, {-303.0f, 0.0f, -295.0f}, true},
        {2, {-305.0f, 0.0f, -200.0f}, false}, {2, {-125.0f, 0.0f, -140.0f}, true},
        {2, {-123.0f, 0.0f, -140.0f}, false}, {2, {-200.0f, 0.0f, -123.0f}, false},
        {0, {-200.0f, 0.0f, -200.0f}, false}, {3, {0.0f, 0.0f, 41.0f}, true},
        {3, {43.0f, 0.0f, 0.0f}, false},      {4, {84.0f, 0.0f, 0.0f}, true},
        {4, {0.0f, 0.0f, 86.0f}, false},      {5, {41.0f, 0.0f, 0.0f}, true},
        {5, {43.0f, 0.0f, 0.0f}, false},      {7, {41.0f, 0.0f, 0.0f}, true},
        {7, {43.0f, 0.0f, 0.0f}, false},      {0, {30.0f, 50.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV57Population::urban(c.era, c.at), c.urban)
            << "era " << c.era << " at " << c.at.x << ", " << c.at.z;
    }
}

TEST(V57PopulationRules, WhichCreaturesTheAmbientPopulationTakes) {
    struct Case {
        const char* id;
        int event;
        bool managed;
        bool ambient;
    };
    // Event -1 means no event; 0 is already a real one and rules a creature out. Some ids match by
    // their beginning, such as j_wolf1, while others must match whole: f_guard is ambient but
    // f_guard2 is not. The beginning must be at the start of the id, so wolf_j_wolf fails. Every
    // managed row is ambient too, and the f_ rows show that the reverse does not hold.
    const std::vector<Case> cases = {
        {"outer_wolf_3", -1, true, true},
        {"hazard_snake", -1, true, true},
        {"v4_patrol_2", -1, true, true},
        {"release102_guard_1", -1, true, true},
        {"j_wolf1", -1, true, true},
        {"j_deer2", -1, true, true},
        {"j_boar", -1, true, true},
        {"j_raider", -1, true, true},
        {"j_archer", -1, true, true},
        {"v_raider_4", -1, true, true},
        {"v_archer", -1, true, true},
        {"v_wolf2", -1, true, true},
        {"v_deer1", -1, true, true},
        {"j_herb", -1, true, true},
        {"j_roamer", -1, true, true},
        {"j_herb2", -1, false, false},
        {"j_roamer_b", -1, false, false},
        {"f_soldier_2", -1, false, true},
        {"f_drone7", -1, false, true},
        {"f_guard", -1, false, true},
        {"f_guard2", -1, false, false},
        {"j_boss", -1, false, false},
        {"v_dragon", -1, false, false},
        {"f_robot", -1, false, false},
        {"tutorial_raptor", -1, false, false},
        {"v81_0_3_3_6", -1, false, false},
        {"j_wolf1", 0, false, false},
        {"f_guard", 2, false, false},
        {"f_soldier_1", 0, false, false},
        {"wolf_j_wolf", -1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV56Population::managed(c.id, c.event), c.managed) << c.id << " event " << c.event;
        EXPECT_EQ(QNV57Population::ambient(c.id, c.event), c.ambient) << c.id << " event " << c.event;
    }
}

TEST_F(V57PopulationTest, AnAmbientCreatureAuthoredInTownMovesToTheSameFreeRingPointEveryTime) {
    for (const auto& [id, era, at] : {std::tuple{"j_roamer", 0, glm::vec3(8.0f, 0.0f, 9.0f)},
                                      std::tuple{"j_herb", 0, glm::vec3(-13.0f, 0.0f, -25.0f)},
                                      std::tuple{"j_archer", 0, glm::vec3(16.0f, 0.0f, 17.0f)},
                                      std::tuple{"f_guard", 2, glm::vec3(23.0f, 0.0f, 19.0f)},
                                      std::tuple{"v_wolf1", 1, glm::vec3(-140.0f, 0.0f, -170.0f)}}) {
        // Must come before relocate, which judges the authored point by the current era's town.
        use_era(era);
        const glm::vec3 moved = QNV57Population::relocate(*world, id, at);
        const float radius = glm::length(glm::vec2(moved.x, moved.z));
        EXPECT_GE(radius, 142.0f) << id;
        EXPECT_LT(radius, 207.0f) << id;
        // The radius alone does not ensure this: (-125, -140) is city ground in era 2 and 188 m
        // from the origin, well within the ring.
        EXPECT_FALSE(QNV57Population::urban(era, moved)) << id;
        // Navigation cells are one metre apart, so the point is rounded to its nearest cell.
        EXPECT_FALSE(
            world->nav.is_point_solid(static_cast<int>(std::lround(moved.x)), static_cast<int>(std::lround(moved.z))))
            << id;
        // The height is taken from the terrain at the new point, plus 0.08 m, and not carried over
        // from the authored one.
        EXPECT_NEAR(moved.y, surface(moved) + 0.08, 1e-4) << id;
        EXPECT_EQ(QNV57Population::relocate(*world, id, at), moved) << id << ": the same point at every load";
        // One of the tries: a golden angle on from the id's own start, a whole-metre radius from its hash.
        const int64_t h = engine::djb2(id);
        bool tried = false;
        for (int i = 0; i < 32 && !tried; ++i) {
            // The hash's last four digits give the starting angle as a part of a full turn: 2500
            // starts a quarter of the way round. Each further try adds about 137.5 degrees.
            const double angle = static_cast<double>(h % 10000) / 10000.0 * 2.0 * M_PI + 2.399963 * i;
            // Radii run from 142 to 206. As 37 and 65 share no factor, the 32 tries all have
            // different radii: a hash with remainder 10 gives 152, then 189, then 161.
            const double r = 142.0 + static_cast<double>((h + 37 * i) % 65);
            // The tolerance covers the loss from double to the float coordinates of the result.
            tried = std::abs(moved.x - r * std::cos(angle)) < 1e-3 && std::abs(moved.z - r * std::sin(angle)) < 1e-3;
        }
        EXPECT_TRUE(tried) << id;
    }
    // The ring point depends on the id alone.
    use_era(0);
    // Both ids start from the same point in the same era, so only the id can set the results
    // apart.
    EXPECT_NE(QNV57Population::relocate(*world, "j_deer1", {1.0f, 0.0f, 1.0f}),
              QNV57Population::relocate(*world, "j_deer2", {1.0f, 0.0f, 1.0f}));
}

TEST_F(V57PopulationTest, MissionEventAndBossCreaturesAndOtherMapsKeepTheirPoints) {
    const glm::vec3 village{8.0f, 0.0f, 9.0f};
    struct Case {
        const char* id;
        int event;
        const char* map;
        glm::vec3 at;
    };
    // Each row fails one condition for moving: the kind of creature, the event, the map, or
    // standing in town. The wolf is ambient and on the right map, but 59.6 m out, beyond the era 0
    // town.
    const std::vector<Case> cases = {
        {"j_boss", -1, "world", village},   {"tutorial_raptor", -1, "world", village},
        {"j_roamer", 0, "world", village},  {"j_roamer", -1, "battle", village},
        {"j_roamer", -1, "nexus", village}, {"j_wolf1", -1, "world", {-49.0f, 0.0f, 34.0f}},
    };
    for (const Case& c : cases) {
        world->map_key = c.map;
        // Equality is exact, height included: a creature that stays is not even set onto the
        // terrain.
        EXPECT_EQ(QNV57Population::relocate(*world, c.id, c.at, c.event), c.at) << c.id << " on " << c.map;
    }
}

TEST_F(V57PopulationTest, WithNoFreeRingPointTheAuthoredPointStays) {
    const glm::vec3 village{8.0f, 0.0f, 9.0f};
    // Shows that this creature does move while cells are free; otherwise the check after the fill
    // would prove nothing.
    ASSERT_NE(QNV57Population::relocate(*world, "j_roamer", village), village);
    world->nav.fill_solid_region({QNWorld::NAV_MIN_X, QNWorld::NAV_MIN_Z}, {QNWorld::NAV_MAX_X, QNWorld::NAV_MAX_Z});
    EXPECT_EQ(QNV57Population::relocate(*world, "j_roamer", village), village) << "every cell solid";
}

TEST_F(V57PopulationTest, TheCapIsTheProfilesCreaturesAndSmallerInTown) {
    // One pair for each tier from 0 to 3, the cap in town first and the cap outside second.
    const std::vector<std::pair<int, int>> in_town_and_out = {{1, 3}, {2, 5}, {3, 8}, {4, 12}};
    for (int tier = 0; tier < 4; ++tier) {
        QNV151Performance::set_current(tree, tier);
        world->player->set_global_position({10.0f, 1.0f, 10.0f});
        EXPECT_EQ(QNV57Population::ambient_cap(*world), in_town_and_out[static_cast<size_t>(tier)].first) << tier;
        // 144 m from the origin, clear of the era 0 town.
        world->player->set_global_position({120.0f, 1.0f, -80.0f});
        EXPECT_EQ(QNV57Population::ambient_cap(*world), in_town_and_out[static_cast<size_t>(tier)].second) << tier;
    }
    // The town is the current era's: 60 m out is town in the present era only.
    QNV151Performance::set_current(tree, 0);
    world->player->set_global_position({60.0f, 1.0f, 0.0f});
    EXPECT_EQ(QNV57Population::ambient_cap(*world), 3);
    use_era(4);
    // The player has not moved: 60 m is beyond the town of era 0 but within that of era 4, which
    // reaches past 84 m.
    EXPECT_EQ(QNV57Population::ambient_cap(*world), 1);
    world->player.reset();
    // The era is still 4, so only the missing player brings the larger cap back.
    EXPECT_EQ(QNV57Population::ambient_cap(*world), 3) << "no player, no town";
}

TEST_F(V57PopulationTest, TheStyleMarksDressABuiltFigureAndLeaveARowWithoutOne) {
    LocalNpcRecord& bare = QNDetail::local_npc(*world, "Sătean", {5.0f, 0.0f, 5.0f}, "Bună.", false);
    // A lazy record has its node but no built figure yet, which is the case npc_style must leave
    // alone even with marks set.
    ASSERT_TRUE(bare.v56_lazy);
    bare.v57_civilian = true;
    bare.v57_industrial_hat = true;
    bare.v57_ancient_region = "rome";
    const size_t children = bare.node->get_child_count();
    QNV57Population::npc_style(bare);
    EXPECT_EQ(bare.node->get_child_count(), children);
    // The region mark alone records no costume; a figure has to be there to wear it.
    EXPECT_TRUE(QNAncient::costumes.empty());

    LocalNpcRecord plain = bare;
    plain.model = QNAvatar::create(plain.node.get(), true, false);
    // The copy brought the marks of the bare record along, so they are cleared to get a figure
    // without any.
    plain.v57_civilian = false;
    plain.v57_industrial_hat = false;
    plain.v57_ancient_region.clear();
    // Outfit and weapon give the figure a shield and a filled hand, so the checks can tell gear
    // left alone from gear taken away.
    QNAvatar::outfit(plain.model, "explorer", true);
    QNAvatar::weapon(plain.model, "sword");
    QNV57Population::npc_style(plain);
    EXPECT_TRUE(plain.model.shield->is_visible());
    EXPECT_GT(plain.model.socket->get_child_count(), 0u);
    EXPECT_EQ(plain.model.head->find_child("V57Hat", false), nullptr);

    // Copied from bare and not from plain, so the civilian, hat and region marks are still set.
    LocalNpcRecord dressed = bare;
    dressed.model = QNAvatar::create(dressed.node.get(), true, false);
    QNAvatar::outfit(dressed.model, "explorer", true);
    QNAvatar::weapon(dressed.model, "sword");
    dressed.v57_ancient_guard = true;
    QNV57Population::npc_style(dressed);
    // The casts give the braced list a single element type, which the loop needs. A part may be
    // null when the figure was built without it.
    for (engine::Node3D* part : {static_cast<engine::Node3D*>(dressed.model.helmet.get()), dressed.model.pack.get(),
                                 dressed.model.shield.get(), static_cast<engine::Node3D*>(dressed.model.tech.get())}) {
        if (part != nullptr) {
            EXPECT_FALSE(part->is_visible()) << part->name;
        }
    }
    EXPECT_EQ(dressed.model.socket->get_child_count(), 0u) << "an empty hand";
    auto* hat = dynamic_cast<engine::Node3D*>(dressed.model.head->find_child("V57Hat", false));
    ASSERT_NE(hat, nullptr);
    EXPECT_NEAR(hat->position().y, 0.21f, 1e-6);
    EXPECT_NEAR(hat->scale().x, 0.44f, 1e-6);
    EXPECT_NEAR(hat->scale().y, 0.08f, 1e-6);
    // The entry joins region and role with a colon. Being the only one, it also shows that the
    // unmarked figure added nothing.
    EXPECT_EQ(QNAncient::costumes, std::vector<std::string>{"rome:guard"});
}

} // namespace
