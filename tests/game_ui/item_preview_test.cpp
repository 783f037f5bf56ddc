// The item preview headless: the models it builds by id, the garment cut of a piece shown alone, its modes and
// cache keys, the freeze into the process-wide cache (with a renderer that hands back a flat picture), the
// view operations and the pointer input it takes or lets pass.
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/render_scene.h"
#include "engine/scene3d/renderer.h"
#include "game/geometry/avatar_model.h"
#include "game/geometry/materials.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "tests/support/game_tree.h"

namespace {

using engine::InputEvent;
using engine::InputKind;
using engine::MeshInstance3D;
using engine::Variant;
using Mode = QNItemPreview::Mode;

// Hands back a flat picture of the asked size for every off-screen draw, as a display would.
class PictureRenderer : public engine::Renderer {
public:
    std::string_view name() const override { return "picture"; }
    // Drawing to the window does nothing; the previews under test take their pictures from
    // render_offscreen.
    void render(const engine::RenderScene&, const engine::Camera3D*, glm::ivec2) override {}
    engine::Image render_offscreen(const engine::RenderScene&, const engine::Camera3D&,
                                   const engine::OffscreenTarget& target, engine::DrawCache&) override {
        // The picture takes the target's size, so a frozen texture shows how large its view was.
        // The freeze test reads a width of 256 this way.
        return engine::Image::filled(target.size.x, target.size.y, engine::Color{0.2f, 0.4f, 0.6f, 1.0f});
    }
};

// Walks from the node itself up to the root and stops at the first node named as the gear holder.
// This is how the tests tell a piece's own meshes from those of the body wearing it.
bool under_gear_anchor(const engine::Node* node) {
    for (const engine::Node* up = node; up != nullptr; up = up->get_parent()) {
        if (up->name == QNV15Equipment::HOLDER) {
            return true;
        }
    }
    return false;
}

// Collects depth first, parents before children. A hidden Node3D drops its whole subtree, as it
// would on screen, while a mesh instance without a mesh is left out but still searched below. The
// starting node itself is neither tested nor listed.
std::vector<MeshInstance3D*> shown_meshes(engine::Node* node) {
    std::vector<MeshInstance3D*> shown;
    for (size_t i = 0; i < node->get_child_count(); ++i) {
        engine::Node* child = node->get_child(i);
        auto* spatial = dynamic_cast<engine::Node3D*>(child);
        if (spatial != nullptr && !spatial->is_visible()) {
            continue;
        }
        if (auto* mesh = dynamic_cast<MeshInstance3D*>(child); mesh != nullptr && mesh->mesh) {
            shown.push_back(mesh);
        }
        for (MeshInstance3D* below : shown_meshes(child)) {
            shown.push_back(below);
        }
    }
    return shown;
}

// Gives one entry per surface, in surface order. A surface without a material of its own yields an
// empty name, so it cannot pass for a garment.
std::vector<std::string> surface_names(const MeshInstance3D& mesh) {
    std::vector<std::string> names;
    for (size_t s = 0; s < mesh.mesh->surface_count(); ++s) {
        const auto& own = mesh.surface_material(s);
        names.push_back(own ? own->resource_name : "");
    }
    return names;
}

// A tree shape, for telling two built models apart: each node's class and child count, depth first.
std::string shape_of(const engine::Node& node) {
    std::string text = std::string(node.class_name()) + "(";
    for (size_t i = 0; i < node.get_child_count(); ++i) {
        text += shape_of(*node.get_child(i));
    }
    return text + ")";
}

class ItemPreviewTest : public testing_env::GameTreeTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        tree.set_view_size({1280, 720});
        // The cache is shared by the whole process, so a picture left by an earlier test would
        // turn a Still preview into a Cached one.
        QNItemPreview::frozen_images().clear();
    }
    QNItemPreview* preview() { return tree.root()->add_new<QNItemPreview>(); }
    static std::string gear(std::string_view slot) { return QNV15Equipment::item_id(1, slot); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            tree.step(1.0 / 60.0);
        }
    }
};

