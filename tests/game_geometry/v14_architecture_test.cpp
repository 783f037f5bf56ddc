// The textured building kit: a shell's doorway and glazing, building roots and detail nodes as the batching
// reads them, the fountain's water, the furnished house's records and the walkable skyscraper's storeys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/localization.h"
#include "game/geometry/batching.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/world/waters.h"
#include "tests/game_geometry/kit_nodes.h"
#include "tests/support/game_tree.h"

using engine::Color;
using kit_nodes::all_under;
using kit_nodes::drawn_with;
using kit_nodes::mesh_at;
using kit_nodes::solid_at;

namespace {

// Builds pieces of the textured kit inside a playing world and checks the resulting nodes by
// place, size, material, collider and metadata. Free-standing pieces hang under a plain site node,
// while roots, houses and towers go through the world, whose zone and point lists receive them.
// Several tests then run the batching on the tree and read the meshes again, so the checks before
// that call see the kit's own output and those after it see what batching left. The parameterised
// tower suite reuses the same set-up.
class ArchitectureKit : public testing_env::PlayingWorldTest {
protected:
    // Raw pointer to a node added under the world's zone. It is null until SetUp has passed both
    // of its assertions.
    engine::Node3D* site = nullptr;

    void SetUp() override {
        // The base set-up must run first, since the zone dereferenced below belongs to the world
        // it prepares. A fatal failure there ends this set-up too, instead of going on to a null
        // world.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ASSERT_NE(world->zone.get(), nullptr);
        site = world->zone->add_new<engine::Node3D>("Site");
    }

