// The furniture catalogue: what each piece is built of by era, the footprints every side reads, doors new and
// placed (the glass one too), registration, and what using each piece does solo and online.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/online/v18_online_ui_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/ui/v27_storage.h"
#include "game/world/construction.h"
#include "game/world/furnishing.h"
#include "game/world/v16_building.h"
#include "game/world/v18_catalog.h"
#include "game/world/v24_decor.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;

// Builds furniture in a playing world, registers it, uses it, and reads the outcome from wherever
// that use leaves its mark. The usual path is built() for the meshes, register_item() for the
// entry in world->interactables, then interact() with that entry. Results show up in game->state
// (health, food, door flags), in the door's meta and leaf angle, in the notices, in the open
// screen or in the messages sent online. Era and player position are read from shared state, so a
// test sets them before it builds or uses a piece. The mesh checks go by child index and so depend
// on the order in which the builders add parts.
class FurnishingTest : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        // Without physics the player stays exactly where a test puts it, which the door tests need
        // because closing depends on the player's distance.
        world->player->set_physics_process(false);
        // Thirty metres from the origin, where pieces are built by default, so a door there can be
        // closed unless a test moves the player nearer.
        world->player->set_global_position({0.0f, 1.0f, 30.0f});
        // Cleared before each test as well as after it, so a record left by another suite cannot
        // pass for this one's.
        QNV18OnlineUI::opened.clear();
    }
    // The online storage window's record is process-wide: leave it empty for the suites that follow.
    void TearDown() override { QNV18OnlineUI::opened.clear(); }

    // Call it before building: the tiles are picked while a piece is made, and one that already
    // stands is not repainted by these tests.
    void set_era(int era) { game->state["era"] = era; }

    engine::Node3D* built(const std::string& id, const glm::vec3& at = glm::vec3(0.0f)) {
        auto* node = world->zone->add_new<engine::Node3D>(id);
        node->set_position(at);
        // Collision is on here; a test that wants a piece without colliders has to call make()
        // itself.
        return QNFurnishing::make(node, id, true);
    }

    // A built and registered piece's entry, as the world's interact action hands it over.
    NodeEntry& placed(const std::string& id, const std::string& uid, const glm::vec3& at = glm::vec3(0.0f)) {
        QNFurnishing::register_item(*world, built(id, at), id, uid);
        // Takes the newest entry for the one just registered, so the id must be of a piece that
        // gets an entry: a table does, a cavehome or floor_upper does not. The reference points
        // into the world's own list, so use it before registering anything further.
        return world->interactables.back();
    }

    // The open menu (a chest's dialog with its uid), else the last screen recorded.
    std::string last_screen() const {
        // The storage dialog is checked first because its menu name alone does not tell which
        // chest is open. A fridge with uid cold_1 gives "storage:cold_1", and with nothing open
        // the result is the empty string.
        if (ui->current_menu == QNV27Storage::MENU) {
            return "storage:" + ui->storage_dialog->uid;
        }
        return ui->current_menu;
    }
    double hp() const { return engine::float_field(game->state, "hp"); }
};

// The direct mesh children of a node, in order.
std::vector<engine::MeshInstance3D*> meshes(const engine::Node* node) {
    // Looks one level down, so the meshes of a door's leaf are not among the door's own. Lights,
    // bodies and plain nodes are skipped and take up no index.
    std::vector<engine::MeshInstance3D*> found;
    for (const auto& child : node->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            found.push_back(mesh);
        }
    }
    return found;
}

bool has_tile(const engine::MeshInstance3D* mesh, int tile, const engine::Color& tint = engine::Color::white()) {
    // Compares the material itself and not its look, which works because get_mat hands back the
    // same shared material for the same arguments. The 1.2 and true must therefore match what the
    // builders pass, or a piece with the right tile still fails.
    return mesh->material_override == QNMaterials::get_mat(tile, tint, 1.2f, true, QNMaterials::metallic_of(tile));
}

engine::Node3D* leaf_of(const engine::Node* door) {
    // Null when the door has no such child or the child is not a Node3D, so callers that are not
    // sure of a leaf assert on it first.
    return dynamic_cast<engine::Node3D*>(door->find_child("DoorLeaf", false));
}

