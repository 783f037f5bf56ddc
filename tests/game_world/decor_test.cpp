// The household items, the interiors every home gets by era and floors, and the era's showcase home.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/records.h"
#include "game/geometry/v14_materials.h"
#include "game/world/furnishing.h"
#include "game/world/v18_catalog.h"
#include "game/world/v24_decor.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;

// Gives the tests a playing world whose world, game and tree members come from the base fixture.
// Builders are run on it and the resulting nodes are inspected, so what a test puts into the zone,
// the home points or the game state stays there for its later cases unless it is cleared.
class DecorTest : public testing_env::PlayingWorldTest {
protected:
    // Writes straight into the game state, so it has to come before the build: the furniture is
    // chosen while the home is being made.
    void set_era(int era) { game->state["era"] = era; }
    // Looks among the direct children only. A home without furniture gives null, since
    // dynamic_cast passes null through, and callers assert on that.
    engine::Node3D* furniture_of(const engine::Node3D* home) const {
        return dynamic_cast<engine::Node3D*>(home->find_child(QNV24Decor::FURNITURE, false));
    }
};

// Counts direct children only, unlike collect_meshes, which goes all the way down. A body nested
// inside another node would not be counted.
size_t count_bodies(const engine::Node* node) {
    size_t n = 0;
    for (const auto& child : node->get_children()) {
        n += dynamic_cast<const engine::StaticBody3D*>(child.get()) != nullptr ? 1 : 0;
    }
    return n;
}

// Every mesh below the node.
void collect_meshes(engine::Node* node, std::vector<engine::MeshInstance3D*>& out) {
    // Depth first, parents before their children. The starting node itself is not collected, and
    // out is appended to without being cleared, so callers pass an empty vector.
    for (const auto& child : node->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            out.push_back(mesh);
        }
        // Runs for meshes and other nodes alike, so meshes hanging below bodies or other meshes
        // are found too.
        collect_meshes(child.get(), out);
    }
}

} // namespace

TEST_F(DecorTest, ItemsHaveTheirPartsCollidersAndGlass) {
    struct Case {
        const char* id;
        size_t parts; // meshes
        size_t solid; // colliders with collision on
        size_t glass; // meshes drawn with the glass material
    };
    // The tech shower, for example, must have 9 meshes, 2 of them glass, in both runs, with 7
    // bodies when collision is on and none when it is off.
    const std::vector<Case> cases = {
        {"v24_bath_stone", 6, 5, 0},  {"v24_bucket", 7, 5, 0},   {"v24_wc", 4, 2, 0},
        {"v24_sink", 5, 2, 0},        {"v24_latrine", 3, 1, 0},  {"v24_shower", 7, 6, 2},
        {"v24_shower_tech", 9, 7, 2}, {"v24_bed_reed", 8, 6, 0}, {"v24_lantern", 7, 1, 0},
    };
    // Glass parts are recognised by comparing their override with this material, so an item whose
    // glass came from elsewhere would count as having none.
    const auto glass = QNV14Materials::get_mat("glass");
    for (const Case& c : cases) {
        // Switching collision off may remove the bodies but must leave the mesh and glass counts
        // as they are.
        for (const bool collision : {false, true}) {
            auto* node = world->zone->add_new<engine::Node3D>(c.id);
            // Built through the catalogue, as a placed structure is.
            QNFurnishing::make(node, c.id, collision);
            std::vector<engine::MeshInstance3D*> parts;
            collect_meshes(node, parts);
            EXPECT_EQ(parts.size(), c.parts) << c.id;
            EXPECT_EQ(count_bodies(node), collision ? c.solid : 0u) << c.id;
            // count_if returns a signed difference, hence the cast of the expected count.
            EXPECT_EQ(
                std::count_if(parts.begin(), parts.end(), [&](const auto* m) { return m->material_override == glass; }),
                static_cast<std::ptrdiff_t>(c.glass))
                << c.id;
        }
    }
}

