// The harbours: the bay rule the terrain applies and the reserve placement avoids, the hull's width, where each
// era's port and ship stand, the port house's entries, the ship's three chests created once (the stern's and
// the hold's changed at creation only, a collected chest never back), the boarding ramp landing in the rail's
// gap, and the player's own body walking up the quay ramp, along the pier, up the boarding ramp onto the deck
// and into the cabin to the hold chest.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/core/records.h"
#include "game/player/player.h"
#include "game/scenery/release_harbor.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/game_scenery/era_zone.h"
#include "tests/support/body_walk.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
using kit_nodes::all_under;

// ---------------------------------------------------------------------------------------------------------
// The rules

struct BayCase {
    const char* name;
    // `old` is the height handed to the rule and `height` the one expected back. Where the bay has
    // no say the two are equal.
    double x, z, old;
    int era;
    double height;
};

// The blends are pinned at their ends and their middle. To the side the bay is full up to 37 from
// the centre line and gone at 54, so 45.5 is halfway: (9 + 1.85) / 2 = 5.425. Down the drop the
// middle lies between shelf and basin: (1.85 - 8) / 2 = -3.075. The curve between these points is
// left open, so a change of its shape alone can pass.
TEST(HarbourRules, TheBayRuleShapesTheShoreOfErasZeroAndOne) {
    const std::vector<BayCase> cases = {
        {"shelf at z 250 on the centre line", 162, 250, 9.0, 0, 1.85},
        {"shelf whatever the old height", 162, 250, -3.0, 0, 1.85},
        {"basin at z 278", 162, 278, 9.0, 0, -8.0},
        {"basin beyond z 278", 162, 300, 9.0, 0, -8.0},
        {"halfway down the drop at z 272", 162, 272, 9.0, 0, -3.075},
        {"full within 37 m of the line", 162 + 36.9, 272, 9.0, 0, -3.075},
        {"halfway out of the side blend", 162 + 45.5, 250, 9.0, 0, (9.0 + 1.85) / 2.0},
        {"54 m off the line keeps the old height", 162 + 54, 272, 9.0, 0, 9.0},
        {"... also on the other side", 162 - 60, 272, 9.0, 0, 9.0},
        {"below z 238 keeps the old height", 162, 237.9, 9.0, 0, 9.0},
        {"halfway into the shore blend at z 244", 162, 244, 9.0, 0, (9.0 + 1.85) / 2.0},
        {"era 1 centres on x -82", -82, 250, 9.0, 1, 1.85},
        {"era 1 has no bay at era 0's port", 162, 250, 9.0, 1, 9.0},
        {"era 2 keeps every height", 162, 250, 9.0, 2, 9.0},
        {"era 2 keeps every height at -82 too", -82, 290, 9.0, 2, 9.0},
        {"era 3 and later keep theirs", -82, 250, 9.0, 3, 9.0},
    };
    for (const BayCase& c : cases) {
        EXPECT_NEAR(QNReleaseHarbor::terrain_height(c.x, c.z, c.old, c.era), c.height, 1e-9) << c.name;
    }
}

// Both bounds are strict: z must be above 242 and the distance from the era's centre below 46. For
// era 0, x 208 is 208 - 162 = 46 away and free, while 207.9 is 45.9 away and reserved. The edge
// cases use whole numbers, which a float holds exactly, so rounding can't tip them over.
TEST(HarbourRules, TheReserveCoversTheQuayPierAndBayOfErasZeroAndOne) {
    struct Case {
        const char* name;
        glm::vec3 p;
        int era;
        bool reserved;
    };
    const std::vector<Case> cases = {
        {"on the quay's approach", {162.0f, 0.0f, 243.0f}, 0, true},
        {"out at sea", {200.0f, 0.0f, 310.0f}, 0, true},
        {"z exactly 242", {162.0f, 0.0f, 242.0f}, 0, false},
        {"just inland of it", {162.0f, 0.0f, 241.0f}, 0, false},
        {"x - centre exactly 46", {208.0f, 0.0f, 260.0f}, 0, false},
        {"x - centre 45.9", {207.9f, 0.0f, 260.0f}, 0, true},
        {"centre - x 46 on the other side", {116.0f, 0.0f, 260.0f}, 0, false},
        {"era 1's port", {-82.0f, 0.0f, 250.0f}, 1, true},
        {"era 1 not at era 0's port", {162.0f, 0.0f, 250.0f}, 1, false},
        {"era 2 never", {162.0f, 0.0f, 250.0f}, 2, false},
        {"era 2 never at -82", {-82.0f, 0.0f, 250.0f}, 2, false},
        {"era 4 never", {-82.0f, 0.0f, 250.0f}, 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNReleaseHarbor::reserved(c.p, c.era), c.reserved) << c.name;
    }
}