void expect_vec(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    // Each axis is checked apart with a tolerance of 1e-4, so a failure names the axis that is
    // off; the checks are not fatal and the loop goes on.
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Building

TEST_F(FurnishingTest, TheFurnitureMaterialAndTheFlameFollowTheEra) {
    struct Case {
        int era;
        int table_tile;
        int rug_tile;
        const char* flame;
        const char* inner;
    };
    // Era 2 alone differs among these rows. Era 4 is listed to show that later eras go back to the
    // first look, so the choice is not "2 and up".
    const std::vector<Case> cases = {{0, 4, 10, "ff9b32", "ffd96d"},
                                     {1, 4, 10, "ff9b32", "ffd96d"},
                                     {2, 12, 13, "63e3fc", "c1f7ff"},
                                     {4, 4, 10, "ff9b32", "ffd96d"}};
    for (const Case& c : cases) {
        set_era(c.era);
        const auto table = meshes(built("table"));
        // One top and four legs. The count is asserted first so that a missing part cannot slip
        // through the loop below unseen.
        ASSERT_EQ(table.size(), 5u) << c.era;
        for (const auto* part : table) {
            EXPECT_TRUE(has_tile(part, c.table_tile)) << "era " << c.era;
        }
        EXPECT_TRUE(has_tile(meshes(built("rug")).front(), c.rug_tile, engine::Color::hex("d8be91"))) << c.era;
        const engine::Node3D* torch = built("torch");
        const auto torch_parts = meshes(torch);
        // A fatal check, as the lines below index parts 0 to 2 and would read past the end of a
        // shorter list.
        ASSERT_EQ(torch_parts.size(), 3u) << c.era;
        EXPECT_TRUE(has_tile(torch_parts[0], 4)) << "the post stays wooden, era " << c.era;
        // The tall outer cone in the flame's own colour, the short inner one paler.
        EXPECT_EQ(torch_parts[1]->material_override, QNVisual::mat(engine::Color::hex(c.flame), 1.5f)) << c.era;
        EXPECT_EQ(torch_parts[2]->material_override, QNVisual::mat(engine::Color::hex(c.inner), 1.0f)) << c.era;
        expect_vec(torch_parts[1]->scale(), {0.23f, 0.7f, 0.23f}, "the outer cone");
        expect_vec(torch_parts[2]->scale(), {0.35f, 0.42f, 0.33f}, "the inner cone");
        const auto* light = torch->find_child_of_type<engine::OmniLight3D>();
        ASSERT_NE(light, nullptr);
        // The light takes the outer flame's colour, so in era 2 both turn to 63e3fc together.
        EXPECT_EQ(light->light_color, engine::Color::hex(c.flame)) << c.era;
        EXPECT_FLOAT_EQ(light->omni_range, 6.0f);
        EXPECT_FLOAT_EQ(light->light_energy, 1.0f);
        expect_vec(light->position(), {0.0f, 2.1f, 0.0f}, "the torch light");
    }
}

TEST_F(FurnishingTest, PiecesGetTheirCollidersOnlyWhenAsked) {
    struct Case {
        const char* id;
        size_t solid; // colliders with collision on
    };
    // Table: top and legs; chair: seat, back, legs; fridge: sides, back, shelves, door; forge: base, sides, top,
    // chimney; torch: its post.
    const std::vector<Case> cases = {{"table", 5}, {"workbench", 5}, {"chair", 6},   {"fridge", 9},
                                     {"forge", 5}, {"torch", 1},     {"planter", 0}, {"rug", 0}};
    for (const Case& c : cases) {
        // Each piece is made both ways, which shows that the flag alone adds the bodies. The
        // planter and the rug stay at 0 even when collision is asked for, so they can be walked
        // through.
        for (const bool collision : {false, true}) {
            auto* node = world->zone->add_new<engine::Node3D>(c.id);
            QNFurnishing::make(node, c.id, collision);
            size_t bodies = 0;
            for (const auto& child : node->get_children()) {
                // Counts direct children, as the colliders lie beside the meshes under the piece's
                // node.
                bodies += dynamic_cast<engine::StaticBody3D*>(child.get()) != nullptr ? 1 : 0;
            }
            EXPECT_EQ(bodies, collision ? c.solid : 0u) << c.id << (collision ? " solid" : " open");
        }
    }
}

TEST_F(FurnishingTest, FootprintsAreThoseEverySideReads) {
    struct Case {
        const char* id;
        glm::vec3 size;
    };
    const std::vector<Case> cases = {
        {"chair", {0.9f, 1.6f, 0.9f}},         {"castle", {13.5f, 11.0f, 13.5f}},
        {"villa", {13.5f, 7.5f, 13.5f}},       {"bunkerhome", {13.5f, 7.5f, 13.5f}},
        {"lodge", {8.5f, 6.5f, 8.5f}},         {"cavehome", {8.5f, 4.5f, 8.5f}},
        {"techhome", {8.5f, 4.5f, 8.5f}},      {"rug", {2.4f, 0.04f, 1.7f}},
        {"table", {2.0f, 1.0f, 1.1f}},         {"workbench", {2.0f, 1.8f, 1.1f}},
        {"fridge", {1.5f, 2.2f, 0.65f}},       {"sofa", {2.0f, 1.3f, 0.9f}},
        {"furnace", {1.7f, 2.6f, 1.4f}},       {"stairs", {2.5f, 3.1f, 6.4f}},
        {"floor_upper", {3.0f, 0.2f, 3.0f}},   {"gate", {3.8f, 2.8f, 0.35f}},
        {"torch", {0.3f, 1.7f, 0.3f}},         {"door", {0.9f, 1.6f, 0.9f}},
        {"v24_sink", {0.72f, 1.2f, 0.72f}},    {"v24_bed_tech", {1.1f, 0.7f, 2.1f}},
        {"v24_bath_wood", {2.0f, 0.7f, 1.0f}}, {"v24_shower", {1.2f, 2.3f, 1.2f}},
        {"v24_lantern", {0.3f, 0.55f, 0.3f}},
    };
    for (const Case& c : cases) {
        expect_vec(QNFurnishing::size_of(c.id), c.size, c.id);
        // The server's extent of a quarter turn swaps width and depth (a door is sized as the wall it sits in).
        if (std::string(c.id) == "door") {
            continue;
        }
        // A quarter turn keeps the height and swaps the other two: the fridge, 1.5 x 2.2 x 0.65,
        // becomes 0.65 x 2.2 x 1.5. This ties the solo sizes to the online catalogue, so a size
        // changed in one place alone fails here.
        expect_vec(QNV18Catalog::extent(c.id, 1), {c.size.z, c.size.y, c.size.x}, std::string("extent ") + c.id);
    }
    // The decor items close the furniture list, in their order.
    for (size_t k = 0; k < QNV24Decor::IDS.size(); ++k) {
        // The decor ids start at index 14, after the fourteen older pieces. Adding a piece before
        // them shifts the offset, and a changed order on either side breaks the match.
        EXPECT_EQ(QNFurnishing::SMALL[14 + k], QNV24Decor::IDS[k]);
    }
}

TEST_F(FurnishingTest, ANewHomeHasItsDoorOpenAndAPlacedDoorIsClosed) {
    struct Case {
        const char* id;
        const char* door_node; // "" for the node itself
        bool open;
        float width; // of the lintel
    };
    const std::vector<Case> cases = {{"door", "", false, 3.0f},
                                     {"gate", "", false, 3.8f},
                                     {"lodge", "HomeDoor", true, 3.0f},
                                     {"techhome", "HomeDoor", true, 3.0f},
                                     {"villa", "HomeDoor", true, 3.8f}};
    for (const Case& c : cases) {
        engine::Node3D* node = built(c.id);
        // An empty name, told by its first character being the terminator, means the piece is
        // itself the door; otherwise the door is a child of the home.
        engine::Node3D* door =
            *c.door_node != 0 ? dynamic_cast<engine::Node3D*>(node->find_child(c.door_node, false)) : node;
        ASSERT_NE(door, nullptr) << c.id;
        const engine::Node3D* leaf = leaf_of(door);
        ASSERT_NE(leaf, nullptr) << c.id;
        EXPECT_EQ(door->get_meta("door_open"), c.open) << c.id;
        // The meta and the leaf's angle hold the same fact twice, so both are checked: one is what
        // the rules read, the other is what the player sees.
        EXPECT_NEAR(leaf->rotation().y, c.open ? QNFurnishing::OPEN_TURN : 0.0f, 1e-5) << c.id;
        // The hinge lies 0.24 m in from the left end of the lintel: a width of 3 m gives -1.5 +
        // 0.24 = -1.26, and 3.8 m gives -1.66.
        EXPECT_NEAR(leaf->position().x, -c.width / 2.0f + 0.24f, 1e-5) << "hinged at the left jamb, " << c.id;
        // The lintel is the third mesh directly under the door, so adding a part before it moves
        // the index.
        EXPECT_NEAR(meshes(door)[2]->scale().x, c.width, 1e-5) << "the lintel of " << c.id;
    }
    // The cave has a doorway but no door, which is also why its registration yields no usable
    // entry.
    EXPECT_EQ(built("cavehome")->find_child("HomeDoor", false), nullptr);
}

TEST_F(FurnishingTest, EachSmallHomeHasItsOwnWallsRoofAndWindows) {
    struct Case {
        const char* id;
        int floor_tile;
        int wall_tile;
        float height;
        int roof_tile;    // 0: the cave's stone slab, no posts or windows
        const char* pane; // the window panes' glow colour
    };
    const std::vector<Case> cases = {
        {"cavehome", 2, 2, 3.5f, 0, ""}, {"lodge", 4, 9, 6.3f, 4, "f7b656"}, {"techhome", 4, 12, 3.5f, 12, "63d5ef"}};
    for (const Case& c : cases) {
        set_era(2); // the shells keep their own tiles whatever the furniture's era
        const auto parts = meshes(built(c.id));
        // The floor, a side wall, a front wall beside the doorway, the other two, the back wall, the lintel wall.
        ASSERT_GE(parts.size(), 7u) << c.id;
        EXPECT_TRUE(has_tile(parts[0], c.floor_tile)) << c.id;
        // Parts 1 to 6 are the six wall pieces, which share one tile; part 0 is the floor with a
        // tile of its own.
        for (size_t k = 1; k < 7; ++k) {
            EXPECT_TRUE(has_tile(parts[k], c.wall_tile)) << c.id << " wall " << k;
        }
        EXPECT_NEAR(parts[1]->scale().y, c.height, 1e-5) << c.id;
        // The centre less half the height is the lower edge of the lintel wall. It sits at 2.8 m
        // in all three homes, though the lodge's walls are 6.3 m high and the others' 3.5 m.
        EXPECT_NEAR(parts[6]->position().y - parts[6]->scale().y / 2.0f, 2.8f, 1e-5) << "the doorway's head, " << c.id;
        if (c.roof_tile == 0) {
            // Seven shell parts, five domes, one slab and two boulders make 15, which puts the
            // slab at index 7 + 5 = 12.
            ASSERT_EQ(parts.size(), 15u) << "five domes, the slab and two boulders";
            EXPECT_TRUE(has_tile(parts[12], 2));
            EXPECT_NEAR(parts[12]->position().y, 3.72f, 1e-5);
            continue;
        }
        // The roof, six posts, then a frame and its pane on either side of the door (the lodge's loft follows).
        ASSERT_GE(parts.size(), 18u) << c.id;
        EXPECT_TRUE(has_tile(parts[7], c.roof_tile)) << c.id;
        // The roof's centre lies 0.08 m above the wall tops: 6.38 m for the lodge and 3.58 m for
        // the techhome.
        EXPECT_NEAR(parts[7]->position().y, c.height + 0.08f, 1e-5) << c.id;
        // Index 7 is the roof and 8 to 13 are the posts, so the frames fall on 14 and 16 and their
        // panes on 15 and 17.
        for (const size_t pane : {15u, 17u}) {
            EXPECT_EQ(parts[pane]->material_override, QNVisual::mat(engine::Color::hex(c.pane), 0.4f)) << c.id;
        }
    }
}

TEST_F(FurnishingTest, AGlassDoorHasAClearLeafAndAnOpaqueHandle) {
    auto* node = world->zone->add_new<engine::Node3D>("glass_door");
    // This door comes from the V16 builder and not from QNFurnishing::make, yet it has to offer
    // the same DoorLeaf child and door_open meta.
    QNV16Building::make(node, "glass_door", true);
    const engine::Node3D* leaf = leaf_of(node);
    ASSERT_NE(leaf, nullptr);
    const auto parts = meshes(leaf);
    ASSERT_EQ(parts.size(), 2u);
    // Both materials are asserted before they are followed, since a mesh may have no override and
    // the pointer would then be null.
    ASSERT_NE(parts[0]->material_override, nullptr);
    ASSERT_NE(parts[1]->material_override, nullptr);
    EXPECT_TRUE(parts[0]->material_override->is_transparent()) << "the panel";
    EXPECT_FALSE(parts[1]->material_override->is_transparent()) << "the handle";
    EXPECT_TRUE(has_tile(parts[1], 7));
    EXPECT_EQ(node->get_meta("door_open"), false);
}

TEST_F(FurnishingTest, RegistrationMakesHomePointsAndUsableEntries) {
    struct Case {
        const char* id;
        size_t home_points;
        std::vector<Variant> entries; // without their node
    };
    // A home gives a home point, plus an entry for its door under the home's uid with "_door"
    // added. The cavehome gives the point alone, and a gate is its own door and keeps the plain
    // uid. The upper floor gives neither, as there is nothing to use.
    const std::vector<Case> cases = {
        {"lodge",
         1,
         {Variant{{"type", "furniture"}, {"id", "door"}, {"uid", "u_door"}, {"text", "O ușă: deschide / închide"}}}},
        {"cavehome", 1, {}},
        {"castle",
         1,
         {Variant{{"type", "furniture"}, {"id", "door"}, {"uid", "u_door"}, {"text", "O ușă: deschide / închide"}}}},
        {"table", 0, {Variant{{"type", "furniture"}, {"id", "table"}, {"uid", "u"}, {"text", "Folosește Masă"}}}},
        {"v24_wc", 0, {Variant{{"type", "furniture"}, {"id", "v24_wc"}, {"uid", "u"}, {"text", "Folosește Toaletă"}}}},
        {"gate", 0, {Variant{{"type", "furniture"}, {"id", "gate"}, {"uid", "u"}, {"text", "Folosește Poartă"}}}},
        {"floor_upper", 0, {}},
    };
    for (const Case& c : cases) {
        // Both lists are emptied for each case, so the counts and index 0 speak of this piece
        // alone.
        world->home_points.clear();
        world->interactables.clear();
        engine::Node3D* node = built(c.id);
        QNFurnishing::register_item(*world, node, c.id, "u");
        ASSERT_EQ(world->home_points.size(), c.home_points) << c.id;
        if (c.home_points > 0) {
            EXPECT_EQ(world->home_points[0].node.get(), node);
            EXPECT_EQ(world->home_points[0].data, (Variant{{"id", c.id}, {"uid", "u"}}));
        }
        ASSERT_EQ(world->interactables.size(), c.entries.size()) << c.id;
        for (size_t k = 0; k < c.entries.size(); ++k) {
            EXPECT_EQ(world->interactables[k].data, c.entries[k]) << c.id;
        }
    }
    // An id without a catalogue name is shown as it is, so an unknown piece still gets a readable
    // title.
    EXPECT_EQ(QNFurnishing::title("no_such_piece"), "no_such_piece");
}

// ---------------------------------------------------------------------------------------------------------
// Use

TEST_F(FurnishingTest, ADoorCloseByOpensButDoesNotClose) {
    struct Case {
        const char* name;
        bool open;
        float distance;
        bool open_after;
        std::string notice;
    };
    // The limit lies somewhere between 1.2 m and 2 m and holds for closing alone: opening works
    // from either distance, while closing from 1.2 m leaves the door open and shows the notice.
    const std::vector<Case> cases = {
        {"closing from 1.2 m", true, 1.2f, true, QNFurnishing::STEP_BACK},
        {"opening from 1.2 m", false, 1.2f, true, ""},
        {"closing from 2 m", true, 2.0f, false, ""},
        {"opening from 2 m", false, 2.0f, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string uid = "door_" + std::to_string(n);
        // Doors stand 10 m apart and have their own uids, so neither the player's distance nor a
        // saved flag from one case reaches into the next.
        const glm::vec3 at{10.0f * static_cast<float>(n++), 0.0f, 0.0f};
        NodeEntry& entry = placed("door", uid, at);
        engine::Node3D* door = entry.node.get();
        door->set_meta("door_open", c.open);
        // Meta and leaf are set by hand to the same state. Reaching it through interact() would
        // write a flag and disturb the check at the end of the loop.
        leaf_of(door)->set_rotation({0.0f, c.open ? QNFurnishing::OPEN_TURN : 0.0f, 0.0f});
        world->player->set_global_position(at + glm::vec3(0.0f, 0.0f, c.distance));
        notices.clear();
        QNFurnishing::interact(*world, entry);
        EXPECT_EQ(door->get_meta("door_open"), c.open_after) << c.name;
        EXPECT_NEAR(leaf_of(door)->rotation().y, c.open_after ? QNFurnishing::OPEN_TURN : 0.0f, 1e-5) << c.name;
        EXPECT_EQ(last_notice(), c.notice) << c.name;
        // The flag is written when the door really moves. After the refused close it must still be
        // missing, which reads as a null Variant, and not be stored again as true.
        const Variant& flag = engine::field(engine::field(game->state, "flags"), uid);
        EXPECT_EQ(flag, c.open == c.open_after ? Variant() : Variant(c.open_after)) << c.name;
    }
}

TEST_F(FurnishingTest, AHomeDoorTogglesUnderItsDoorUid) {
    NodeEntry& entry = placed("lodge", "home_7");
    ASSERT_EQ(engine::text_field(entry.data, "uid"), "home_7_door");
    QNFurnishing::interact(*world, entry);
    // A home's door starts open, so the first use closes it. The player stands 30 m off, and the
    // step-back rule does not get in the way.
    EXPECT_EQ(entry.node->get_meta("door_open"), false);
    EXPECT_EQ(engine::field(engine::field(game->state, "flags"), "home_7_door"), false);
}

TEST_F(FurnishingTest, ASavedDoorStateComesBackWhenTheDoorIsBuiltAgain) {
    const Variant row{
        {"id", "door"}, {"era", 0}, {"pos", Variant::array({20.0, 0.0, 20.0})}, {"rotation", 0}, {"uid", "door_saved"}};
    // The row goes into the saved rows as well as into the world, so the state holds the door as a
    // placed piece and not just its flag.
    construction::saved_rows(*game).push_back(row);
    world->add_structure(row);
    ASSERT_EQ(world->structures.size(), 1u);
    auto entry = std::find_if(world->interactables.begin(), world->interactables.end(),
                              [](const NodeEntry& e) { return engine::text_field(e.data, "uid") == "door_saved"; });
    ASSERT_NE(entry, world->interactables.end());
    QNFurnishing::interact(*world, *entry);
    ASSERT_EQ(world->structures[0].node->get_meta("door_open"), true);

    // A fresh state read back from the file, and the piece built again from its row.
    game->state = Variant::object();
    ASSERT_TRUE(game->load_game());
    // The node is queued before the list is cleared, because the list is how the test reaches it.
    // The zero step below then frees it before the same row is built again.
    world->structures[0].node->queue_free();
    world->structures.clear();
    world->interactables.clear();
    tree.step(0.0);
    // The same row brings the same uid, which is the key under which the door finds its flag. With
    // a new uid it would come up closed.
    world->add_structure(row);
    ASSERT_EQ(world->structures.size(), 1u);
    const engine::Node3D* again = world->structures[0].node.get();
    EXPECT_EQ(again->get_meta("door_open"), true);
    EXPECT_NEAR(leaf_of(again)->rotation().y, QNFurnishing::OPEN_TURN, 1e-5);
}

TEST_F(FurnishingTest, RestingHealsEightAtATimeUpToTheMaximum) {
    const double top = game->max_hp();
    struct Case {
        const char* id;
        double from;
        double after_two;
    };
    // Two rests of 8 take top - 20 to top - 4. From top - 10 the second rest would pass the top
    // and stops there, and health already 5 above the maximum is left alone and not cut back.
    const std::vector<Case> cases = {{"chair", top - 20.0, top - 4.0},
                                     {"sofa", top - 10.0, top},
                                     {"rug", top, top},
                                     {"chair", top + 5.0, top + 5.0}};
    for (const Case& c : cases) {
        NodeEntry& entry = placed(c.id, "seat");
        game->state["hp"] = c.from;
        changes = 0;
        QNFurnishing::interact(*world, entry);
        QNFurnishing::interact(*world, entry);
        EXPECT_DOUBLE_EQ(hp(), c.after_two) << c.id << " from " << c.from;
        // A change is announced for each rest, even when health was already full and did not move.
        EXPECT_EQ(changes, 2) << c.id;
        EXPECT_EQ(last_notice(), QNFurnishing::RESTED);
    }
}

TEST_F(FurnishingTest, TheFurnaceCooksOneFoodOrSaysItNeedsSome) {
    const double top = game->max_hp();
    struct Case {
        int64_t food;
        double from;
        int64_t food_after;
        double hp_after;
        std::string notice;
    };
    // Cooking takes one food and gives 35 health, so top - 50 becomes top - 15, while top - 5
    // stops at the top and still costs the food. With no food nothing changes and no change is
    // announced.
    const std::vector<Case> cases = {{0, top - 50.0, 0, top - 50.0, QNFurnishing::NEED_FOOD},
                                     {2, top - 50.0, 1, top - 15.0, QNFurnishing::COOKED},
                                     {1, top - 5.0, 0, top, QNFurnishing::COOKED}};
    for (const Case& c : cases) {
        NodeEntry& entry = placed("furnace", "oven");
        records::object_at(game->state, "inventory")["food"] = c.food;
        game->state["hp"] = c.from;
        changes = 0;
        QNFurnishing::interact(*world, entry);
        EXPECT_EQ(engine::int_field(engine::field(game->state, "inventory"), "food"), c.food_after) << c.food;
        EXPECT_DOUBLE_EQ(hp(), c.hp_after) << c.food;
        EXPECT_EQ(changes, c.food > 0 ? 1 : 0);
        EXPECT_EQ(last_notice(), c.notice);
    }
}

TEST_F(FurnishingTest, EachPieceOpensItsScreenOrShowsItsName) {
    struct Case {
        const char* id;
        std::string screen;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"workbench", "equipment_craft", ""},
        {"forge", "equipment_craft", ""},
        {"wardrobe", "arsenal", ""},
        {"bookshelf", "journal", ""},
        {"terminal_decor", "journal", ""},
        {"fridge", "storage:cold_1", ""},
        {"table", "", "Decorațiune: Masă"},
        {"v24_bucket", "", "Decorațiune: Găleată"},
        {"aquarium", "", "Decorațiune: Acvariu"},
        {"statue_x", "", "Decorațiune: statue_x"},
    };
    for (const Case& c : cases) {
        ui->clear_modal();
        notices.clear();
        // A bare node is enough, as using these pieces goes by the entry's id. That also lets
        // statue_x, which has no name in the catalogue, run through the same loop.
        auto* node = world->zone->add_new<engine::Node3D>(c.id);
        // Put together by hand in the shape that registration gives, without going into
        // world->interactables. The uid matters to the fridge, which names the storage it opens.
        NodeEntry entry{engine::NodeRef<engine::Node3D>(node),
                        Variant{{"type", "furniture"}, {"id", c.id}, {"uid", "cold_1"}}};
        QNFurnishing::interact(*world, entry);
        // Clearing the menu beforehand matters here: the decorations open nothing, and an old
        // screen would otherwise still be the last one.
        EXPECT_EQ(last_screen(), c.screen) << c.id;
        EXPECT_EQ(last_notice(), c.notice) << c.id;
    }
}

TEST_F(FurnishingTest, OnlineOnlyDoorsWardrobesAndFridgesAreUsed) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    struct Case {
        const char* id;
        std::string screen;
        std::string online_storage;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"bookshelf", "", "", QNFurnishing::SOLO_ONLY},
        {"furnace", "", "", QNFurnishing::SOLO_ONLY},
        {"chair", "", "", QNFurnishing::SOLO_ONLY},
        {"wardrobe", "arsenal", "", ""},
        {"fridge", "", "cold_2", ""},
    };
    for (const Case& c : cases) {
        ui->clear_modal();
        notices.clear();
        QNV18OnlineUI::opened.clear();
        // Low health makes a rest or a meal visible: a chair that still worked would turn 10 into
        // 18 and fail the check below.
        game->state["hp"] = 10.0;
        NodeEntry& entry = placed(c.id, "cold_2");
        QNFurnishing::interact(*world, entry);
        EXPECT_EQ(last_screen(), c.screen) << c.id;
        // Online the fridge goes to the shared storage window, so its uid appears in that record
        // and the solo screen stays empty.
        EXPECT_EQ(QNV18OnlineUI::opened.empty() ? "" : QNV18OnlineUI::opened.back(), c.online_storage) << c.id;
        EXPECT_EQ(last_notice(), c.notice) << c.id;
        EXPECT_DOUBLE_EQ(hp(), 10.0) << c.id;
    }
    // Checked once after the loop: none of the five pieces may have sent the server anything,
    // refused or not.
    EXPECT_TRUE(ledger->sent.empty());

    // A door asks the server once and changes nothing here until the server answers.
    NodeEntry& door = placed("door", "door_online");
    QNFurnishing::interact(*world, door);
    ASSERT_EQ(ledger->sent.size(), 1u);
    EXPECT_EQ(ledger->sent[0].kind, "door");
    // The message carries the state that is wanted, not a toggle: the door is closed now, so it
    // asks for open.
    EXPECT_EQ(ledger->sent[0].data, (Variant{{"uid", "door_online"}, {"open", true}}));
    // Meta, leaf and saved flag are checked separately, since a change made ahead of the answer
    // could show in one of them alone.
    EXPECT_EQ(door.node->get_meta("door_open"), false);
    EXPECT_NEAR(leaf_of(door.node.get())->rotation().y, 0.0f, 1e-6);
    EXPECT_FALSE(engine::has_field(engine::field(game->state, "flags"), "door_online"));
}