TEST_F(DecorTest, InteriorsFollowTheEraAndTheFloors) {
    struct Item {
        const char* name;
        glm::vec3 at;
    };
    struct Case {
        const char* name;
        const char* home;
        int era;
        std::vector<Item> items; // exactly these, in order
    };
    // Items keep their x and z from home to home, while the floors decide y. With no floor height
    // given, storeys are 3.2 apart above a base of 0.09: the castle's bath stands at 0.09 + 3.2 =
    // 3.29 and its bed one storey higher at 0.09 + 6.4 = 6.49. Homes of two floors have both on
    // the upper one, and the lodge's loft has its own level of 3.15.
    const std::vector<Case> cases = {
        {"a prehistoric cave home on the ground",
         "cavehome",
         0,
         {{"v24_basin_primitive", {-2.6f, 0.09f, -2.7f}},
          {"v24_bed_reed", {-2.7f, 0.09f, 0.8f}},
          {"v24_bucket", {-1.0f, 0.09f, -2.9f}},
          {"table", {-0.2f, 0.09f, 0.3f}},
          {"chair", {-0.2f, 0.09f, 1.6f}}}},
        {"a medieval lodge on its loft",
         "lodge",
         1,
         {{"v24_bath_wood", {-2.6f, 3.15f, -2.7f}},
          {"v24_bed_linen", {-2.7f, 3.15f, 0.8f}},
          {"v24_bucket", {-1.0f, 3.15f, -2.9f}},
          {"v24_latrine", {0.7f, 3.15f, -2.9f}},
          {"table", {-0.2f, 3.15f, 0.3f}},
          {"chair", {-0.2f, 3.15f, 1.6f}}}},
        {"a castle of three floors without a floor height",
         "castle",
         3,
         {{"v24_bath_stone", {-2.6f, 3.29f, -2.7f}},
          {"v24_bed_linen", {-2.7f, 6.49f, 0.8f}},
          {"v24_bucket", {-1.0f, 3.29f, -2.9f}},
          {"v24_latrine", {0.7f, 3.29f, -2.9f}},
          {"table", {-0.2f, 3.29f, 0.3f}},
          {"chair", {-0.2f, 3.29f, 1.6f}}}},
        {"a future home without a toilet",
         "techhome",
         2,
         {{"v24_shower_tech", {-2.6f, 0.09f, -2.7f}},
          {"v24_bed_tech", {-2.7f, 0.09f, 0.8f}},
          {"table", {-0.2f, 0.09f, 0.3f}},
          {"chair", {-0.2f, 0.09f, 1.6f}}}},
        {"a present villa",
         "villa",
         4,
         {{"v24_shower", {-2.6f, 3.29f, -2.7f}},
          {"v24_bed_linen", {-2.7f, 3.29f, 0.8f}},
          {"v24_wc", {-1.0f, 3.29f, -2.9f}},
          {"v24_sink", {0.4f, 3.29f, -2.8f}},
          {"table", {-0.2f, 3.29f, 0.3f}},
          {"chair", {-0.2f, 3.29f, 1.6f}}}},
        {"an industrial bunker home",
         "bunkerhome",
         5,
         {{"v24_bath_wood", {-2.6f, 3.29f, -2.7f}},
          {"v24_bed_linen", {-2.7f, 3.29f, 0.8f}},
          {"table", {-0.2f, 3.29f, 0.3f}},
          {"chair", {-0.2f, 3.29f, 1.6f}}}},
    };
    for (const Case& c : cases) {
        set_era(c.era);
        auto* home = world->zone->add_new<engine::Node3D>(c.home);
        QNFurnishing::make(home, c.home, true);
        const engine::Node3D* furniture = furniture_of(home);
        ASSERT_NE(furniture, nullptr) << c.name;
        // Stops the test on a wrong count, which keeps the indexed loop within both lists and also
        // catches surplus items.
        ASSERT_EQ(furniture->get_child_count(), c.items.size()) << c.name;
        for (size_t k = 0; k < c.items.size(); ++k) {
            const auto* item = dynamic_cast<const engine::Node3D*>(furniture->get_child(k));
            ASSERT_NE(item, nullptr);
            // Compared by index, so a change in the order of building fails here even when the
            // same items are present.
            EXPECT_EQ(item->name, c.items[k].name) << c.name;
            EXPECT_NEAR(item->position().x, c.items[k].at.x, 1e-4) << c.name << " " << c.items[k].name;
            EXPECT_NEAR(item->position().y, c.items[k].at.y, 1e-4) << c.name << " " << c.items[k].name;
            EXPECT_NEAR(item->position().z, c.items[k].at.z, 1e-4) << c.name << " " << c.items[k].name;
            EXPECT_GT(item->get_child_count(), 0u) << c.items[k].name << " is built";
        }
    }
}

