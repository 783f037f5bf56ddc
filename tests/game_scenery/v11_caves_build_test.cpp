// The deep caves' interiors as the scenery builds them: the frame at the site, walls closing every open side
// but the two mouths (on the navigation grid and the obstacle list), the mouth stairs, the crystal lights, the
// guard and scout spawns, the reward entry, the loot chests placed once, and the ore and crystal nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/scene3d/light_3d.h"
#include "game/core/game.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
namespace C = QNV11Caves;

class V11CavesBuild : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        game->started = true;
    }

    // A fresh zone and lists for the era, as the era load leaves them for the scenery.
    void fresh(int era) {
        if (engine::Node3D* old = world->zone.get()) {
            old->queue_free();
        }
        world->zone = world->add_new<engine::Node3D>("Zone");
        world->interactables.clear();
        world->obstacles.clear();
        world->spawn_registry = Variant::object();
        world->reset_nav(true);
        game->state["era"] = era;
        game->state["loot"] = Variant::array();
        tree.service<QNTerrainState>().water_era = era;
    }

    std::vector<Variant> entries(const std::string& type) const {
        std::vector<Variant> out;
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == type) {
                out.push_back(e.data);
            }
        }
        return out;
    }
    const NodeEntry* entry_of(const std::string& id) const {
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "id") == id) {
                return &e;
            }
        }
        return nullptr;
    }
    std::vector<std::string> loot_ids() const {
        std::vector<std::string> ids;
        for (const Variant& row : engine::field(game->state, "loot")) {
            ids.push_back(engine::text_field(row, "id"));
        }
        return ids;
    }
    // Whether an obstacle's footprint covers the ground point.
    bool blocked(float x, float z) const {
        return std::any_of(world->obstacles.begin(), world->obstacles.end(), [&](const ObstacleRecord& o) {
            return std::abs(x - o.pos.x) < o.size.x / 2.0f && std::abs(z - o.pos.z) < o.size.z / 2.0f;
        });
    }
};

struct CaveCase {
    int index;
    int era;
    const char* guard_kind;
    const char* side_chest;
    const char* scout_kind; // none for the mountain cave
};

void PrintTo(const CaveCase& c, std::ostream* out) {
    *out << "cave " << c.index << " in era " << c.era;
}

class CaveInterior : public V11CavesBuild, public ::testing::WithParamInterface<CaveCase> {};