// The expected values are half widths along the hull, which runs from -15 to 13 with its widest
// point at the middle, (-15 + 13) / 2 = -1. Past either end the width stays at the end's 0.45, as
// -20 and 20 show.
TEST(HarbourRules, TheHullIsNarrowAtItsEndsAndWidestNearItsMiddle) {
    const std::vector<std::pair<double, double>> cases = {{-15.0, 0.45}, {13.0, 0.45}, {-1.0, 4.3},
                                                          {-20.0, 0.45}, {20.0, 0.45}, {-5.0, 4.07}};
    for (const auto& [u, half] : cases) {
        EXPECT_NEAR(QNReleaseHarbor::width_at(u), half, 0.01) << "at " << u;
    }
    // Steps of 0.5 add up without rounding, so the loop meets both ends and -1 exactly. The small
    // allowance is for rounding inside width_at.
    for (double u = -15.0; u <= 13.0; u += 0.5) {
        EXPECT_LE(QNReleaseHarbor::width_at(u), 4.3 + 1e-9) << u;
    }
}

// The ship lies 5 to the +x side of its era's centre: 162 + 5 = 167 and -82 + 5 = -77. Height and
// z are the same for both eras. Code that places things aboard adds its offsets to this origin.
TEST(HarbourRules, EachEraHasItsCentreAndItsShip) {
    EXPECT_EQ(QNReleaseHarbor::center_x(0), 162.0);
    EXPECT_EQ(QNReleaseHarbor::center_x(1), -82.0);
    EXPECT_EQ(QNReleaseHarbor::ship_origin(1), glm::vec3(-77.0f, -2.0f, 304.0f));
    EXPECT_EQ(QNReleaseHarbor::ship_origin(0), glm::vec3(167.0f, -2.0f, 304.0f));
}

// ---------------------------------------------------------------------------------------------------------
// The build

class HarbourBuild : public testing_env::EraZoneTest {
protected:
    // Every row with the id is gathered, not just the first, so the size tells a missing chest (0)
    // from a doubled one (2).
    std::vector<Variant> rows(const std::string& id) const {
        std::vector<Variant> found;
        for (const Variant& row : engine::field(game->state, "loot")) {
            if (engine::text_field(row, "id") == id) {
                found.push_back(row);
            }
        }
        return found;
    }
    // The key is a parameter because furniture is told apart by "uid", while beds and chests are
    // found by "id". The pointer leads into the world's list and is null when nothing matches.
    const Variant* entry(const std::string& type, const std::string& key, const std::string& value) const {
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == type && engine::text_field(e.data, key) == value) {
                return &e.data;
            }
        }
        return nullptr;
    }
};