TEST_F(DecorTest, AModuleFurnishesByItsOwnFloorCount) {
    struct Case {
        Variant floors;
        Variant height;
        float living;
        float sleeping;
    };
    // Null means that the meta is not set. Living goes to the second floor and sleeping to the
    // third, as far as the module has them: 4 floors of 3.0 give 0.09 + 3.0 = 3.09 and 0.09 + 6.0
    // = 6.09, not the topmost floor. Text or a negative number as the floor count puts everything
    // on the ground at 0.09.
    const std::vector<Case> cases = {
        {Variant(), Variant(), 0.09f, 0.09f}, {2, Variant(), 3.29f, 3.29f},  {4, 3.0, 3.09f, 6.09f},
        {"many", Variant(), 0.09f, 0.09f},    {-3, Variant(), 0.09f, 0.09f},
    };
    for (const Case& c : cases) {
        auto* module = world->zone->add_new<engine::Node3D>("module");
        // Leaving the meta out, rather than storing a null, tests the default for a module that
        // never had one.
        if (!c.floors.is_null()) {
            module->set_meta("v11_floors", c.floors);
        }
        if (!c.height.is_null()) {
            module->set_meta("v48_floor_height", c.height);
        }
        // The era is passed in here, so the game state needs no set_era; era 0 is why the
        // primitive basin and the reed bed are looked up below.
        QNV24Decor::interior(module, 0, false);
        const engine::Node3D* furniture = furniture_of(module);
        ASSERT_NE(furniture, nullptr);
        const auto* bath = dynamic_cast<const engine::Node3D*>(furniture->find_child("v24_basin_primitive", false));
        const auto* bed = dynamic_cast<const engine::Node3D*>(furniture->find_child("v24_bed_reed", false));
        ASSERT_NE(bath, nullptr);
        ASSERT_NE(bed, nullptr);
        EXPECT_NEAR(bath->position().y, c.living, 1e-4) << c.floors;
        EXPECT_NEAR(bed->position().y, c.sleeping, 1e-4) << c.floors;
        EXPECT_EQ(count_bodies(bed), 0u) << "no colliders asked";
    }
}