TEST_P(CaveInterior, EverythingStandsWhereTheCaveFrameSaysAndOnce) {
    const CaveCase& c = GetParam();
    fresh(c.era);
    C::build(*world, c.index, c.era);
    const glm::vec3 site{static_cast<float>(C::SITES[c.index].x), static_cast<float>(C::BASE[c.index]),
                         static_cast<float>(C::SITES[c.index].y)};
    const float cell = static_cast<float>(C::CELL[c.index]);
    const float end = static_cast<float>(C::END_ROW[c.index]) * cell;

    // The corridor's sides are walled on the grid and as obstacles; its two mouths are open.
    for (const float z : {end, -end, 0.5f * end}) {
        for (const float side : {-1.0f, 1.0f}) {
            const float x = site.x + side * cell / 2.0f;
            EXPECT_TRUE(blocked(x, site.z + z)) << "side wall at z " << z;
            EXPECT_TRUE(world->nav.is_point_solid(static_cast<int>(std::round(x)), static_cast<int>(site.z + z)));
        }
    }
    for (const float s : {-1.0f, 1.0f}) {
        EXPECT_FALSE(blocked(site.x, site.z + s * (end + cell / 2.0f))) << "the mouth at " << s;
        EXPECT_FALSE(blocked(site.x, site.z + s * (end - cell / 2.0f))) << "inside the mouth at " << s;
    }

    // The guard, at its spawn in the cave frame, of the era's kind.
    const Variant& guard = engine::field(world->spawn_registry, C::guard_id(c.index, c.era));
    EXPECT_EQ(engine::text_field(guard, "kind"), c.guard_kind);
    const glm::vec3 guard_at = engine::to_vec3(engine::field(guard, "pos"));
    EXPECT_NEAR(guard_at.z, site.z + (c.index == 0 ? -14.0f : -20.0f), 1e-3f);
    const Variant& scout = engine::field(world->spawn_registry, "v11_deep_scout_" + std::to_string(c.era));
    EXPECT_EQ(engine::text_field(scout, "kind"), c.scout_kind);

    // The reward chest in the niche, naming its guard.
    const NodeEntry* reward = entry_of(C::reward_id(c.index, c.era));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(engine::text_field(reward->data, "type"), "v11_cave_reward");
    EXPECT_EQ(engine::text_field(reward->data, "guard"), C::guard_id(c.index, c.era));
    const glm::vec3 niche = c.index == 0 ? glm::vec3{3.5f, 0.16f, -17.5f} : glm::vec3{4.0f, 0.16f, -24.0f};
    const glm::vec3 chest_at = reward->node->global_position();
    EXPECT_NEAR(glm::length(chest_at - (site + niche)), 0.0f, 1e-3f);
    EXPECT_EQ(entries("v11_cave_reward").size(), 1u);

    // The side chest (and the gallery chest in the gallery cave) join the save's loot once.
    std::vector<std::string> expected{c.side_chest};
    if (c.index == 1) {
        expected.push_back("v11_gallery_" + std::to_string(c.era));
    }
    EXPECT_EQ(loot_ids(), expected);
    for (const Variant& row : engine::field(game->state, "loot")) {
        const bool gallery = engine::text_field(row, "id").starts_with("v11_gallery_");
        EXPECT_EQ(engine::text_field(row, "rarity"), gallery ? "Epic" : "Rare");
        EXPECT_EQ(engine::text_field(row, "name"), gallery ? "Galeria suspendată" : "Camera cristalelor");
    }

    // The two resource nodes with their charges.
    const std::string suffix = std::to_string(c.index) + "_" + std::to_string(c.era);
    const NodeEntry* ore = entry_of("v11_ore_" + suffix);
    const NodeEntry* crystal = entry_of("v11_crystal_" + suffix);
    ASSERT_NE(ore, nullptr);
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(engine::text_field(ore->data, "item"), "metal");
    EXPECT_EQ(engine::int_field(ore->data, "capacity"), 5);
    EXPECT_EQ(engine::text_field(crystal->data, "item"), "crystal");
    EXPECT_EQ(engine::int_field(crystal->data, "capacity"), 4);

    // Two cold lights, one over each crystal cluster.
    int lights = 0;
    std::vector<engine::Node*> open{world->zone.get()};
    while (!open.empty()) {
        engine::Node* n = open.back();
        open.pop_back();
        if (const auto* light = dynamic_cast<const engine::OmniLight3D*>(n)) {
            ++lights;
            EXPECT_FLOAT_EQ(light->omni_range, 10.0f);
            EXPECT_FLOAT_EQ(light->light_energy, 0.6f);
            EXPECT_FALSE(light->shadow_enabled);
        }
        for (const auto& child : n->get_children()) {
            open.push_back(child.get());
        }
    }
    EXPECT_EQ(lights, 2);

    // A second build of the same era adds no second loot chest.
    C::build(*world, c.index, c.era);
    EXPECT_EQ(loot_ids(), expected);
}

INSTANTIATE_TEST_SUITE_P(Caves, CaveInterior,
                         ::testing::Values(CaveCase{0, 0, "alpha_raptor", "v102_fork_loot", ""},
                                           CaveCase{0, 1, "guardian", "v11_cave_side_0_1", ""},
                                           CaveCase{1, 0, "alpha_raptor", "v11_cave_side_1_0", "fast_raptor"},
                                           CaveCase{1, 2, "heavy_sentinel", "v11_cave_side_1_2", "wolf"}),
                         [](const auto& info) {
                             return "cave" + std::to_string(info.param.index) + "_era" + std::to_string(info.param.era);
                         });

TEST_F(V11CavesBuild, AGuardThatIsNotSpawnedStillLeavesTheChestNamingIt) {
    fresh(1);
    game->state["dead"] = Variant::array({C::guard_id(0, 1)});
    C::build(*world, 0, 1);
    EXPECT_TRUE(world->enemies.empty()) << "a defeated guard is not spawned again";
    const NodeEntry* reward = entry_of(C::reward_id(0, 1));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(engine::text_field(reward->data, "guard"), C::guard_id(0, 1));
    EXPECT_NE(reward->node.get(), nullptr);
}

TEST_F(V11CavesBuild, NoCaveOutsideItsIndicesAndEras) {
    for (const auto& [index, era] : std::vector<std::pair<int, int>>{{2, 0}, {-1, 1}, {0, 3}, {1, 5}}) {
        fresh(era);
        C::build(*world, index, era);
        EXPECT_TRUE(world->zone->get_children().empty()) << index << " " << era;
        EXPECT_TRUE(world->interactables.empty()) << index << " " << era;
    }
}

} // namespace