// The zone is made anew for each load, but the loot rows live in the game's state and last from
// one load to the next. The second build must therefore find the rows of the first and add none of
// its own.
TEST_F(HarbourBuild, TwoLoadsLeaveOneChangedSternRowAndOneHoldRow) {
    use_era(0);
    for (int load = 0; load < 2; ++load) {
        fresh_zone();
        QNReleaseHarbor::build(*world, 0);
    }
    const auto stern = rows(QNReleaseHarbor::chest_id(0, "stern"));
    ASSERT_EQ(stern.size(), 1u);
    // The stern's row must hold an empty gear list together with the changed items, so the change
    // replaces the gear as well as adding to the items.
    EXPECT_EQ(engine::field(stern[0], "gear"), Variant::array()) << stern[0].dump();
    EXPECT_EQ(engine::int_field(engine::field(stern[0], "items"), "temporal_core"), 1);
    EXPECT_EQ(engine::int_field(engine::field(stern[0], "items"), "crystal"), 24);
    EXPECT_EQ(engine::text_field(stern[0], "rarity"), "Legendary");
    EXPECT_EQ(engine::text_field(stern[0], "name"), "Artefactul de la pupa");

    const auto hold = rows(QNReleaseHarbor::chest_id(0, "hold"));
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(engine::field(hold[0], "gear"), Variant::array({"dragon_armor"}));
    const auto bow = rows(QNReleaseHarbor::chest_id(0, "bow"));
    ASSERT_EQ(bow.size(), 1u);
    EXPECT_EQ(engine::text_field(bow[0], "name"), "Arsenalul de la prova");
    // Each chest where the ship's frame puts it.
    const glm::vec3 hold_at = engine::to_vec3(engine::field(hold[0], "pos"));
    // The sum runs from the port's centre, 162, by the ship's offset of 5 and the chest's own 7 to
    // x 174. In the same way y comes to 2.35 and z to 303.4.
    EXPECT_NEAR(hold_at.x, 162.0f + 5.0f + 7.0f, 1e-4f);
    EXPECT_NEAR(hold_at.y, -2.0f + 4.35f, 1e-4f);
    EXPECT_NEAR(hold_at.z, 304.0f - 0.6f, 1e-4f);
}

// Both halves rest on the state outliving the zone: a row that is there must be left alone, and
// one that was collected must not be made again.
TEST_F(HarbourBuild, AChangedRowIsNotChangedAgainAndACollectedChestNeverComesBack) {
    use_era(0);
    fresh_zone();
    QNReleaseHarbor::build(*world, 0);
    // What the save holds now is what later loads find, even when something changed it meanwhile.
    for (Variant& row : records::list_at(game->state, "loot")) {
        if (engine::text_field(row, "id") == QNReleaseHarbor::chest_id(0, "stern")) {
            // The build gives 24 crystals, so 3 can only be read at the end if the second build
            // left the row as it was.
            row["items"]["crystal"] = 3;
        }
    }
    world->player = world->add_new<QNPlayer>();
    // With its physics off the body stays at the chest's own position, so the collection doesn't
    // depend on a fall or on what lies underneath.
    world->player->set_physics_process(false);
    world->player->set_global_position(QNReleaseHarbor::ship_origin(0) + QNReleaseHarbor::CHESTS[2].at);
    ASSERT_TRUE(world->collect_loot(QNReleaseHarbor::chest_id(0, "hold")));
    fresh_zone();
    QNReleaseHarbor::build(*world, 0);
    EXPECT_TRUE(rows(QNReleaseHarbor::chest_id(0, "hold")).empty()) << "the collected hold chest came back";
    const auto stern = rows(QNReleaseHarbor::chest_id(0, "stern"));
    ASSERT_EQ(stern.size(), 1u);
    EXPECT_EQ(engine::int_field(engine::field(stern[0], "items"), "crystal"), 3);
}