TEST_F(ItemPreviewTest, APieceShownAloneKeepsItsGearAndOnlyItsOwnGarmentInTheGearsMaterial) {
    struct Case {
        std::string_view slot;
        const char* garment; // "" for a slot without one
    };
    for (const Case& c : {Case{"torso", "Tunic"}, Case{"pants", "Trousers"}, Case{"boots", "LeatherBoots"},
                          Case{"helmet", ""}, Case{"shield", ""}}) {
        SCOPED_TRACE(std::string(c.slot));
        // The builder is never added to a tree; make_object hangs the model under the given
        // holder, where it can be inspected without a view or a frame.
        QNItemPreview builder;
        builder.isolated = true;
        engine::Node3D holder;
        builder.make_object(&holder, gear(c.slot));
        ASSERT_TRUE(builder.model);
        int garments = 0;
        int gear_meshes = 0;
        for (MeshInstance3D* mesh : shown_meshes(&holder)) {
            // Splits the visible meshes into two groups: those under a gear holder are the piece,
            // and whatever remains has to be the cut body.
            if (under_gear_anchor(mesh)) {
                ++gear_meshes;
                continue;
            }
            // Outside the gear only the cut body mesh shows, holding nothing but the garment's surfaces.
            ASSERT_NE(std::string(c.garment), "") << mesh->name << " shows without a garment";
            for (const std::string& name : surface_names(*mesh)) {
                EXPECT_EQ(name, c.garment);
            }
            for (size_t s = 0; s < mesh->mesh->surface_count(); ++s) {
                // The surface keeps its named material, which is how the garment is recognised
                // above, while the material in effect must be a different one laid over it.
                EXPECT_NE(mesh->active_material(s), mesh->surface_material(s)) << "drawn in the dresser's material";
            }
            ++garments;
        }
        // Ties the two together in both directions: torso, pants and boots need at least one
        // garment mesh, and helmet and shield must have none.
        EXPECT_EQ(garments > 0, std::string(c.garment) != "");
        EXPECT_GT(gear_meshes, 0) << "the piece itself shows";
    }
}

// Builds the same trousers twice, once on the whole figure and once alone, and compares the first
// body mesh of each. Fewer vertices alone would not prove the point, so the height of the bounds
// is compared as well; an unused vertex left near the head would keep the box tall.
TEST_F(ItemPreviewTest, TheCutGarmentKeepsOnlyTheVerticesItDrawsSoItsBoundsShrink) {
    QNItemPreview whole;
    engine::Node3D dressed;
    whole.make_object(&dressed, gear("pants"));
    QNItemPreview alone;
    alone.isolated = true;
    engine::Node3D cut;
    alone.make_object(&cut, gear("pants"));
    ASSERT_TRUE(whole.model && alone.model);
    ASSERT_FALSE(alone.model->body_meshes.empty());
    MeshInstance3D* body = whole.model->body_meshes[0].get();
    MeshInstance3D* trousers = alone.model->body_meshes[0].get();
    size_t before = 0;
    for (const auto& surface : body->mesh->surfaces()) {
        before += surface.arrays.vertex_count();
    }
    size_t after = 0;
    for (const auto& surface : trousers->mesh->surfaces()) {
        after += surface.arrays.vertex_count();
        // Dropping vertices has to carry the skinning data along, or the garment could no longer
        // follow the skeleton's pose.
        EXPECT_TRUE(surface.arrays.skinned()) << "still bound to the skeleton";
    }
    EXPECT_LT(after, before);
    EXPECT_LT(trousers->mesh->aabb().size.y, body->mesh->aabb().size.y) << "trousers stop below the head";
}