    // The named node among the root's descendants, or null.
    template <typename T = engine::Node3D> std::vector<T*> named(engine::Node* root, const std::string& prefix) {
        // Collects every descendant of type T whose name starts with the prefix, in the order
        // all_under gives them. With no match the vector is empty, so callers check its size
        // rather than a null pointer.
        std::vector<T*> out;
        for (T* n : all_under<T>(root)) {
            // rfind with position 0 can match only at the start, which makes this a starts-with
            // test: "Furniture_" matches "Furniture_bed" but not "OldFurniture_bed".
            if (n->name.rfind(prefix, 0) == 0) {
                out.push_back(n);
            }
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Shell

struct ShellPart {
    const char* name;
    glm::vec3 centre;
    glm::vec3 size;
    // Material kind expected on the mesh. The wall kind also decides that the tint is expected.
    const char* kind;
    // Whether a collider of the same centre and size must exist. False demands that there is none.
    bool solid;
};

TEST_F(ArchitectureKit, AShellHasItsPartsWithA3mDoorwayBetweenTheFrontHalves) {
    const Color wall = Color::hex("c8d7da");
    QNV14Architecture::shell(site, 10.0f, 10.0f, 3.6f, "white_stone", wall);
    // The numbers follow from a 10 × 10 × 3.6 shell with a 3 m opening. Each front half is (10 -
    // 3) / 2 = 3.5 wide and centred at 1.5 + 1.75 = 3.25. The lintel fills 2.9 to 3.6, hence a
    // height of 0.7 centred at 3.25. The walls' outer faces lie at 5.14, so panes centred at 5.15
    // and 0.035 thick stand out by 0.0275.
    const ShellPart parts[] = {
        {"floor", {0, 0.04f, 0}, {10, 0.18f, 10}, "paving", true},
        {"left wall", {-5, 1.8f, 0}, {0.28f, 3.6f, 10}, "white_stone", true},
        {"right wall", {5, 1.8f, 0}, {0.28f, 3.6f, 10}, "white_stone", true},
        {"front left half", {-3.25f, 1.8f, 5}, {3.5f, 3.6f, 0.28f}, "white_stone", true},
        {"front right half", {3.25f, 1.8f, 5}, {3.5f, 3.6f, 0.28f}, "white_stone", true},
        {"back wall", {0, 1.8f, -5}, {10, 3.6f, 0.28f}, "white_stone", true},
        {"lintel", {0, 3.25f, 5}, {3, 0.7f, 0.28f}, "white_stone", true},
        {"roof slab", {0, 3.64f, 0}, {10.5f, 0.22f, 10.5f}, "white_stone", true},
        {"left glazing", {-5.15f, 2.016f, 0}, {0.035f, 1.5f, 5.5f}, "glass", false},
        {"right glazing", {5.15f, 2.016f, 0}, {0.035f, 1.5f, 5.5f}, "glass", false},
        {"front pane left", {-2.8f, 2.016f, 5.15f}, {1.8f, 1.5f, 0.035f}, "glass", false},
        {"front pane right", {2.8f, 2.016f, 5.15f}, {1.8f, 1.5f, 0.035f}, "glass", false},
    };
    for (const ShellPart& p : parts) {
        SCOPED_TRACE(p.name);
        const engine::MeshInstance3D* mesh = mesh_at(site, p.centre, p.size);
        ASSERT_NE(mesh, nullptr);
        // Only the stone parts take the wall colour; paving and glass are expected in plain white.
        const bool tinted = std::string(p.kind) == "white_stone";
        EXPECT_TRUE(drawn_with(*mesh, p.kind, tinted ? wall : Color::white()));
        // Compared for equality, so glazing that gained a collider fails just as a wall that lost
        // one does.
        EXPECT_EQ(solid_at(site, p.centre, p.size), p.solid);
    }
    // The loop proves that each listed part exists; the equal count then rules out extra meshes.
    EXPECT_EQ(all_under<engine::MeshInstance3D>(site).size(), std::size(parts)) << "no part beyond the table";

    // The doorway: nothing solid between the halves' inner edges (x = ±1.5) below the lintel's underside
    // (2.9 m), and the opening closes just beyond it.
    const auto blocked = [&](const glm::vec3& p) {
        for (const auto& s : kit_nodes::solids(site)) {
            // Point-in-box test on all three axes at once: the distance from the centre may not
            // exceed half the size. Faces count as inside, and boxes are taken as axis-aligned.
            if (glm::all(glm::lessThanEqual(glm::abs(p - s.at), s.size / 2.0f))) {
                return true;
            }
        }
        return false;
    };
    // The outer probes stay 5 cm inside the opening's edges at ±1.5 and its top at 2.9. The
    // lowest, at 0.3, clears the floor, whose top is 0.04 + 0.09 = 0.13.
    for (const float x : {-1.45f, 0.0f, 1.45f}) {
        for (const float y : {0.3f, 1.5f, 2.85f}) {
            EXPECT_FALSE(blocked({x, y, 5.0f})) << "doorway blocked at x " << x << " y " << y;
        }
    }
    // These three points lie 5 cm past the same edges, so together with the free probes they pin
    // the opening's size to within 10 cm on each side.
    EXPECT_TRUE(blocked({0.0f, 2.95f, 5.0f})) << "the lintel starts at 2.9 m";
    EXPECT_TRUE(blocked({-1.55f, 1.5f, 5.0f}));
    EXPECT_TRUE(blocked({1.55f, 1.5f, 5.0f}));
}

// ---------------------------------------------------------------------------------------------------------
// Roots, signs, furniture: the tags the batching reads

TEST_F(ArchitectureKit, ARootIsANamedZoneChildGivingItsMergedMeshesTheBuildingRange) {
    engine::Node3D* root = QNV14Architecture::root(*world, "TestHall", {12.0f, 1.0f, -4.0f});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_parent(), world->zone.get());
    EXPECT_EQ(root->name, "TestHall");
    EXPECT_EQ(root->position(), glm::vec3(12.0f, 1.0f, -4.0f));
    // The fallback of 0.0 makes a missing tag fail the comparison instead of passing unnoticed.
    EXPECT_DOUBLE_EQ(engine::to_float(root->get_meta("structure_range"), 0.0), 360.0);

    QNV14Architecture::shell(root);
    engine::Node3D* chair = QNV14Architecture::furniture(root, {2.0f, 0.15f, -2.0f}, "chair");
    ASSERT_NE(chair, nullptr);
    EXPECT_DOUBLE_EQ(engine::to_float(chair->get_meta("detail_range"), 0.0), 80.0);
    EXPECT_FALSE(kit_nodes::solids(chair).empty()) << "furniture is built with its colliders";

    // The ranges are read after this call, because it is the batching that turns the two tags into
    // visibility ranges on the meshes.
    ASSERT_TRUE(QNBatching::optimize_now(root));
    int building = 0;
    for (auto* mesh : all_under<engine::MeshInstance3D>(root)) {
        // The nearest tag has to win: the chair sits under the root, yet its meshes must end at 80
        // and not at the root's 360.
        const bool in_chair = chair->is_ancestor_of(mesh);
        EXPECT_FLOAT_EQ(mesh->visibility_range_end, in_chair ? 80.0f : 360.0f) << mesh->name;
        building += in_chair ? 0 : 1;
    }
    // Guards the loop above, which would also pass if no mesh outside the chair were left.
    EXPECT_GT(building, 0);
}

TEST_F(ArchitectureKit, ASignIsATranslatedBillboardedLabelOfTheKitsColour) {
    auto* loc = tree.find<Localization>();
    ASSERT_NE(loc, nullptr);
    // The catalogue and locale are set before the sign is made, so its text can be compared in
    // English directly afterwards.
    loc->load_catalogue();
    ASSERT_TRUE(loc->set_locale("en"));
    engine::Label3D* sign = QNV14Architecture::sign_at(site, "ETAJ 3 / 10  •  SCĂRI →", {0.0f, 2.5f, -8.78f});
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->font_size, 28);
    EXPECT_EQ(sign->modulate, Color::hex("e4efeb"));
    EXPECT_EQ(sign->billboard, engine::BillboardMode::Enabled);
    EXPECT_EQ(sign->position(), glm::vec3(0.0f, 2.5f, -8.78f));
    // The label shows the translation while the localization still returns the source string for
    // it, so both are checked.
    EXPECT_EQ(loc->source_text(sign), "ETAJ 3 / 10  •  SCĂRI →");
    EXPECT_EQ(sign->text, "FLOOR 3 / 10  •  STAIRS →");
}

TEST_F(ArchitectureKit, EveryTextTheKitShowsIsTranslated) {
    auto* loc = tree.find<Localization>();
    loc->load_catalogue();
    ASSERT_TRUE(loc->set_locale("en"));
    const std::pair<const char*, const char*> cases[] = {
        {"ETAJ 1 / 16  •  SCĂRI →", "FLOOR 1 / 16  •  STAIRS →"},
        {"TURNUL ORION • 16 ETAJE", "ORION TOWER • 16 FLOORS"},
        {"TURNUL ATLAS • 10 ETAJE", "ATLAS TOWER • 10 FLOORS"},
        {"Odihnă • locuință", "Rest • home"},
    };
    for (const auto& [source, english] : cases) {
        // Looks the strings up directly, without building a tower or a house. A text missing from
        // the catalogue shows up here by its source string.
        EXPECT_EQ(loc->t(std::string(source)), english);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Fountain

TEST_F(ArchitectureKit, AFountainsJetKeepsTheWaterMaterialThroughApplyTreeAndBatching) {
    engine::Node3D* f = QNV14Architecture::fountain(site, {3.0f, 0.15f, 1.0f});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->position(), glm::vec3(3.0f, 0.15f, 1.0f));
    // Basin floor and rims are solid marble; the bowl's stem has one collider.
    EXPECT_TRUE(solid_at(f, {0.0f, 0.10f, 0.0f}, {5.0f, 0.2f, 5.0f}));
    // One rim from each pair is checked. At 2.4 with a thickness of 0.25 it reaches 2.525, just
    // past the floor's edge at 2.5, and it stands from 0.05 to 0.75.
    EXPECT_TRUE(solid_at(f, {2.4f, 0.4f, 0.0f}, {0.25f, 0.7f, 5.0f}));
    EXPECT_TRUE(solid_at(f, {0.0f, 0.4f, -2.4f}, {5.0f, 0.7f, 0.25f}));
    EXPECT_TRUE(solid_at(f, {0.0f, 0.9f, 0.0f}, {0.5f, 1.5f, 0.5f}));
    const engine::MeshInstance3D* bowl = mesh_at(f, {0.0f, 1.4f, 0.0f}, {1.8f, 0.3f, 1.8f});
    ASSERT_NE(bowl, nullptr);
    EXPECT_TRUE(drawn_with(*bowl, "marble", Color::white()));

    auto jets = named<engine::MeshInstance3D>(f, "FountainJet");
    ASSERT_EQ(jets.size(), 1u);
    const auto water = QNWaters::shared_material();
    // Compares pointers: the jet must hold the shared water material itself, not an equal copy.
    EXPECT_EQ(jets[0]->material_override, water);
    EXPECT_TRUE(engine::to_bool(jets[0]->get_meta("water_surface"), false));

    // A second fountain beside it gives the batching meshes of one material to merge.
    QNV14Architecture::fountain(site, {-3.0f, 0.15f, 1.0f});
    // Runs before the batching, so the jets must first escape being restyled as stone and then
    // escape being merged.
    QNV14Materials::apply_tree(site, "white_stone");
    ASSERT_TRUE(QNBatching::optimize_now(site));
    // Searched again from the site, since the first list covers one fountain and predates the
    // batching.
    jets = named<engine::MeshInstance3D>(site, "FountainJet");
    ASSERT_EQ(jets.size(), 2u) << "a jet was merged";
    for (auto* jet : jets) {
        EXPECT_EQ(jet->material_override, water);
        // An unchanged scale shows that the jet's own node survived with its shape.
        EXPECT_EQ(jet->scale(), glm::vec3(0.1f, 1.1f, 0.1f));
    }
}

// ---------------------------------------------------------------------------------------------------------
// House

TEST_F(ArchitectureKit, AHouseIsTintedByItsIndexAndRegistersItsRestAndHomePoints) {
    // Indices 1 and 4 share a tint, which fits a cycle of three: 4 % 3 = 1.
    const std::pair<int64_t, const char*> tints[] = {{0, "f2dfc4"}, {1, "c8d7da"}, {2, "d6b897"}, {4, "c8d7da"}};
    for (const auto& [index, tint] : tints) {
        SCOPED_TRACE(index);
        // Both lists are emptied on each pass, so the counts of one below refer to this house
        // alone.
        world->interactables.clear();
        world->home_points.clear();
        engine::Node3D* home = QNV14Architecture::house(*world, {40.0f, 0.5f, 8.0f * index}, index, "harbor");
        ASSERT_NE(home, nullptr);
        const std::string name = "PresentHome_harbor_" + std::to_string(index);
        EXPECT_EQ(home->name, name);
        EXPECT_DOUBLE_EQ(engine::to_float(home->get_meta("structure_range"), 0.0), 360.0);
        const engine::MeshInstance3D* back = mesh_at(home, {0.0f, 1.8f, -4.5f}, {10.0f, 3.6f, 0.28f});
        ASSERT_NE(back, nullptr) << "the shell is 10 × 9 × 3.6";
        EXPECT_TRUE(drawn_with(*back, "white_stone", Color::hex(tint)));
        // The roof spans 3.5 to 4.9 in height and overhangs the 10 × 9 shell by half a metre on
        // every side.
        ASSERT_NE(mesh_at(home, {0.0f, 4.2f, 0.0f}, {11.0f, 1.4f, 10.0f}), nullptr) << "roof";

        std::vector<std::string> pieces;
        for (auto* piece : named(home, "Furniture_")) {
            // Name and x are joined into one key, with x cut to a whole number towards zero: a bed
            // at -3.0 gives "Furniture_bed@-3".
            pieces.push_back(piece->name + "@" + std::to_string(static_cast<int>(piece->position().x)));
        }
        // Sorted so that the order in which the pieces were added does not matter.
        std::sort(pieces.begin(), pieces.end());
        EXPECT_EQ(pieces, (std::vector<std::string>{"Furniture_bed@-3", "Furniture_table@2"}));

        ASSERT_EQ(world->interactables.size(), 1u);
        const NodeEntry& rest = world->interactables[0];
        ASSERT_NE(rest.node.get(), nullptr);
        EXPECT_EQ(rest.node->get_parent(), home);
        // The rest point is a child of the house at the bed's x of -3, so its position is relative
        // to the house.
        EXPECT_EQ(rest.node->position(), glm::vec3(-3.0f, 0.15f, -2.0f));
        EXPECT_EQ(rest.data,
                  (engine::Variant{{"type", "rest"}, {"text", "Odihnă • locuință"}, {"id", engine::Variant(name)}}));
        ASSERT_EQ(world->home_points.size(), 1u);
        // Here the entry refers to the house root itself, and its uid repeats the root's name,
        // which differs by index.
        EXPECT_EQ(world->home_points[0].node.get(), home);
        EXPECT_EQ(world->home_points[0].data, (engine::Variant{{"id", "lodge"}, {"uid", engine::Variant(name)}}));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Skyscraper

struct TowerCase {
    const char* name;
    int64_t storeys;
    // Half the side of the square footprint; walls stand at plus and minus this value.
    float half;
    size_t offices_per_storey;
    const char* title;
};

class TowerStoreys : public ArchitectureKit, public ::testing::WithParamInterface<TowerCase> {};

TEST_P(TowerStoreys, EachStoreyHasItsOfficesSignAndEveryThirdABookshelf) {
    const TowerCase& c = GetParam();
    // Emptied first so that the single entry expected later can come only from this tower.
    world->home_points.clear();
    engine::Node3D* top = QNV14Architecture::tower(*world, {0.0f, 0.0f, 0.0f}, c.storeys, c.half);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->name, "Skyscraper_" + std::to_string(c.storeys));
    EXPECT_DOUBLE_EQ(engine::to_float(top->get_meta("structure_range"), 0.0), 360.0);

    const float h = c.half;
    for (int64_t k = 0; k < c.storeys; ++k) {
        SCOPED_TRACE("storey " + std::to_string(k));
        // Storeys are 3.2 m apart, counted from zero: k = 2 puts the floor at 6.4 and its
        // furniture at 6.55.
        const float y = 3.2f * static_cast<float>(k);
        std::vector<float> desks;
        for (auto* desk : named(top, "OfficeDesk")) {
            // The tolerance absorbs float rounding and is far below the 3.2 m step, so a desk
            // cannot be counted on two storeys.
            if (std::abs(desk->position().y - (y + 0.15f)) < 1e-3f) {
                EXPECT_FLOAT_EQ(desk->position().x, -h + 3.0f);
                desks.push_back(desk->position().z);
            }
        }
        EXPECT_EQ(desks.size(), c.offices_per_storey);
        size_t shelves = 0;
        for (auto* shelf : named(top, "Furniture_bookshelf")) {
            shelves += std::abs(shelf->position().y - (y + 0.15f)) < 1e-3f ? 1 : 0;
        }
        // Shelves fall on k = 0, 3, 6 and so on, which gives a ten-storey tower four of them.
        EXPECT_EQ(shelves, k % 3 == 0 ? 1u : 0u);
        // The sign counts from one, so k = 2 of ten reads "ETAJ 3 / 10". No locale is set in this
        // test, and the labels are expected in their source text.
        const std::string sign = "ETAJ " + std::to_string(k + 1) + " / " + std::to_string(c.storeys) + "  •  SCĂRI →";
        bool found = false;
        for (auto* label : all_under<engine::Label3D>(top)) {
            // Positions are compared exactly, so these expressions must round to the same floats
            // as the kit's. With a half of 9 the sign hangs at z = -8.78.
            found = found || (label->text == sign && label->position() == glm::vec3(0.0f, y + 2.5f, -h + 0.22f));
        }
        EXPECT_TRUE(found) << sign;
    }
    bool titled = false;
    for (auto* label : all_under<engine::Label3D>(top)) {
        titled = titled || (label->text == c.title && label->position() == glm::vec3(0.0f, 4.6f, h + 0.3f));
    }
    EXPECT_TRUE(titled) << c.title;
    ASSERT_EQ(world->home_points.size(), 1u);
    EXPECT_EQ(world->home_points[0].data, (engine::Variant{{"id", "tower_high"}, {"uid", engine::Variant(top->name)}}));

    // Desks hide nearer than the building, and the roof carries a solid glass parapet.
    ASSERT_TRUE(QNBatching::optimize_now(top));
    for (auto* desk : named(top, "OfficeDesk")) {
        for (auto* mesh : all_under<engine::MeshInstance3D>(desk)) {
            // A chair's meshes hang under a "Furniture_" node inside the desk and keep that node's
            // range of 80; the desk's other meshes take 65.
            const bool chair = mesh->get_parent() != desk && mesh->get_parent()->name.rfind("Furniture_", 0) == 0;
            EXPECT_FLOAT_EQ(mesh->visibility_range_end, chair ? 80.0f : 65.0f);
        }
    }
    // For ten storeys the roof level is 32, so the parapet checked next runs from 32.05 to 33.25.
    const float roof = 3.2f * static_cast<float>(c.storeys);
    EXPECT_TRUE(solid_at(top, {h, roof + 0.65f, 0.0f}, {0.12f, 1.2f, 2.0f * h}));
    EXPECT_TRUE(solid_at(top, {-h + 3.0f, roof + 0.8f, 0.0f}, {3.0f, 1.4f, 2.0f}));
}

// The four-storey case separates width from height: it has two offices per storey like the other
// wide tower, but the ATLAS title of the ten-storey one. The last argument puts the case's name in
// the test name, so names must stay unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Towers, TowerStoreys,
                         ::testing::Values(TowerCase{"ten_narrow", 10, 9.0f, 1, "TURNUL ATLAS • 10 ETAJE"},
                                           TowerCase{"sixteen_wide", 16, 11.0f, 2, "TURNUL ORION • 16 ETAJE"},
                                           TowerCase{"four_wide", 4, 11.0f, 2, "TURNUL ATLAS • 4 ETAJE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchitectureKit, ATowersStoneFinishSparesItsGlazingAndRailingsAndSmoothsItsSlabs) {
    const float h = 9.0f;
    engine::Node3D* top = QNV14Architecture::tower(*world, {0.0f, 0.0f, 0.0f}, 3, h);
    ASSERT_NE(top, nullptr);
    // Materials are later compared by pointer, so this relies on get_mat handing out the same
    // instance for the same kind and colour.
    const auto stone = QNV14Materials::get_mat("white_stone");
    const auto finish = QNV14Materials::get_mat("paint", Color::hex("b3bfc1"));
    struct Part {
        const char* name;
        glm::vec3 centre;
        glm::vec3 size;
        std::shared_ptr<engine::ShaderMaterial> material;
    };
    // The stairwell is centred at x = 5.9 and reaches 2.7 each way, from 3.2 to 8.6. With h = 9
    // the main slab covers -9 to 3.2, so it is 12.2 wide and centred at -2.9, and the strip fills
    // 8.6 to 9. The side glazing spans 1.2 to 2.6 in height, resting on the low course.
    const Part parts[] = {
        {"side wall, low course", {h, 0.6f, 0.0f}, {0.35f, 1.2f, 2.0f * h}, stone},
        {"ground slab", {0.0f, 0.02f, 0.0f}, {2.0f * h, 0.22f, 2.0f * h}, finish},
        {"floor slab beside the well",
         {-(h + 2.7f - 5.9f) / 2.0f - 0.0f, 3.2f, 0.0f},
         {5.9f - 2.7f + h, 0.18f, 2.0f * h},
         finish},
        {"0.4 m strip beyond the well", {(5.9f + 2.7f + h) / 2.0f, 3.2f, 0.0f}, {0.4f, 0.18f, 2.0f * h}, stone},
        {"turning landing", {5.9f, 1.72f, -2.875f}, {5.15f, 0.18f, 1.8f}, stone},
        {"top landing", {5.9f, 3.32f, 3.1f}, {5.15f, 0.18f, 2.0f}, stone},
        {"side glazing", {h, 1.9f, 0.0f}, {0.12f, 1.4f, 2.0f * h - 0.5f}, QNV14Materials::get_mat("glass")},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        const engine::MeshInstance3D* mesh = mesh_at(top, p.centre, p.size);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->material_override, p.material);
    }
    // Treads and every railing: stone steps, paint rails.
    size_t treads = 0;
    size_t rails = 0;
    for (auto* mesh : all_under<engine::MeshInstance3D>(top)) {
        // Rails are recognised by their own name or by a "SafetyRailing" parent. They are sorted
        // out first, so the size test for treads sees only the remaining meshes.
        const bool rail = mesh->name.rfind("Handrail", 0) == 0 || mesh->name.rfind("MiddleRail", 0) == 0 ||
                          (mesh->get_parent() != nullptr && mesh->get_parent()->name.rfind("SafetyRailing", 0) == 0);
        if (rail) {
            ++rails;
            // Compares the style rather than the material instance, as no particular paint colour
            // is demanded here.
            EXPECT_EQ(kit_nodes::style(*mesh), QNV14Materials::style_of("paint")) << mesh->name;
        } else if (std::abs(mesh->scale().z - 0.57f) < 1e-3f && std::abs(mesh->scale().y - 0.18f) < 1e-3f) {
            ++treads;
            EXPECT_EQ(mesh->material_override, stone);
        }
    }
    // Twenty steps per storey over three storeys, 60 in all. The exact count also shows that the
    // size test picked up nothing else and that no tread was missed.
    EXPECT_EQ(treads, 3u * 20u);
    EXPECT_GT(rails, 0u);
}

} // namespace