// The two ports share their code but not their ids. Building era 1 must add its own bow chest and
// leave era 0's id without a row, or one era's loot would stand for the other's.
TEST_F(HarbourBuild, EraOneBuildsTheSeaPortWithItsOwnIdsAtMinusEightyTwo) {
    use_era(1);
    fresh_zone();
    QNReleaseHarbor::build(*world, 1);
    auto* root = dynamic_cast<engine::Node3D*>(world->zone->find_child("ReleaseHarbor_1", false));
    ASSERT_NE(root, nullptr);
    auto* ship = dynamic_cast<engine::Node3D*>(root->find_child("ReleaseShip", false));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->global_position(), glm::vec3(-77.0f, -2.0f, 304.0f));
    EXPECT_EQ(rows(QNReleaseHarbor::chest_id(1, "bow")).size(), 1u);
    EXPECT_TRUE(rows(QNReleaseHarbor::chest_id(0, "bow")).empty());
    const std::string p = "release102_med_port_";
    EXPECT_NE(entry("rest", "id", p + "bed"), nullptr);
    EXPECT_NE(entry("chest", "id", p + "chest"), nullptr);
    EXPECT_NE(entry("furniture", "uid", p + "home_door"), nullptr);
    bool labelled = false;
    // The sign is looked for by its text among all labels under the harbour's root, so it may hang
    // at any depth.
    for (const engine::Label3D* l : all_under<engine::Label3D>(root)) {
        labelled = labelled || l->text == "PORTUL MARITIM";
    }
    EXPECT_TRUE(labelled);
}

TEST_F(HarbourBuild, ThePortHouseHoldsItsEntriesHomePointAndFadingLamp) {
    use_era(0);
    fresh_zone();
    QNReleaseHarbor::build(*world, 0);
    const std::string p = "v11_port_";
    const Variant* door = entry("furniture", "uid", p + "home_door");
    ASSERT_NE(door, nullptr);
    // On a piece of furniture "id" gives the kind and "uid" the single piece, so the two are
    // checked apart.
    EXPECT_EQ(engine::text_field(*door, "id"), "door");
    EXPECT_EQ(engine::text_field(*door, "text"), "Ușa casei portului");
    // The entry must be known to exist before the next line reads through the pointer, or a
    // missing bed would crash the test rather than fail it.
    ASSERT_NE(entry("rest", "id", p + "bed"), nullptr);
    EXPECT_EQ(engine::text_field(*entry("rest", "id", p + "bed"), "text"), "Pat • checkpoint");
    ASSERT_NE(entry("chest", "id", p + "chest"), nullptr);
    EXPECT_EQ(engine::text_field(*entry("chest", "id", p + "chest"), "text"), "Depozitul portului");
    for (const char* piece : {"table", "bookshelf", "workbench"}) {
        EXPECT_NE(entry("furniture", "uid", p + piece), nullptr) << piece;
    }
    ASSERT_EQ(world->home_points.size(), 1u);
    EXPECT_EQ(engine::text_field(world->home_points[0].data, "uid"), p + "home");
    // The home point stands 9 to the -x side of the port's centre line, 162 - 9 = 153.
    EXPECT_EQ(world->home_points[0].node->global_position(), glm::vec3(153.0f, 2.12f, 260.0f));
    const auto lamps = all_under<engine::OmniLight3D>(world->home_points[0].node.get());
    ASSERT_EQ(lamps.size(), 1u);
    // The lamp is at full strength at a distance of 17 and already dimmer at 20, so its fade has
    // to begin between the two.
    EXPECT_FLOAT_EQ(lamps[0]->distance_fade_at(17.0f), 1.0f);
    EXPECT_LT(lamps[0]->distance_fade_at(20.0f), 1.0f);
    EXPECT_FALSE(lamps[0]->shadow_enabled);
}

// With the zone gone the build has to return without touching the state. A chest row written here
// would outlive the missing harbour.
TEST_F(HarbourBuild, NoZoneNoHarbour) {
    world->zone.reset();
    QNReleaseHarbor::build(*world, 0);
    EXPECT_TRUE(rows(QNReleaseHarbor::chest_id(0, "bow")).empty());
}

// ---------------------------------------------------------------------------------------------------------
// Walking