TEST_F(ItemPreviewTest, CompactingASurfaceKeepsItWhenEveryVertexIsUsedAndRenumbersOtherwise) {
    engine::MeshArrays all;
    all.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    all.uvs = {{0, 0}, {1, 0}, {0, 1}};
    all.indices = {0, 1, 2};
    engine::MeshArrays sparse;
    // Vertices 0 and 2 are not indexed, and their 9s and 8s make them easy to spot if they slip
    // through. Walking the indices 4, 1, 3 numbers old vertex 4 as 0, 1 as 1 and 3 as 2, so the
    // positions come out as (0,1,0), (0,0,0), (1,0,0) with indices 0, 1, 2.
    sparse.positions = {{9, 9, 9}, {0, 0, 0}, {8, 8, 8}, {1, 0, 0}, {0, 1, 0}};
    sparse.uvs = {{9, 9}, {0, 0}, {8, 8}, {1, 0}, {0, 1}};
    sparse.indices = {4, 1, 3};
    struct Case {
        const char* what;
        engine::MeshArrays in;
        std::vector<glm::vec3> positions;
        std::vector<glm::vec2> uvs;
        std::vector<uint32_t> indices;
    };
    const Case cases[] = {
        {"every vertex used", all, all.positions, all.uvs, all.indices},
        {"unused vertices dropped, first use numbers first",
         sparse,
         {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
         {{0, 1}, {0, 0}, {1, 0}},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const engine::MeshArrays out = QNItemPreview::compact_surface(c.in);
        EXPECT_EQ(out.positions, c.positions) << c.what;
        // The texture coordinates must be reordered in step with the positions; otherwise each
        // vertex would carry another one's coordinates.
        EXPECT_EQ(out.uvs, c.uvs) << c.what;
        EXPECT_EQ(out.indices, c.indices) << c.what;
    }
}

TEST_F(ItemPreviewTest, AWornSetFollowsTheHandDressedSlotsOnlyWhenSolo) {
    const std::string torso = gear("torso");
    const std::string boots = QNV15Equipment::item_id(2, "boots");
    const std::string helmet = QNV15Equipment::item_id(2, "helmet");
    // Boots and helmet are both equipped, but only boots are listed as dressed by hand. Solo, the
    // torso preview should therefore show the boots without the helmet; online, the helmet joins
    // them.
    game->state["v15_equipped"] = Variant{{"boots", boots}, {"helmet", helmet}};
    game->state["v24_custom_slots"] = Variant::array({"boots"});
    // The previewed piece dressed over the worn set: its anchors count the slots drawn.
    const auto anchors = [&] {
        // A fresh builder and holder on each call make the model follow the game state of that
        // moment, so the two counts differ only by going online.
        QNItemPreview builder;
        engine::Node3D holder;
        builder.make_object(&holder, torso);
        int count = 0;
        for (MeshInstance3D* mesh : shown_meshes(&holder)) {
            count += under_gear_anchor(mesh) ? 1 : 0;
        }
        return count;
    };
    const int solo = anchors();
    ASSERT_NO_FATAL_FAILURE(go_online());
    const int online = anchors();
    // Only the order of the counts is checked, since how many meshes a helmet has depends on its
    // model.
    EXPECT_GT(online, solo) << "online the helmet is worn too";
}

TEST_F(ItemPreviewTest, ModelsByIdTable) {
    struct Case {
        const char* id;
        bool character;
        int meshes; // shown meshes, -1 for any number above zero
    };
    const Case cases[] = {
        {"hero_female", true, -1}, {"explorer", true, -1},     {"knight", true, -1}, {"pet_dog", false, -1},
        {"pet_robot", false, -1},  {"sword", false, -1},       {"shield", false, 2}, {"bullion", false, 1},
        {"wood", false, 3},        {"stone", false, 3},        {"food", false, 6},   {"arrow", false, 9},
        {"ammo", false, 10},       {"crystal", false, 3},      {"herb", false, 12},  {"hide", false, 1},
        {"venom", false, 2},       {"nothing_here", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QNItemPreview builder;
        engine::Node3D holder;
        builder.make_object(&holder, c.id);
        // Heroes and the other characters leave an avatar in model; pets, items and unknown ids
        // leave it empty.
        EXPECT_EQ(static_cast<bool>(builder.model), c.character);
        const size_t shown = shown_meshes(&holder).size();
        if (c.meshes < 0) {
            EXPECT_GT(shown, 0u);
        } else {
            // These counts pin down how many visible parts each simple model is made of, so adding
            // or removing a part means changing its row. An unknown id still yields one mesh.
            EXPECT_EQ(shown, static_cast<size_t>(c.meshes));
        }
    }
}

TEST_F(ItemPreviewTest, ABladeIsASwordAndAnUnknownIdIsTheAtlasCube) {
    QNItemPreview builder;
    engine::Node3D blade;
    engine::Node3D sword;
    builder.make_object(&blade, "blade");
    builder.make_object(&sword, "sword");
    // The shape covers only classes and child counts, so two models of different size could still
    // agree; the bounds on the next line close that gap.
    EXPECT_EQ(shape_of(blade), shape_of(sword));
    EXPECT_EQ(QNItemPreview::get_bounds(blade).size, QNItemPreview::get_bounds(sword).size);
    // The sword hangs on a socket node, which must sit at the origin without rotation when it is
    // shown by itself and not in a hand.
    auto* socket = dynamic_cast<engine::Node3D*>(sword.get_child(0));
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->position(), glm::vec3(0.0f)) << "in its own model space";
    EXPECT_EQ(socket->rotation(), glm::vec3(0.0f));

    engine::Node3D unknown;
    builder.make_object(&unknown, "no_such_item");
    const std::vector<MeshInstance3D*> cube = shown_meshes(&unknown);
    ASSERT_EQ(cube.size(), 1u);
    const glm::vec3 size = QNItemPreview::get_bounds(unknown).size;
    EXPECT_NEAR(size.x, 0.6f, 1e-4f);
    EXPECT_NEAR(size.y, 0.6f, 1e-4f);
    // Compares against a second get_mat call with the same arguments, so this also relies on equal
    // arguments giving back the same material.
    EXPECT_EQ(cube[0]->material_override, QNMaterials::get_mat(4, engine::Color::white(), 1.0f, true));
}

// Covers ids of several kinds, from a character and a piece of gear to a weapon, a pet, a building
// piece and a resource, on builders that never enter a tree.
TEST_F(ItemPreviewTest, APreviewNeverShownBuildsAnyModelAndGoesLeavingTheModel) {
    const std::vector<std::string> ids{"hero_male", gear("helmet"), "sword", "pet_tiger", "foundation", "metal"};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        engine::Node3D holder;
        auto builder = std::make_unique<QNItemPreview>();
        builder->make_object(&holder, id);
        // The builder goes first and the holder is measured afterwards, so the model has to belong
        // to the holder and must not lean on the preview that made it.
        builder.reset();
        EXPECT_GT(holder.get_child_count(), 0u);
        // A length above 0.1 also rules out a holder whose children draw nothing.
        EXPECT_GT(glm::length(QNItemPreview::get_bounds(holder).size), 0.1f);
    }
}

TEST_F(ItemPreviewTest, ARecipeShowsTheWorldsBuildingModelAtTheOrigin) {
    game->started = true;
    // The building model is supplied by the world, so one has to stand in the tree, with a frame
    // run, before the recipe is built.
    testing_env::add_idle_world(tree);
    frames(1);
    QNItemPreview builder;
    engine::Node3D holder;
    builder.make_object(&holder, "foundation");
    ASSERT_EQ(holder.get_child_count(), 1u);
    auto* built = dynamic_cast<engine::Node3D*>(holder.get_child(0));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->position(), glm::vec3(0.0f));
    const glm::vec3 size = QNItemPreview::get_bounds(holder).size;
    // The fallback cube is 0.6 on a side, so a footprint longer than 1 shows that the world's
    // model was used.
    EXPECT_GT(std::max(size.x, size.z), 1.0f) << "a building piece, not the 0.6 m cube";
}

