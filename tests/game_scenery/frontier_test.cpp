// The frontier's outposts, forest ring and shelter trail: the trail's markers as flat solo marks with the
// shelter's label or as collidable steps online, each outpost's home, bed, chest, scout and sentry with the ids
// the save keys them by, and the forest laid the same on every load and kept off the outposts and the trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/quests/adventure.h"
#include "game/scenery/detail.h"
#include "game/scenery/frontier.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/game_scenery/era_zone.h"
#include "tests/support/game_tree.h"

namespace {

// The adventure scouts placed so far, in order: their talk text and whether the figure is a woman.
std::vector<std::pair<std::string, bool>> scouts(QNWorld& world) {
    // Keeps the order of world.locals, which lets the caller match entry i with the i-th scout
    // placed. Locals with no talk entry, or with another role's, are passed over.
    std::vector<std::pair<std::string, bool>> out;
    for (const LocalNpcRecord& row : world.locals) {
        const NodeEntry* entry = QNDetail::talk_entry(world, row);
        if (entry != nullptr && engine::text_field(entry->data, "type") == "adventure" &&
            engine::text_field(entry->data, "id") == "role_scout") {
            out.emplace_back(engine::text_field(entry->data, "text"), row.female);
        }
    }
    return out;
}

} // namespace