TEST_F(FurnishingTest, EveryTextOfTheFurnitureIsTranslated) {
    auto* loc = tree.find<Localization>();
    ASSERT_NE(loc, nullptr);
    loc->load_catalogue(); // a headless tree reads no catalogue of its own
    struct Case {
        std::string source;
        const char* english;
    };
    // Two rows join a prefix to statue_x: the prefix has to be translated while the name, which no
    // catalogue knows, comes through unchanged.
    const std::vector<Case> cases = {
        {QNFurnishing::STEP_BACK, "Step back to close the door."},
        {QNFurnishing::NEED_FOOD, "You need fruit or food."},
        {QNFurnishing::COOKED, "Meal cooked: +35 health."},
        {QNFurnishing::RESTED, "You rest at home: +8 health."},
        {std::string(QNFurnishing::DECOR) + "statue_x", "Decoration: statue_x"},
        {std::string(QNFurnishing::USE) + "statue_x", "Use statue_x"},
        {QNFurnishing::DOOR_TEXT, "A door: open / close"},
        {QNFurnishing::SOLO_ONLY, "Workshop furniture is available in the solo campaign."},
        {QNV24Decor::SHOWCASE_LABEL, "HOME • V24 DECOR"},
    };
    for (const char* language : {"en", "de", "zh_CN"}) {
        ASSERT_TRUE(loc->set_locale(language));
        for (const Case& c : cases) {
            const std::string shown = loc->t(c.source);
            // A text that comes back as it went in counts as untranslated. This is the whole check
            // for de and zh_CN; English is compared word for word as well.
            EXPECT_NE(shown, c.source) << language;
            if (std::string(language) == "en") {
                EXPECT_EQ(shown, c.english);
            }
        }
    }
}