TEST_F(ItemPreviewTest, SetupPicksItsModeByTable) {
    struct Case {
        const char* what;
        const char* id;
        float size;
        bool animate;
        bool force_3d;
        bool isolated;
        bool cached;
        Mode mode;
        glm::ivec2 view; // {0, 0}: no view
    };
    const std::string torso = gear("torso");
    // The rows play size, animation and the 3D flags against each other. A forced view of 180 is
    // Still while one of 300 is Interactive, unless the piece is isolated. The last row has a
    // cached picture as well and must still come out live, because animation wins over the cache.
    const Case cases[] = {
        {"icon file", "axe", 84, false, false, false, false, Mode::Icon, {0, 0}},
        {"cached", "no_icon_item", 84, false, false, false, true, Mode::Cached, {0, 0}},
        {"still", "no_icon_item", 84, false, false, false, false, Mode::Still, {256, 256}},
        {"forced still", "axe", 180, false, true, false, false, Mode::Still, {512, 384}},
        {"forced large", "axe", 300, false, true, false, false, Mode::Interactive, {512, 640}},
        {"isolated large stays still", torso.c_str(), 300, false, true, true, false, Mode::Still, {512, 384}},
        {"live", "hero_male", 100, true, false, false, true, Mode::Interactive, {512, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row because keys repeat: the "cached" row stores a picture for
        // no_icon_item, and the "still" row right after it would otherwise find that picture.
        QNItemPreview::frozen_images().clear();
        if (c.cached) {
            // Stored under the key of a plain preview, with -1 for no upgrade override, so setup
            // can find it by itself.
            QNItemPreview::frozen_images()[std::string(c.id) + ":upgrade:-1"] =
                engine::Texture2D::from_image(engine::Image::filled(2, 2, engine::Color::white()), false);
        }
        QNItemPreview* p = preview();
        p->setup(c.id, c.size, c.animate, true, c.force_3d, c.isolated);
        EXPECT_EQ(p->mode, c.mode);
        EXPECT_EQ(p->get_custom_minimum_size(), glm::vec2(c.size));
        EXPECT_EQ(p->interactive, c.mode == Mode::Interactive);
        // Being interactive, joining the group and stopping the mouse go together; a still picture
        // must let the pointer through to whatever lies beneath.
        EXPECT_EQ(p->is_in_group(QNItemPreview::GROUP), c.mode == Mode::Interactive);
        EXPECT_EQ(p->mouse_filter,
                  c.mode == Mode::Interactive ? engine::MouseFilter::Stop : engine::MouseFilter::Ignore);
        engine::OffscreenView* view = p->viewport.get();
        // Icon and Cached previews have no view, which is read as size 0 to match the {0, 0} in
        // their rows.
        EXPECT_EQ(view != nullptr ? view->size : glm::ivec2(0), c.view);
        if (c.mode == Mode::Icon || c.mode == Mode::Cached) {
            EXPECT_NE(p->get_texture(), nullptr);
        }
        p->queue_free();
        frames(1);
    }
}

TEST_F(ItemPreviewTest, CacheKeysTellUpgradesGendersAndOwnedLevelsApart) {
    const std::string torso = gear("torso");
    struct Case {
        const char* what;
        int64_t upgrade;
        bool isolated;
        Variant state;
        std::string key;
    };
    // A plain key holds the id and the upgrade override; an isolated one adds the gender and the
    // owned level, since both can change the cut piece. The gaps are filled in: no gender reads as
    // male, a piece not owned as level 0, and a stored level of 900 is brought down to 3.
    const Case cases[] = {
        {"plain", -1, false, Variant::object(), torso + ":upgrade:-1"},
        {"upgrade override", 2, false, Variant::object(), torso + ":upgrade:2"},
        {"isolated, not owned", -1, true, Variant{{"gender", "male"}}, torso + ":upgrade:-1:piece:male:0"},
        {"isolated, female, owned", 1, true, Variant{{"gender", "female"}, {"v15_gear", {{torso, 3}}}},
         torso + ":upgrade:1:piece:female:3"},
        {"owned level out of range", -1, true, Variant{{"v15_gear", {{torso, 900}}}},
         torso + ":upgrade:-1:piece:male:3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNItemPreview::key_for(torso, c.upgrade, c.isolated, c.state), c.key) << c.what;
    }
    // The override comes from the owner's meta, read when the preview is set up.
    std::vector<std::string> keys;
    for (int upgrade : {1, 2}) {
        QNItemPreview* p = preview();
        p->set_meta("v67_upgrade", upgrade);
        p->setup(torso, 84, false, true, true);
        keys.push_back(p->cache_key);
    }
    // Equal keys would make the second preview show the first one's picture at the wrong upgrade.
    EXPECT_NE(keys[0], keys[1]);
}

TEST_F(ItemPreviewTest, HeadlessStillsKeepTheirLiveViewAndAreNeverFrozen) {
    QNItemPreview* p = preview();
    p->setup("no_icon_item", 84);
    // Ten frames is twice what the display test below needs to see a still frozen, so the wait
    // itself is not what keeps the view alive.
    frames(10);
    EXPECT_NE(p->viewport.get(), nullptr);
    EXPECT_TRUE(QNItemPreview::frozen_images().empty());
}

// Adds a second tree that is not headless, so stills in it do get frozen. Previews for these tests
// belong under shown and advance only through shown_frames; the base fixture's tree stays as it is
// and frames() does not reach them.
class ItemPreviewDisplayTest : public ItemPreviewTest {
protected:
    std::unique_ptr<engine::SceneTree> shown;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ItemPreviewTest::SetUp());
        engine::SceneTreeOptions options;
        options.headless = false;
        shown = std::make_unique<engine::SceneTree>(std::move(options));
        // The renderer is in place before any preview is added, so the first off-screen draw
        // already returns a picture.
        shown->service<engine::RenderScene>().set_renderer(std::make_unique<PictureRenderer>());
    }
    void shown_frames(int count) {
        for (int i = 0; i < count; ++i) {
            shown->step(1.0 / 60.0);
        }
    }
};

TEST_F(ItemPreviewDisplayTest, AStillIsFrozenIntoTheCacheAndTheNextPreviewOfItsKeyShowsItAtOnce) {
    auto* first = shown->root()->add_new<QNItemPreview>();
    first->setup("no_icon_item", 84);
    shown_frames(1);
    EXPECT_NE(first->viewport.get(), nullptr) << "not before a few frames";
    // After one frame the view must still exist, and after five in all it must be gone. The exact
    // frame of the freeze is left open between the two.
    shown_frames(4);
    EXPECT_EQ(first->viewport.get(), nullptr) << "the view goes once copied";
    ASSERT_EQ(QNItemPreview::frozen_images().count("no_icon_item:upgrade:-1"), 1u);
    const auto& picture = QNItemPreview::frozen_images().at("no_icon_item:upgrade:-1");
    // Both previews must hold the very texture kept in the cache, not a copy of it.
    EXPECT_EQ(first->get_texture(), picture);
    EXPECT_EQ(picture->width(), 256);

    auto* second = shown->root()->add_new<QNItemPreview>();
    second->setup("no_icon_item", 84);
    // Checked without stepping a frame: setup alone has to find the cached picture and create no
    // view.
    EXPECT_EQ(second->mode, Mode::Cached);
    EXPECT_EQ(second->get_texture(), picture);
    EXPECT_EQ(second->viewport.get(), nullptr);
}

TEST_F(ItemPreviewDisplayTest, APreviewFreedBeforeItsFreezeLeavesNoEntry) {
    auto* p = shown->root()->add_new<QNItemPreview>();
    p->setup("no_icon_item", 84);
    shown_frames(1);
    // The preview goes while it is still waiting. The five frames after that would have been
    // enough for a freeze, so an entry in the cache would mean the pending work outlived its node.
    p->queue_free();
    shown_frames(5);
    EXPECT_TRUE(QNItemPreview::frozen_images().empty());
}

// Sets up an interactive hero preview covering 100 to 400 on both axes. The tests lean on that:
// (200, 200) is inside it and (20, 20) outside.
class ItemPreviewInputTest : public ItemPreviewTest {
protected:
    QNItemPreview* p = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ItemPreviewTest::SetUp());
        p = preview();
        p->setup("hero_male", 300, true);
        QNUI::set_rect(p, {100.0f, 100.0f}, {300.0f, 300.0f});
        frames(1);
    }
    // Hands the event straight to the preview instead of routing it through the tree, and returns
    // whether it was taken. The index is the finger for touches, and relative carries the wheel
    // step or the motion.
    bool send(InputKind kind, glm::vec2 at, int index = 0, bool pressed = true, glm::vec2 relative = {}) {
        InputEvent event;
        event.kind = kind;
        event.position = at;
        event.index = index;
        event.pressed = pressed;
        event.relative = relative;
        return p->handle_preview_event(event);
    }
};