namespace {

using engine::Variant;
using kit_nodes::all_under;

// The helpers search the zone as it stands when called, so they belong after a build, and their
// pointers last only until the next fresh_zone.
class FrontierOutposts : public testing_env::EraZoneTest {
protected:
    // Both fields must match on the same entry; a bed with the right id under another type does
    // not count.
    bool has(const std::string& type, const std::string& key, const std::string& value) const {
        return std::ranges::any_of(world->interactables, [&](const NodeEntry& e) {
            return engine::text_field(e.data, "type") == type && engine::text_field(e.data, key) == value;
        });
    }
    engine::Node3D* trail() const {
        return dynamic_cast<engine::Node3D*>(world->zone->find_child("ShelterTrail", false));
    }
    bool labelled(const std::string& text) const {
        return std::ranges::any_of(all_under<engine::Label3D>(trail()),
                                   [&](const engine::Label3D* l) { return l->text == text; });
    }
    // Each pine's place is its batch's position plus the instance's origin. No rotation, scale or
    // parent transform is applied, so the sum is a world position only while the batches and the
    // forest node have none.
    std::vector<glm::vec3> forest() const {
        std::vector<glm::vec3> out;
        for (const auto* b : all_under<engine::MultiMeshInstance3D>(
                 dynamic_cast<engine::Node3D*>(world->zone->find_child("FrontierForest", false)))) {
            // Pines are also drawn by a distant batch, so only the near one is read, to count each
            // tree once.
            if (b->name != "PinesNear") {
                continue;
            }
            for (int i = 0; i < b->multimesh->instance_count(); ++i) {
                out.push_back(b->position() + b->multimesh->instance_transform(i).origin);
            }
        }
        return out;
    }
};

// steps is the expected outcome, not an input: collidable steps when true, flat marks when false.
struct TrailCase {
    const char* name;
    int era;
    bool online;
    bool steps;
};

class TrailMarkers : public FrontierOutposts, public ::testing::WithParamInterface<TrailCase> {};

TEST_P(TrailMarkers, FollowTheLaneTheTerrainShapes) {
    const TrailCase& c = GetParam();
    // Going online comes before the build, which has to find the terrain service already in that
    // state.
    if (c.online) {
        ASSERT_NO_FATAL_FAILURE(go_online());
        ASSERT_TRUE(tree.service<QNTerrainState>().online());
    }
    use_era(c.era);
    fresh_zone();
    QNFrontier::build(*world, c.era);
    engine::Node3D* root = trail();
    ASSERT_NE(root, nullptr);
    const auto bodies = all_under<engine::StaticBody3D>(root);
    EXPECT_EQ(bodies.size(), c.steps ? 20u : 0u);
    int markers = 0;
    for (const engine::MeshInstance3D* m : all_under<engine::MeshInstance3D>(root)) {
        // Markers are told from the trail's other meshes by their width of 3.1 alone; a change to
        // that width must be made here too.
        if (std::abs(m->scale().x - 3.1f) > 1e-4f) {
            continue;
        }
        ++markers;
        EXPECT_NEAR(m->scale().y, c.steps ? 0.15f : 0.04f, 1e-5f) << c.name;
        // Scale is taken as size, with the mesh centred on its position. A flat mark 0.04 thick
        // with its top at 0.042 has its underside 0.002 above the ground; a step 0.15 thick with
        // its top at 0.15 rests right on it.
        const float top = m->global_position().y + m->scale().y / 2.0f;
        const float ground = static_cast<float>(
            QNTerrain::surface_height(tree.service<QNTerrainState>(), m->global_position().x, m->global_position().z));
        EXPECT_NEAR(top - ground, c.steps ? 0.15f : 0.042f, 1e-4f) << c.name;
    }
    // Also guards the loop above, whose checks would pass unnoticed if the width filter matched
    // nothing.
    EXPECT_EQ(markers, 20);
    EXPECT_TRUE(labelled(QNFrontier::TRAIL_LABEL));
    EXPECT_EQ(labelled(QNFrontier::SHELTER_LABEL), !c.steps) << "the shelter's label only on the graded lane";
}

// The first two cases differ only in being online, which shows that this alone turns era 0's flat
// marks into steps.
INSTANTIATE_TEST_SUITE_P(Lanes, TrailMarkers,
                         ::testing::Values(TrailCase{"solo_prehistoric", 0, false, false},
                                           TrailCase{"online_prehistoric", 0, true, true},
                                           TrailCase{"solo_medieval", 1, false, true},
                                           TrailCase{"solo_future", 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ids are built from era and outpost index, so outpost 2 of era 1 has the bed v6_home_1_2_bed.
// Saves depend on these strings, so renaming one cuts it off from its saved state.
TEST_F(FrontierOutposts, EachOutpostHasItsHomeBedChestScoutAndSentry) {
    for (const int era : {0, 1}) {
        use_era(era);
        fresh_zone();
        QNFrontier::build(*world, era);
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(era) + "_" + std::to_string(i);
            EXPECT_TRUE(has("rest", "id", "v6_home_" + n + "_bed")) << n;
            EXPECT_TRUE(has("chest", "id", "v6_home_" + n + "_chest")) << n;
            EXPECT_TRUE(std::ranges::any_of(world->home_points, [&](const NodeEntry& e) {
                return engine::text_field(e.data, "uid") == "v5_frontier_" + n;
            })) << n;
            EXPECT_EQ(engine::text_field(engine::field(world->spawn_registry, "v5_scout_" + n), "kind"),
                      era == 0 ? "raptor" : "scout")
                << n;
        }
        // Counted over the whole zone: one for each of the four outposts in era 1, none in era 0.
        const auto upstairs = std::ranges::count_if(world->interactables, [](const NodeEntry& e) {
            return engine::text_field(e.data, "text") == QNFrontier::UPSTAIRS_TEXT;
        });
        EXPECT_EQ(upstairs, era == 1 ? 4 : 0) << "the villa's second bed";
        const auto placed = scouts(*world);
        // Fatal, because the loop below indexes four entries.
        ASSERT_EQ(placed.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(placed[i].first, std::string("Vorbește: ") + QNFrontier::SCOUT_TITLE);
            // Even outposts, 0 and 2, have a woman as scout; 1 and 3 have a man.
            EXPECT_EQ(placed[i].second, i % 2 == 0);
        }
    }
}

TEST_F(FrontierOutposts, TheForestIsTheSameOnEveryLoadAndKeepsOffOutpostsAndTheTrail) {
    use_era(0);
    fresh_zone();
    QNFrontier::build(*world, 0);
    const std::vector<glm::vec3> first = forest();
    // An empty forest would pass every distance check and equal another empty one.
    ASSERT_FALSE(first.empty());
    for (const glm::vec3& p : first) {
        // The crowns stand 0.85 h above the foot, straight over it.
        for (const glm::vec2& site : QNFrontier::SITES) {
            EXPECT_GE(QNTerrain::flat_distance(p.x, p.z, site.x, site.y), 14.0) << p.x << ", " << p.z;
        }
        // The trail's clear strip runs from x = 197 to 219 and from z = -186 to -93.
        EXPECT_FALSE(std::abs(p.x - 208.0f) < 11.0f && p.z > -186.0f && p.z < -93.0f) << p.x << ", " << p.z;
        // The ring is square: the larger of the two coordinates must reach 144. A pine at (150,
        // 20) is allowed, one at (100, -140) is not.
        EXPECT_FALSE(std::max(std::abs(p.x), std::abs(p.z)) < 170.0f - 26.0f) << p.x << ", " << p.z;
    }
    // The second build starts from an empty zone, so forest() cannot pick up the first load's
    // trees. The comparison is exact, in order as well as position.
    fresh_zone();
    QNFrontier::build(*world, 0);
    EXPECT_EQ(forest(), first);
}

TEST_F(FrontierOutposts, ErasWithoutAFrontierGetNothing) {
    use_era(4);
    fresh_zone();
    QNFrontier::build(*world, 4);
    // Not even empty trail or forest parents may be left in the zone.
    EXPECT_TRUE(world->zone->get_children().empty());
}

} // namespace
