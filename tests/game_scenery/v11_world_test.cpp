// The frontier's smaller marks: the expedition port in era 0 only, the building pads' labels, and the five
// clusters with their exactly colliding rocks, their chests (cluster 4 the only Epic one) and resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/scenery/v11_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
using kit_nodes::all_under;

// One world serves several loads within a test. The save's loot list is not emptied between them,
// which works because the chest ids carry the era.
class FrontierClusters : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        world->reset_nav(true);
    }
    // The era is set in both the save and the terrain state before the build, and the lattice
    // cache is emptied so that no entry from the previous era is carried over.
    void load(int era) {
        game->state["era"] = era;
        tree.service<QNTerrainState>().water_era = era;
        tree.service<QNTerrainState>().lattice_cache.clear();
        if (engine::Node3D* old = world->zone.get()) {
            // The old zone is detached at once, so that the new node is the only zone under the
            // world when the build runs.
            world->remove_child(old);
        }
        world->zone = world->add_new<engine::Node3D>("Zone");
        world->interactables.clear();
        QNV11World::build(*world, era);
    }
    // An empty string means that no loot row has this id, which is how the test tells that a
    // skipped cluster left no chest behind.
    std::string rarity(const std::string& id) const {
        for (const Variant& row : engine::field(game->state, "loot")) {
            if (engine::text_field(row, "id") == id) {
                return engine::text_field(row, "rarity");
            }
        }
        return "";
    }
    int labels(const std::string& text) const {
        const auto all = all_under<engine::Label3D>(world->zone.get());
        return static_cast<int>(std::ranges::count_if(all, [&](const engine::Label3D* l) { return l->text == text; }));
    }
};

TEST_F(FrontierClusters, OnlyClusterFourCarriesAnEpicChest) {
    for (const int era : {0, 1, 2}) {
        load(era);
        int built = 0;
        for (int i = 0; i < 5; ++i) {
            const std::string id = "v11_frontier_" + std::to_string(era) + "_" + std::to_string(i);
            auto* root = world->zone->find_child("FrontierCluster_" + std::to_string(i), false);
            if (root == nullptr) {
                // A cluster may be left out, but then as a whole: no root, no chest and, by the
                // label count further down, no label.
                EXPECT_EQ(rarity(id), "") << "a skipped cluster keeps its chest out too";
                continue;
            }
            ++built;
            EXPECT_EQ(rarity(id), i == 4 ? "Epic" : "Rare") << id;
            const auto shapes = all_under<engine::CollisionShape3D>(root);
            ASSERT_EQ(shapes.size(), 5u) << id;
            for (const engine::CollisionShape3D* s : shapes) {
                // The concave shape follows the rock's own triangles; a box or a hull here would
                // collide where no rock is seen.
                EXPECT_NE(dynamic_cast<const engine::ConcavePolygonShape3D*>(s->get_shape().get()), nullptr) << id;
            }
            for (int j = 0; j < 3; ++j) {
                const std::string res =
                    "v11_frontier_res_" + std::to_string(era) + "_" + std::to_string(i) + "_" + std::to_string(j);
                EXPECT_TRUE(std::ranges::any_of(world->interactables, [&](const NodeEntry& e) {
                    return engine::text_field(e.data, "id") == res;
                })) << res;
            }
        }
        // At most one of the five may be skipped in an era, so a build that drops them all cannot
        // pass through the branch above.
        EXPECT_GE(built, 4) << era;
        EXPECT_EQ(labels(QNV11World::cluster_label(era)), built) << era;
        EXPECT_EQ(labels(QNV11World::PAD_LABEL), 3) << era;
        // The comparison works both ways: the port must be there in era 0 and must be missing in
        // eras 1 and 2.
        EXPECT_EQ(world->zone->find_child("ReleaseHarbor_0", false) != nullptr, era == 0) << era;
    }
}

// The load has just made an empty zone, so any child found in it would have come from the build.
TEST_F(FrontierClusters, ErasWithoutAFrontierGetNothing) {
    load(3);
    EXPECT_TRUE(world->zone->get_children().empty());
}

} // namespace