TEST_F(ItemPreviewInputTest, APinchZoomsOnlyPastFourPixelsApart) {
    struct Case {
        glm::vec2 second_end;
        bool zooms;
    };
    // The first finger rests at x = 200 and the second drags in from 250. Ending at 204 leaves
    // them exactly 4 pixels apart and must not zoom, while 205 leaves 5 and does. The limit keeps
    // a tiny distance from blowing up the ratio between the two spans.
    for (const Case& c : {Case{{204.0f, 200.0f}, false}, Case{{203.0f, 200.0f}, false}, Case{{205.0f, 200.0f}, true},
                          Case{{300.0f, 200.0f}, true}}) {
        // The previous case may have zoomed, and the check below only asks whether the factor
        // still is 1.
        p->zoom_factor = 1.0f;
        p->fingers.clear();
        EXPECT_TRUE(send(InputKind::TouchDown, {200.0f, 200.0f}, 0));
        EXPECT_TRUE(send(InputKind::TouchDown, {250.0f, 200.0f}, 1));
        EXPECT_TRUE(send(InputKind::TouchDrag, c.second_end, 1));
        EXPECT_EQ(p->zoom_factor != 1.0f, c.zooms) << c.second_end.x;
        EXPECT_TRUE(send(InputKind::TouchUp, c.second_end, 1));
        EXPECT_TRUE(send(InputKind::TouchUp, {200.0f, 200.0f}, 0));
        // A finger left in the map would make the next single touch count as a pinch.
        EXPECT_TRUE(p->fingers.empty());
    }
}