class HarbourWalk : public testing_env::BodyWalkTest {
protected:
    QNTerrainState& terrain() { return tree.service<QNTerrainState>(); }
    // Lays one solid body of terrain over the rectangle. The start is rounded down to a cell's
    // edge, and a cell that begins before x1 or z1 is laid whole, so the patch can reach a little
    // past its far edges.
    void lay_terrain(int x0, int z0, int x1, int z1) {
        std::vector<glm::vec3> faces;
        // In C++ the remainder of a negative number is negative or zero, so a plain v - v % CELL
        // would round it towards zero. Adding a cell and taking the remainder again cures that.
        // Were a cell 4 wide, -5 would give -1, then 3, and end at -8, not -4.
        const auto down = [](int v) { return v - ((v % QNTerrain::CELL) + QNTerrain::CELL) % QNTerrain::CELL; };
        for (int x = down(x0); x < x1; x += QNTerrain::CELL) {
            for (int z = down(z0); z < z1; z += QNTerrain::CELL) {
                // The faces of every cell go into the same list, which becomes a single shape
                // after the loops. The cut depends on water_era, so the era has to be set before
                // this runs.
                QNTerrain::cell_faces(terrain(), x, z, QNTerrain::cell_cut(terrain().water_era, x, z), faces);
            }
        }
        auto* body = zone->add_new<engine::StaticBody3D>("TerrainPatch");
        body->add_new<engine::CollisionShape3D>("Shape",
                                                std::make_shared<engine::ConcavePolygonShape3D>(std::move(faces)));
    }
};

TEST_F(HarbourWalk, TheBodyWalksUpTheQuayAlongThePierOntoTheDeckAndIntoTheCabin) {
    game->state["era"] = 0;
    terrain().water_era = 0;
    // The cache is emptied once the era is set and before the patch is laid, so no height kept
    // from earlier can shape the ground.
    terrain().lattice_cache.clear();
    // The patch is only needed under the start, around x 162 and z 247. From the quay on, the body
    // walks on what the harbour's build puts there.
    lay_terrain(150, 240, 175, 258);
    QNReleaseHarbor::build(*world, 0);
    steps(1);
    const float x = 162.0f;
    // The body starts 0.2 above the ground and settles, as one placed level with it could begin
    // caught in the slope.
    stand({x, static_cast<float>(QNTerrain::surface_height(terrain(), x, 247.0f)) + 0.2f, 247.0f});
    // Each leg is asserted because the next one starts where it ended.
    ASSERT_TRUE(walk({{x, 251.0f}, {x, 256.0f}, {x, 262.0f}})) << "up the quay ramp";
    EXPECT_NEAR(feet(), QNReleaseHarbor::QUAY_Y, 0.15f) << "on the quay " << where();
    ASSERT_TRUE(walk({{x, 275.0f}, {x, 286.0f}, {x, 296.0f}})) << "along the pier";
    EXPECT_NEAR(feet(), QNReleaseHarbor::QUAY_Y, 0.15f) << "on the pier " << where();
    ASSERT_TRUE(walk({{x, 298.5f}, {x, 301.0f}, {x, 302.0f}})) << "up the boarding ramp through the gap";
    // The deck lies 4.30 above the ship's origin at -2, so the feet should come to about 2.30.
    EXPECT_NEAR(feet(), -2.0f + 4.30f, 0.15f) << "on the deck " << where();
    // Frame (2.5, -3) along the deck, to the cabin's doorway and in to the hold chest at frame (7, -0.6).
    ASSERT_TRUE(walk({{169.5f, 301.0f}, {174.0f, 301.0f}, {174.0f, 302.5f}, {174.0f, 302.9f}})) << "into the cabin";
    EXPECT_NEAR(feet(), -2.0f + 4.30f, 0.15f) << "on the cabin floor " << where();
    // The walk ends at z 302.9 and the chest stands at 304 - 0.6 = 303.4 on the same x of 174, so
    // half a unit is left between them along z. This shows that the chest can be reached on foot,
    // without the player being set down on it.
    EXPECT_TRUE(world->collect_loot(QNReleaseHarbor::chest_id(0, "hold"))) << "the hold chest out of reach";
}

} // namespace
