// The frontier's ground rules and landmarks: the flattening under the landmarks, the reserved routes, the
// bridge deck's heights over the ground and the river, the caches' rarities, the landmarks' entries, the pine
// ring laid the same on every load with one trunk, crown and rock batch per cell, the two cached pine meshes and
// their distance ranges, and the player's own body crossing both river bridges end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/quests/adventure.h"
#include "game/scenery/detail.h"
#include "game/scenery/release_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/game_scenery/era_zone.h"
#include "tests/support/body_walk.h"
#include "tests/support/game_tree.h"

namespace {

// The adventure scouts placed so far, in order: their talk text and whether the figure is a woman.
std::vector<std::pair<std::string, bool>> scouts(QNWorld& world) {
    // Rows without a talk entry are skipped, and the rest keep the order of world.locals. The
    // landmark test leans on that order, because it reads the parity of a scout's place in this
    // list.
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

// ---------------------------------------------------------------------------------------------------------
// The rules

TEST(FrontierRules, LandmarksAreLevelPadsBlendingBackToTheTerrain) {
    // One site stands for the sampled profile. The offsets run along x alone, so dx is also the
    // distance from the centre.
    const glm::vec2 site = QNReleaseWorld::SITES[3];
    struct Case {
        const char* name;
        double dx;
        double height;
    };
    // The old ground lies above the pad's 6 m, so these rows test cutting down. Level ground holds
    // to at least 13 m and the old height is back by 24 m; the midpoint, 18.5 m, gives (6 + 15) /
    // 2 = 10.5.
    const double old = 15.0;
    const std::vector<Case> cases = {
        {"at the centre", 0.0, 6.0},
        {"13 m out", 13.0, 6.0},
        {"halfway through the blend", 18.5, (6.0 + old) / 2.0},
        {"24 m out the old height", 24.0, old},
        {"beyond", 40.0, old},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(QNReleaseWorld::landmark_height(site.x + c.dx, site.y, old), c.height, 1e-9) << c.name;
    }
    // Here the old ground is at -4, below the pad, so the flattening must also raise terrain, and
    // must do so at the centre of each site.
    for (const glm::vec2& s : QNReleaseWorld::SITES) {
        EXPECT_NEAR(QNReleaseWorld::landmark_height(s.x, s.y, -4.0), 6.0, 1e-9) << s.x << ", " << s.y;
    }
}

TEST(FrontierRules, ReservedRoutesKeepPlacementOffPadsHarbourBridgesAndLandmarks) {
    const glm::vec2 pad = QNTerrain::BUILD_PADS[0];
    // The river bends with z, so a bridge case has to be measured from the river's centre on that
    // bridge's own line, not from a fixed x.
    const auto bridge_x = [](double z) { return static_cast<float>(QNTerrain::river_x(z)); };
    struct Case {
        const char* name;
        glm::vec3 p;
        int era;
        bool reserved;
    };
    // Most rows come in pairs that straddle a limit, so a moved radius or a changed comparison
    // fails one of them. The 7 m row sits exactly on its limit and is free, which makes that bound
    // exclusive: 82.9 - 76 = 6.9 is reserved, 83 - 76 = 7 is not.
    const std::vector<Case> cases = {
        {"26 m from a pad", {pad.x + 26.0f, 0.0f, pad.y}, 0, true},
        {"28 m from a pad", {pad.x + 28.0f, 0.0f, pad.y}, 0, false},
        {"the era-0 harbour", {162.0f, 0.0f, 250.0f}, 0, true},
        {"... not in era 2", {162.0f, 0.0f, 250.0f}, 2, false},
        {"the era-1 harbour in era 1", {-82.0f, 0.0f, 250.0f}, 1, true},
        {"45 m from the river on the line z -82", {bridge_x(-82.0) + 45.0f, 0.0f, -82.0f}, 0, true},
        {"46 m from the river on it", {bridge_x(-82.0) + 46.0f, 0.0f, -82.0f}, 0, false},
        {"45 m west of the river on z 76", {bridge_x(76.0) - 45.0f, 0.0f, 76.0f}, 0, true},
        {"6.9 m off the line", {bridge_x(76.0), 0.0f, 82.9f}, 0, true},
        {"7 m off the line", {bridge_x(76.0), 0.0f, 83.0f}, 0, false},
        {"13.9 m from a landmark", {309.0f - 13.9f, 0.0f, 30.0f}, 0, true},
        {"14.1 m from a landmark", {309.0f - 14.1f, 0.0f, 30.0f}, 0, false},
        {"open ground", {-60.0f, 0.0f, -20.0f}, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNReleaseWorld::reserved_route(c.p, c.era), c.reserved) << c.name;
    }
}

TEST(FrontierRules, TheBridgeDeckClearsTheRiverAndSettlesOntoTheGround) {
    // The offset is signed along the bridge and the surface is the ground or riverbed below. Inner
    // pieces take the larger of 5.20 and the surface + 0.12 near the river, then blend by 34 m out
    // to the surface + 0.12 alone: at 29 m over a surface of 1.0 that is (5.20 + 1.12) / 2 = 3.16.
    // An outermost piece lies 0.08 below the surface, so 2.0 gives 1.92 and its edge makes no
    // step.
    struct Case {
        const char* name;
        double surface, offset;
        bool outermost;
        double height;
    };
    const std::vector<Case> cases = {
        {"over the river 10 m from its centre", -1.0, 10.0, false, 5.20},
        {"at the centre", 0.5, 0.0, false, 5.20},
        {"24 m out still clear", 1.0, -24.0, false, 5.20},
        {"halfway through the settling", 1.0, 29.0, false, (5.20 + 1.12) / 2.0},
        {"34 m out on the ground + 0.12", 1.0, 34.0, false, 1.12},
        {"ground above the deck's floor keeps its height", 7.0, 10.0, false, 7.12},
        {"the outermost ends dip into the ground", 2.0, 32.0, true, 1.92},
        {"... on either side", 2.5, -32.0, true, 2.42},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(QNReleaseWorld::deck_height(c.surface, c.offset, c.outermost), c.height, 1e-9) << c.name;
    }
    // A deeper riverbed must not pull the deck down with it; the floor of 5.20 holds however low
    // the surface is.
    EXPECT_GE(QNReleaseWorld::deck_height(-3.0, 10.0, false), 5.20);
}

TEST(FrontierRules, OneLegendaryThreeEpicAndFourRareCaches) {
    // Listed by landmark index, since the build test asks for the rarity of landmark i: 0, 3 and 6
    // are Epic, 7 is Legendary and the remaining four are Rare.
    const std::vector<std::string> expected = {"Epic", "Rare", "Rare", "Epic", "Rare", "Rare", "Epic", "Legendary"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(QNReleaseWorld::cache_rarity(i), expected[static_cast<size_t>(i)]) << i;
    }
}

TEST(FrontierRules, ThePineMeshesAreBuiltOnceAndTheDistantOneIsLighter) {
    const auto near = QNReleaseWorld::pine_mesh(false);
    const auto far = QNReleaseWorld::pine_mesh(true);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    // The pointers are compared, not the contents, so a second mesh built with equal triangles
    // would fail here.
    EXPECT_EQ(QNReleaseWorld::pine_mesh(false), near);
    EXPECT_EQ(QNReleaseWorld::pine_mesh(true), far);
    // Near: 7 tiers of 6 boughs with 6-sided rings, two triangles a ring edge, and the spire's six.
    EXPECT_EQ(near->surface(0).arrays.corners().size(), static_cast<size_t>((7 * 6 * 6 * 2 + 6) * 3));
    // Far: 4 tiers of 4 boughs with 4-sided rings and the same six spire triangles, which makes
    // 134 triangles against the near mesh's 510.
    EXPECT_EQ(far->surface(0).arrays.corners().size(), static_cast<size_t>((4 * 4 * 4 * 2 + 6) * 3));
    // The mesh fills a box one unit wide from -0.5 up, with only the spire passing the top at
    // 0.57. Instance scales count on these bounds: a mesh that outgrew them would draw crowns
    // larger than their transform says.
    for (const glm::vec3& v : near->surface(0).arrays.corners()) {
        EXPECT_LE(std::abs(v.x), 0.5f);
        EXPECT_LE(std::abs(v.z), 0.5f);
        EXPECT_GE(v.y, -0.5f);
        EXPECT_LE(v.y, 0.57f + 1e-5f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Builds

class FrontierBuild : public testing_env::EraZoneTest {
protected:
    // The pine ring's instance positions, cell by cell.
    std::vector<glm::vec3> ring() const {
        // Trunks, rocks and both crown batches are all collected, in child order. Adding the two
        // positions gives the right place only while a batch node has no rotation or scale of its
        // own.
        std::vector<glm::vec3> out;
        for (const auto& c : world->zone->get_children()) {
            if (!c->name.starts_with("PineCell_")) {
                continue;
            }
            for (const engine::MultiMeshInstance3D* b : all_under<engine::MultiMeshInstance3D>(c.get())) {
                for (int i = 0; i < b->multimesh->instance_count(); ++i) {
                    out.push_back(b->position() + b->multimesh->instance_transform(i).origin);
                }
            }
        }
        return out;
    }
};

TEST_F(FrontierBuild, TwoLoadsOfAnEraLayTheSamePineRing) {
    for (const int era : {0, 1, 2}) {
        use_era(era);
        fresh_zone();
        QNReleaseWorld::populate(*world, era);
        // The positions are copied out before the zone is replaced. The comparison below is exact
        // and depends on order, so even the same trees laid in another sequence count as a
        // different ring.
        const std::vector<glm::vec3> first = ring();
        fresh_zone();
        QNReleaseWorld::populate(*world, era);
        // Without this, two loads that both laid nothing would compare equal and pass.
        EXPECT_FALSE(first.empty()) << era;
        EXPECT_EQ(ring(), first) << "era " << era;
    }
}

TEST_F(FrontierBuild, EachPineCellHasOneTrunkCrownAndRockBatchAndNoTreeInTheInnerMap) {
    use_era(0);
    fresh_zone();
    QNReleaseWorld::populate(*world, 0);
    int cells = 0;
    for (const auto& c : world->zone->get_children()) {
        if (!c->name.starts_with("PineCell_")) {
            continue;
        }
        const auto batches = all_under<engine::MultiMeshInstance3D>(c.get());
        // A cell in which nothing was placed may stay in the zone without batches; it is neither
        // checked nor counted.
        if (batches.empty()) {
            continue;
        }
        ++cells;
        std::vector<std::string> names;
        for (const engine::MultiMeshInstance3D* b : batches) {
            names.push_back(b->name);
            // Only the trunks are measured, one for each tree; the name test in the loop condition
            // skips the other batches.
            for (int i = 0; b->name == "Batch_cylinder" && i < b->multimesh->instance_count(); ++i) {
                const glm::vec3 p = b->position() + b->multimesh->instance_transform(i).origin;
                // A tree fails only when it is inside on both axes, so one at x = 0, z = 240 is
                // allowed: it stands beyond the 237 m edge.
                EXPECT_FALSE(std::abs(p.x) < 252.0f && std::abs(p.z) < 237.0f) << c->name << " " << b->name;
                EXPECT_LE(std::abs(p.x), 330.0f - 9.0f + 2.1f);
            }
        }
        EXPECT_EQ(std::count(names.begin(), names.end(), "Batch_cylinder"), 1) << c->name;
        EXPECT_EQ(std::count(names.begin(), names.end(), "PinesNear"), 1) << c->name;
        EXPECT_EQ(std::count(names.begin(), names.end(), "PinesFar"), 1) << c->name;
        // Rocks are optional in a cell, while the trunks and the two crown batches must each be
        // there exactly once.
        EXPECT_LE(std::count(names.begin(), names.end(), "Batch_rock"), 1) << c->name;
    }
    EXPECT_GT(cells, 10);
}

TEST_F(FrontierBuild, APineBatchSwitchesMeshesAtSeventyTwoToSeventyFourMetres) {
    fresh_zone();
    const std::vector<engine::Transform3D> crowns = {engine::Transform3D::translated({10.0f, 2.0f, 0.0f}),
                                                     engine::Transform3D::translated({20.0f, 4.0f, 0.0f})};
    // Both nodes are made from the same crowns, one for each mesh, and come back together so that
    // their ranges can be compared.
    const auto [near, far] = QNReleaseWorld::pine_batch(world->zone.get(), crowns, 1);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(near->position(), glm::vec3(15.0f, 3.0f, 0.0f)) << "the mean of the crowns";
    // Instances are stored relative to the batch node: 10 - 15 = -5 along x and 2 - 3 = -1 in
    // height. Moving the node without this subtraction would shift each tree by the mean.
    EXPECT_EQ(near->multimesh->instance_transform(0).origin, glm::vec3(-5.0f, -1.0f, 0.0f));
    EXPECT_EQ(near->multimesh->mesh, QNReleaseWorld::pine_mesh(false));
    EXPECT_EQ(far->multimesh->mesh, QNReleaseWorld::pine_mesh(true));
    struct Case {
        float distance;
        float near_share, far_share;
    };
    // The distances lie on either side of the switch and of the far limit, outside the fades, so
    // each share is exactly 0 or 1. At 70 m only the near mesh shows, at 76 m only the far one,
    // and at 170 m neither.
    for (const Case& c : {Case{10.0f, 1.0f, 0.0f}, Case{70.0f, 1.0f, 0.0f}, Case{76.0f, 0.0f, 1.0f},
                          Case{160.0f, 0.0f, 1.0f}, Case{170.0f, 0.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(near->visibility_range_factor(c.distance), c.near_share) << c.distance;
        EXPECT_FLOAT_EQ(far->visibility_range_factor(c.distance), c.far_share) << c.distance;
    }
    EXPECT_EQ(far->cast_shadow, engine::ShadowCasting::Off);
    EXPECT_NE(near->cast_shadow, engine::ShadowCasting::Off);
    // No crowns means no mean position either, so an empty list has to return two nulls instead of
    // empty nodes.
    const auto none = QNReleaseWorld::pine_batch(world->zone.get(), {}, 1);
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(none[1], nullptr);
}

TEST_F(FrontierBuild, TheLandmarksPlaceTheirHomesStonesScoutsCachesAndGuards) {
    for (const int era : {0, 2}) {
        use_era(era);
        fresh_zone();
        // Caches are rows of the save, which outlives the zone. Emptying the list here means the
        // rows found below were added by this call to populate.
        game->state["loot"] = Variant::array();
        QNReleaseWorld::populate(*world, era);
        const auto has = [&](const std::string& type, const std::string& key, const std::string& value) {
            return std::ranges::any_of(world->interactables, [&](const NodeEntry& e) {
                return engine::text_field(e.data, "type") == type && engine::text_field(e.data, key) == value;
            });
        };
        for (int i = 0; i < 8; ++i) {
            const std::string n = std::to_string(era) + "_" + std::to_string(i);
            // Even landmarks are homes with a bed and a workbench; odd ones get a terminal, and
            // only in era 2. The terminal's uid carries no era, unlike the others.
            EXPECT_EQ(has("rest", "id", "release102_bed_" + n), i % 2 == 0) << n;
            EXPECT_EQ(has("furniture", "uid", "release102_workbench_" + n), i % 2 == 0) << n;
            EXPECT_EQ(has("furniture", "uid", "release102_terminal_" + std::to_string(i)), era == 2 && i % 2 == 1) << n;
            const std::string guard = "release102_guard_" + n;
            EXPECT_EQ(engine::text_field(engine::field(world->spawn_registry, guard), "kind"),
                      era == 0 ? "fast_raptor" : "robot")
                << guard;
            // The loop checks only rows whose id matches, so a missing cache would pass unnoticed
            // without this flag.
            bool cached = false;
            for (const Variant& row : engine::field(game->state, "loot")) {
                if (engine::text_field(row, "id") == "release102_cache_" + n) {
                    cached = true;
                    EXPECT_EQ(engine::text_field(row, "rarity"), QNReleaseWorld::cache_rarity(i)) << n;
                    EXPECT_EQ(engine::text_field(row, "name"), "Ascunzătoarea exploratorului");
                }
            }
            EXPECT_TRUE(cached) << n;
        }
        const auto placed = scouts(*world);
        ASSERT_EQ(placed.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            // Women and men alternate, starting with a woman at landmark 0.
            EXPECT_EQ(placed[i].second, i % 2 == 0);
        }
        EXPECT_EQ(placed[0].first, era == 0 ? "Vorbește: Cercetașul junglei" : "Vorbește: Tehnicianul frontierei");
    }
}

TEST_F(FrontierBuild, ErasWithoutAFrontierGetNothing) {
    for (const int era : {3, 4, 5}) {
        use_era(era);
        fresh_zone();
        QNReleaseWorld::populate(*world, era);
        // Not even an empty cell node may be left behind in these eras.
        EXPECT_TRUE(world->zone->get_children().empty()) << era;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Crossing the bridges

class BridgeWalk : public testing_env::BodyWalkTest {
protected:
    QNTerrainState& terrain() { return tree.service<QNTerrainState>(); }
    void lay_terrain(int x0, int z0, int x1, int z1) {
        std::vector<glm::vec3> faces;
        // Rounds down to a cell's edge for negative values too, where % alone rounds towards zero.
        // With a cell of 4, -6 gives -6 - 2 = -8 and not -4, so the patch always covers its lower
        // corner.
        const auto down = [](int v) { return v - ((v % QNTerrain::CELL) + QNTerrain::CELL) % QNTerrain::CELL; };
        for (int x = down(x0); x < x1; x += QNTerrain::CELL) {
            for (int z = down(z0); z < z1; z += QNTerrain::CELL) {
                QNTerrain::cell_faces(terrain(), x, z, QNTerrain::cell_cut(terrain().water_era, x, z), faces);
            }
        }
        // All the faces go into one body, so the walk meets a single continuous ground.
        auto* body = zone->add_new<engine::StaticBody3D>("TerrainPatch");
        body->add_new<engine::CollisionShape3D>("Shape",
                                                std::make_shared<engine::ConcavePolygonShape3D>(std::move(faces)));
    }
    float surface(float x, float z) { return static_cast<float>(QNTerrain::surface_height(terrain(), x, z)); }
};

TEST_F(BridgeWalk, TheBodyCrossesBothRiverBridgesEndToEnd) {
    game->state["era"] = 0;
    // The cut of the cells and the surface heights both depend on this state, so it is set, and
    // the cached lattice dropped, before any ground is laid.
    terrain().water_era = 0;
    terrain().lattice_cache.clear();
    for (const double line : QNTerrain::BRIDGE_LINES) {
        const auto x = static_cast<float>(QNTerrain::river_x(line));
        const auto z = static_cast<float>(line);
        // The ground reaches about 42 m to each side of the river and the walk only 38 m, so the
        // body starts and ends on terrain with some to spare.
        lay_terrain(static_cast<int>(x) - 42, static_cast<int>(z) - 6, static_cast<int>(x) + 42,
                    static_cast<int>(z) + 6);
        QNReleaseWorld::bridge(*world, line);
        steps(1);
        stand({x - 38.0f, surface(x - 38.0f, z) + 0.2f, z});
        std::vector<glm::vec2> route;
        // Steps of 4 m are exact in floats, so the last point is exactly 38 m out, beyond the
        // deck's end.
        for (float at = -34.0f; at <= 38.0f; at += 4.0f) {
            route.emplace_back(x + at, z);
        }
        ASSERT_TRUE(walk(route)) << "across the bridge at z " << line;
        // Reaching the far bank is not enough: the highest point shows that the body went over the
        // deck and not through the riverbed.
        EXPECT_GE(peak, 5.20f - 0.1f) << "over the river's deck";
        EXPECT_NEAR(feet(), surface(x + 38.0f, z), 0.2f) << "off the far end " << where();
    }
}

} // namespace