TEST_F(ItemPreviewInputTest, TheZoomStaysWithinItsBoundsHoweverFarTheWheelTurns) {
    for (const float step : {1.0f, -1.0f}) {
        for (int i = 0; i < 40; ++i) {
            EXPECT_TRUE(send(InputKind::MouseWheel, {200.0f, 200.0f}, 0, false, {0.0f, step}));
        }
        // A positive wheel step lowers the factor and a negative one raises it. Forty steps are
        // enough to run into either bound, and the second round starts from the bound the first
        // one reached.
        EXPECT_FLOAT_EQ(p->zoom_factor, step > 0 ? QNItemPreview::ZOOM_MIN : QNItemPreview::ZOOM_MAX);
        // The camera's size must follow the factor from the fixed base; scaling the current size
        // at each step would let it drift away from the clamped factor.
        EXPECT_FLOAT_EQ(p->preview_camera->size, p->camera_base_size * p->zoom_factor);
    }
    EXPECT_FALSE(send(InputKind::MouseWheel, {20.0f, 20.0f}, 0, false, {0.0f, 1.0f})) << "outside the preview";
}

TEST_F(ItemPreviewInputTest, DraggingTurnsAndOnlyWhatLandsOnThePreviewIsTaken) {
    struct Case {
        const char* what;
        InputEvent event;
        bool taken;
    };
    const auto event = [](InputKind kind, glm::vec2 at, int index, bool pressed, glm::vec2 relative = {}) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        e.index = index;
        e.pressed = pressed;
        e.relative = relative;
        return e;
    };
    // The rows form one sequence on one preview, so their order matters. The left press starts a
    // drag that the next rows depend on: the release is taken even at (20, 20) because it ends
    // that drag, and the motion after it is ignored again.
    const Case cases[] = {
        {"finger outside", event(InputKind::TouchDown, {20.0f, 20.0f}, 3, true), false},
        {"unknown finger up", event(InputKind::TouchUp, {200.0f, 200.0f}, 3, false), false},
        {"mouse motion without a drag", event(InputKind::MouseMotion, {200.0f, 200.0f}, 0, false, {10, 0}), false},
        {"right button", event(InputKind::MouseButton, {200.0f, 200.0f}, engine::MOUSE_RIGHT, true), false},
        {"key", event(InputKind::Key, {200.0f, 200.0f}, 0, true), false},
        {"left button inside", event(InputKind::MouseButton, {200.0f, 200.0f}, engine::MOUSE_LEFT, true), true},
        {"drag", event(InputKind::MouseMotion, {250.0f, 200.0f}, 0, false, {50.0f, 0.0f}), true},
        {"release outside while dragging", event(InputKind::MouseButton, {20.0f, 20.0f}, engine::MOUSE_LEFT, false),
         true},
        {"motion after the release", event(InputKind::MouseMotion, {20.0f, 20.0f}, 0, false, {5, 0}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p->handle_preview_event(c.event), c.taken) << c.what;
    }
    // Of the three motions only the 50 pixels made during the drag count; the 10 before it and the
    // 5 after it must add nothing.
    EXPECT_FLOAT_EQ(p->yaw_offset, 50.0f * QNItemPreview::TURN_PER_PX);
    p->hide();
    // The point lies inside the rectangle, so only being hidden can explain the refusal.
    EXPECT_FALSE(p->handle_preview_event(event(InputKind::TouchDown, {200.0f, 200.0f}, 0, true))) << "hidden";
}