TEST_F(DecorTest, TheShowcaseStandsAtTheEraSiteAndRegistersItsHome) {
    struct Case {
        int era;
        const char* home;
        glm::vec2 site;
        bool door;
    };
    // Era 4 has a site of its own, the cave home has no door to register, and era 7 lies beyond
    // the last era and is treated as era 5.
    const std::vector<Case> cases = {
        {0, "cavehome", {32.0f, 46.0f}, false}, {1, "lodge", {32.0f, 46.0f}, true},
        {2, "techhome", {32.0f, 46.0f}, true},  {4, "villa", {-92.0f, 81.0f}, true},
        {7, "lodge", {32.0f, 46.0f}, true},
    };
    for (const Case& c : cases) {
        set_era(c.era);
        // Both lists are emptied because the size checks below expect this showcase's entries
        // alone; those of the previous case would add to them.
        world->home_points.clear();
        world->interactables.clear();
        engine::Node3D* node = QNV24Decor::showcase(*world);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->name, QNV24Decor::SHOWCASE);
        EXPECT_EQ(node->get_parent(), world->zone.get());
        EXPECT_EQ(node->get_meta("dynamic_geometry"), true);
        // Era 7 becomes 5, so its uid is v24_decor_home_5 and its ground is looked up for era 5.
        const int era = std::min(c.era, 5);
        // The site is a flat pair, so its y is the world's z; the height comes from the ground
        // lookup.
        const glm::vec3 ground = QNV18Catalog::ground(&tree, era, c.site.x, c.site.y);
        ASSERT_GE(ground.y, 0.0f) << "the site is dry, era " << c.era;
        EXPECT_NEAR(node->position().x, c.site.x, 1e-4);
        EXPECT_NEAR(node->position().z, c.site.y, 1e-4);
        EXPECT_NEAR(node->position().y, ground.y, 1e-4);

        const std::string uid = "v24_decor_home_" + std::to_string(era);
        ASSERT_EQ(world->home_points.size(), 1u) << c.era;
        EXPECT_EQ(world->home_points[0].data, (Variant{{"id", c.home}, {"uid", uid}}));
        ASSERT_EQ(world->interactables.size(), c.door ? 1u : 0u) << c.era;
        if (c.door) {
            // The door's uid is the home's uid plus a suffix, and the same text is the key under
            // which its saved state lies in the flags.
            EXPECT_EQ(engine::text_field(world->interactables[0].data, "uid"), uid + "_door");
        }
        ASSERT_NE(furniture_of(node), nullptr) << "furnished, era " << c.era;

        const auto* label = node->find_child_of_type<engine::Label3D>(false);
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->position().y, 3.2f, 1e-5);
        EXPECT_NEAR(label->position().z, 5.0f, 1e-5);
        EXPECT_EQ(label->text, QNV24Decor::SHOWCASE_LABEL);
        EXPECT_EQ(label->modulate, engine::Color::hex("e7ddbd"));
        EXPECT_EQ(label->font_size, 20);
        std::vector<engine::MeshInstance3D*> parts;
        collect_meshes(node, parts);
        ASSERT_FALSE(parts.empty());
        // The search is recursive, so the limit must have reached the furniture and the door as
        // well as the walls.
        for (const auto* mesh : parts) {
            EXPECT_FLOAT_EQ(mesh->visibility_range_end, QNV24Decor::SHOWCASE_RANGE) << mesh->name;
        }
        node->queue_free();
        // The node is only queued for freeing; a step of zero length lets that happen before the
        // next case builds, without advancing time.
        tree.step(0.0);
    }
}

TEST_F(DecorTest, TheShowcaseDoorKeepsItsSavedState) {
    struct Case {
        Variant flag;
        bool open;
    };
    // A door with no saved flag starts open, and a saved false closes it. The text is not a
    // boolean, yet it must leave the door open.
    const std::vector<Case> cases = {{Variant(), true}, {false, false}, {true, true}, {"yes", true}};
    set_era(1);
    for (const Case& c : cases) {
        // A reference into the game state, so the edits below are what the showcase reads when it
        // is built.
        Variant& flags = records::object_at(game->state, "flags");
        // Removes what an earlier case saved; otherwise a case without a flag would see the old
        // value. The 1 in the key is the era set above.
        flags.erase("v24_decor_home_1_door");
        if (!c.flag.is_null()) {
            flags["v24_decor_home_1_door"] = c.flag;
        }
        engine::Node3D* node = QNV24Decor::showcase(*world);
        const auto* door = dynamic_cast<const engine::Node3D*>(node->find_child("HomeDoor", false));
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->get_meta("door_open"), c.open) << c.flag;
        const auto* leaf = dynamic_cast<const engine::Node3D*>(door->find_child("DoorLeaf", false));
        // The leaf's turn is checked besides the meta, so the recorded state and the visible door
        // cannot drift apart.
        EXPECT_NEAR(leaf->rotation().y, c.open ? QNFurnishing::OPEN_TURN : 0.0f, 1e-5) << c.flag;
        node->queue_free();
        tree.step(0.0);
    }
}

TEST_F(DecorTest, TheEraLoadBuildsTheShowcaseOnce) {
    set_era(2);
    ASSERT_TRUE(zone_builders::v24_decor_showcase(*world, 0));
    size_t showcases = 0;
    // Counted by name among the zone's direct children, because a lookup by name would not reveal
    // a second showcase.
    for (const auto& child : world->zone->get_children()) {
        showcases += child->name == QNV24Decor::SHOWCASE ? 1 : 0;
    }
    EXPECT_EQ(showcases, 1u);
    // The list is not cleared beforehand here, so a single entry also means that the fixture
    // brings no home points of its own.
    ASSERT_EQ(world->home_points.size(), 1u);
    EXPECT_EQ(engine::text_field(world->home_points[0].data, "uid"), "v24_decor_home_2");
}