TEST_F(ItemPreviewTest, APressOnAPreviewScrolledOutOfItsListIsNotTaken) {
    // The list's view, which clips what scrolls past it, holds a preview half scrolled out below.
    auto* view = tree.root()->add_new<engine::Control>("ListView");
    view->clip_contents = true;
    auto* p = view->add_new<QNItemPreview>();
    p->setup("hero_male", 300, true);
    frames(1);
    // The view shows y from 0 to 200, and the preview inside it spans 150 to 450. A press at 180
    // hits the visible strip, while one at 300 lands on the part that is clipped away.
    QNUI::set_rect(view, {0.0f, 0.0f}, {400.0f, 200.0f});
    QNUI::set_rect(p, {0.0f, 150.0f}, {300.0f, 300.0f});
    // Makes sure the second press is within the preview's own rectangle, so that its refusal comes
    // from the clipping parent and not from a plain miss.
    ASSERT_TRUE(p->get_global_rect().has_point({100.0f, 300.0f}));
    struct Case {
        glm::vec2 at;
        bool taken;
    };
    for (const Case& c : {Case{{100.0f, 180.0f}, true}, Case{{100.0f, 300.0f}, false}}) {
        InputEvent press;
        press.kind = InputKind::TouchDown;
        press.position = c.at;
        press.index = 0;
        press.pressed = true;
        EXPECT_EQ(p->handle_preview_event(press), c.taken) << c.at.y;
        // A press that was taken leaves its finger behind, which would count as held in the next
        // case.
        p->fingers.clear();
    }
}

TEST_F(ItemPreviewTest, FocusingFramesTheBodyPartOfGearOnly) {
    struct Case {
        std::string id;
        bool moves;
        float shown;
    };
    // Boots and torso each have a view height of their own, 0.78 and 1.35; a character or a pet
    // has no body part to frame, so its camera must stay where it was.
    for (const Case& c : {Case{gear("boots"), true, 0.78f}, Case{gear("torso"), true, 1.35f},
                          Case{"hero_male", false, 0.0f}, Case{"pet_dog", false, 0.0f}}) {
        SCOPED_TRACE(c.id);
        QNItemPreview* p = preview();
        p->setup(c.id, 300, true);
        engine::Camera3D* camera = p->preview_camera.get();
        ASSERT_NE(camera, nullptr);
        const float before_size = camera->size;
        const glm::vec3 before_at = camera->position();
        p->focus_piece();
        EXPECT_EQ(camera->position() != before_at, c.moves);
        EXPECT_FLOAT_EQ(camera->size, c.moves ? c.shown : before_size);
        EXPECT_FLOAT_EQ(p->zoom_factor, 1.0f);
        p->zoom(0.5f);
        p->reset_view();
        // The target is camera_base_size as it stands after the focus, not the size remembered
        // before it.
        EXPECT_FLOAT_EQ(camera->size, p->camera_base_size) << "reset returns to the base height";
        EXPECT_FLOAT_EQ(p->zoom_factor, 1.0f);
        p->queue_free();
        frames(1);
    }
}

TEST_F(ItemPreviewTest, AnAutoRotatingPreviewTurnsOnlyWhileNothingHoldsIt) {
    QNItemPreview* p = preview();
    // Set before setup, as with the upgrade meta, so that the preview already has it when it is
    // configured.
    p->set_meta("v47_auto_rotate", true);
    p->setup("hero_male", 300, true);
    frames(60);
    // Sixty frames of 1/60 s make one second, so the turn runs at about 0.3 radians per second.
    // The tolerance leaves room for about a frame or two lost at the start.
    EXPECT_NEAR(p->yaw_offset, 0.3f, 0.02f);
    EXPECT_FLOAT_EQ(p->orbit_holder->rotation().y, p->yaw_offset);
    // An entry in the finger map is enough to count as holding the preview; no touch event has to
    // be sent.
    p->fingers[0] = {1.0f, 1.0f};
    const float held = p->yaw_offset;
    frames(30);
    // Half a second of free turning would have added about 0.15, far more than the comparison
    // allows.
    EXPECT_FLOAT_EQ(p->yaw_offset, held);
}

} // namespace
