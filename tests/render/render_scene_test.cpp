// The render scene: registration on entering and leaving the tree, culling and instancing counted by the
// NullRenderer, the transparent order, and the behaviour-aware walk.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/null_renderer.h"
#include "engine/scene3d/render_list.h"
#include "engine/scene3d/render_scene.h"
#include "engine/scene3d/scene_walk.h"
#include "engine/scene3d/world_environment.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"

using namespace engine;

namespace {

// Each call makes a new material, and batches form by material object, so a test that wants one
// draw call must keep the pointer and reuse it. An alpha below 1 also sets Transparency::Alpha,
// which moves the node's draw to the transparent list.
std::shared_ptr<StandardMaterial> colour(const Color& c, float alpha = 1.0f) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = c.with_alpha(alpha);
    if (alpha < 1.0f) {
        m->transparency = Transparency::Alpha;
    }
    return m;
}

// A tree with a camera at (0, 0, 10) looking down -z.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        camera = tree.root()->add_new<Camera3D>("camera");
        camera->set_position({0, 0, 10});
        // Asking for the service makes the render scene if the tree has none yet. The tree owns
        // it, so this pointer and the camera's are good only while the tree lives.
        scene = &tree.service<RenderScene>();
    }
    // The parent owns the node and the returned pointer only borrows it. The parent may still be
    // outside a tree, in which case nothing is registered yet. Both mesh and material may be null.
    MeshInstance3D* add_mesh(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                             glm::vec3 position) {
        auto* m = parent->add_new<MeshInstance3D>();
        m->mesh = std::move(mesh);
        m->material_override = std::move(material);
        m->set_position(position);
        return m;
    }

    SceneTree tree;
    Camera3D* camera = nullptr;
    RenderScene* scene = nullptr;
    // Shared by the nodes of a test, because nodes have to hold the same mesh object to fall into
    // one batch.
    std::shared_ptr<Mesh> box = Mesh::box();
    std::shared_ptr<Mesh> ball = Mesh::sphere();
};

// Differs from a plain Node3D only in answering true here, which is what makes the scenery walk
// pass it by with its whole subtree.
class Creature : public Node3D {
public:
    bool is_behaviour() const override { return true; }
};

} // namespace

TEST_F(SceneFixture, NodesRegisterOnEnteringAndUnregisterOnLeavingOrBeingFreed) {
    EXPECT_EQ(tree.find<RenderScene>(), scene);
    auto holder = std::make_unique<Node3D>("holder");
    auto* a = add_mesh(holder.get(), box, nullptr, {});
    auto* light = holder->add_new<OmniLight3D>();
    auto* env = holder->add_new<WorldEnvironment>();
    env->environment = std::make_shared<Environment>();
    EXPECT_EQ(a->render_scene(), nullptr); // not in a tree yet
    EXPECT_TRUE(scene->geometry().empty());
    // The holder enters the tree with its children already attached, so this single call has to
    // register the mesh, the light and the environment together.
    Node* h = tree.root()->add_child(std::move(holder));
    EXPECT_EQ(scene->geometry().size(), 1u);
    EXPECT_EQ(a->render_scene(), scene);
    EXPECT_EQ(scene->lights().size(), 1u);
    EXPECT_EQ(scene->environment(), env->environment.get());
    // Here the parent is already in the tree, so the node registers as it is added.
    auto* b = add_mesh(h, ball, nullptr, {});
    EXPECT_EQ(scene->geometry().size(), 2u);
    // Leaving the tree unregisters the whole subtree.
    auto owned = tree.root()->remove_child(h);
    // The subtree is still alive in the local owner, so the empty lists come from leaving the tree
    // and not from destruction.
    EXPECT_TRUE(scene->geometry().empty());
    EXPECT_TRUE(scene->lights().empty());
    EXPECT_EQ(scene->environment(), nullptr);
    EXPECT_EQ(b->render_scene(), nullptr);
    // Entering a second time registers the same two meshes again, once each.
    tree.root()->add_child(std::move(owned));
    EXPECT_EQ(scene->geometry().size(), 2u);
    // A node freed at the end of the frame is gone from the scene with it.
    a->queue_free();
    (void)light;
    // queue_free only marks the node; the step carries out the freeing. After it the first mesh
    // pointer dangles, so the checks below use only the second one.
    tree.step(1.0 / 60.0);
    ASSERT_EQ(scene->geometry().size(), 1u);
    EXPECT_EQ(scene->geometry().front(), b);
}

TEST(RenderScene, EachTreeHasItsOwnAndItGoesWithTheTree) {
    auto one = std::make_unique<SceneTree>();
    SceneTree two;
    auto* m = one->root()->add_new<MeshInstance3D>();
    two.root()->add_new<MeshInstance3D>();
    two.root()->add_new<MeshInstance3D>();
    EXPECT_EQ(one->service<RenderScene>().geometry().size(), 1u);
    EXPECT_EQ(two.service<RenderScene>().geometry().size(), 2u);
    EXPECT_EQ(m->render_scene(), &one->service<RenderScene>());
    // Frees the first tree with its render scene and nodes, so the mesh pointer taken from it must
    // not be used below. The second tree still counts its own two meshes.
    one.reset();
    EXPECT_EQ(two.service<RenderScene>().geometry().size(), 2u);
    // A tree with no 3D nodes has no render scene until asked for one.
    SceneTree three;
    // find only looks, while service would create the render scene and defeat the check.
    EXPECT_EQ(three.find<RenderScene>(), nullptr);
}

TEST(RenderScene, MadeAfterTheMainSceneItIsNeverTouchedOnceFreedAsTheTreeGoes) {
    // The render scene and the interface are children of the root after the main scene here, so they leave
    // the tree and are freed before the main scene's nodes are (AddressSanitizer sees any late touch).
    auto tree = std::make_unique<SceneTree>();
    // The main scene is set while still empty, and its 3D and interface nodes are added
    // afterwards. Their entering is what creates the render scene and the Gui, which therefore get
    // higher child indices than the main scene.
    Node* main = tree->set_main_scene(std::make_unique<Node3D>("main"));
    auto* camera = main->add_new<Camera3D>();
    main->add_new<MeshInstance3D>();
    main->add_new<OmniLight3D>();
    main->add_new<WorldEnvironment>();
    main->add_new<CanvasLayer>()->add_new<Control>();
    const RenderScene* scene = tree->find<RenderScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->current_camera(), camera);
    EXPECT_GT(scene->get_index(), main->get_index());
    EXPECT_GT(tree->find<Gui>()->get_index(), main->get_index());
    // The teardown is the real test. No expectation follows it, since a late access would show as
    // a crash or a sanitizer report.
    tree.reset();
}

TEST_F(SceneFixture, NodesSharingMeshAndMaterialAreOneDrawCall) {
    auto red = colour(Color(1, 0, 0));
    auto green = colour(Color(0, 1, 0));
    for (int i = 0; i < 10; ++i) {
        add_mesh(tree.root(), box, red, {i * 0.5f - 2.0f, 0, 0});
    }
    for (int i = 0; i < 5; ++i) {
        add_mesh(tree.root(), box, green, {0, 1, -i * 1.0f});
        add_mesh(tree.root(), ball, green, {0, -1, -i * 1.0f});
    }
    // A copy of a material is another material: another call.
    add_mesh(tree.root(), box, red->duplicate(), {1, 1, 0});
    // The four batches are red boxes (10), green boxes (5), green balls (5) and the box with the
    // copied material (1), 21 instances in all.
    const RenderStats& s = scene->draw();
    EXPECT_EQ(s.draw_calls, 4);
    EXPECT_EQ(s.instances, 21);
    EXPECT_EQ(s.objects_visible, 21);
    // Triangles count per instance and not per batch: 10 + 5 + 1 = 16 boxes of 12 triangles each,
    // plus the five balls.
    EXPECT_EQ(s.triangles, 16 * 12 + 5 * static_cast<int64_t>(ball->triangle_count()));
    EXPECT_EQ(s.frames, 1u);
}

// Distances run from the camera at z = 10, so the box at z = -50 is 60 away and past its range end
// of 40, the one at -20 is 30 away and kept, and the one at 5 is only 5 away, short of its range
// begin of 10.
TEST_F(SceneFixture, CullingByVisibilityLayersViewAndRange) {
    auto mat = colour(Color(1, 1, 1));
    add_mesh(tree.root(), box, mat, {0, 0, 0});                      // drawn
    add_mesh(tree.root(), box, mat, {0, 0, 20})->set_visible(false); // hidden
    auto* hidden_parent = tree.root()->add_new<Node3D>();
    hidden_parent->hide();
    add_mesh(hidden_parent, box, mat, {0, 0, 0});                               // inside a hidden parent
    add_mesh(tree.root(), box, mat, {0, 0, 30});                                // behind the camera
    add_mesh(tree.root(), box, mat, {300, 0, 0});                               // far to the side
    add_mesh(tree.root(), box, mat, {0, 0, 0})->layers = 2;                     // a layer the camera does not draw
    add_mesh(tree.root(), box, mat, {0, 0, -50})->visibility_range_end = 40.0f; // beyond its range
    add_mesh(tree.root(), box, mat, {0, 0, -20})->visibility_range_end = 40.0f; // within it
    add_mesh(tree.root(), box, mat, {0, 0, 5})->visibility_range_begin = 10.0f; // too near
    add_mesh(tree.root(), nullptr, mat, {0, 0, 0});                             // no mesh
    // Grown bounds keep an object whose drawing reaches into view.
    auto* margin = add_mesh(tree.root(), box, mat, {0, 0, 11});
    // The unit box spans z = 10.5 to 11.5, wholly behind the camera. Grown by 2 it reaches z =
    // 8.5, in front of the camera, and so survives the culling.
    margin->extra_cull_margin = 2.0f;
    // Shares no bit with the mesh whose layers value is 2, so that one is culled.
    camera->cull_mask = 1;
    const RenderStats& s = scene->draw();
    // The plain box at the origin, the one at z = -20 and the one with the margin are drawn. The
    // other eight of the eleven count as culled, the node without a mesh included.
    EXPECT_EQ(s.objects_visible, 3);
    EXPECT_EQ(s.objects_culled, 8);
    EXPECT_EQ(s.instances, 3);
    EXPECT_EQ(s.draw_calls, 1);
}

TEST_F(SceneFixture, LabelsAreCountedWithinTheirRange) {
    auto* near = tree.root()->add_new<Label3D>();
    near->text = "Piatra";
    near->visibility_range_end = 40.0f;
    auto* far = tree.root()->add_new<Label3D>();
    far->text = "Departe";
    far->visibility_range_end = 40.0f;
    // 55 from the camera, past the range end of 40; the near label at the origin is 10 away.
    far->set_position({0, 0, -45});
    // Has no text and so is not counted, although it stands in view at the origin.
    auto* empty = tree.root()->add_new<Label3D>();
    (void)empty;
    const RenderStats& s = scene->draw();
    EXPECT_EQ(s.labels, 1);
    // Labels have their own counter and add nothing to the draw calls here.
    EXPECT_EQ(s.draw_calls, 0);
}

TEST_F(SceneFixture, MultiMeshIsOneCallForItsVisibleInstances) {
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = box;
    mm->use_colors = true;
    mm->set_instance_count(50);
    for (int i = 0; i < 50; ++i) {
        // Lays out ten columns by five rows, the row coming from integer division. Instance 23 is
        // column 3, row 2, at x = 3 * 0.4 - 2 = -0.8 and y = 2 * 0.4 - 1 = -0.2.
        mm->set_instance_transform(i, Transform3D::translated({(i % 10) * 0.4f - 2.0f, (i / 10) * 0.4f - 1.0f, 0}));
        mm->set_instance_color(i, Color(0.5f, 1.0f, 0.5f));
    }
    mm->visible_instance_count = 20;
    auto* node = tree.root()->add_new<MultiMeshInstance3D>();
    node->multimesh = mm;
    node->material_override = colour(Color::white());
    // A plain box with the same mesh and material is still a call of its own.
    add_mesh(tree.root(), box, node->material_override, {0, 0, 0});
    const RenderStats& s = scene->draw();
    EXPECT_EQ(s.draw_calls, 2);
    EXPECT_EQ(s.instances, 21);
    // -1 means all instances: 50 plus the plain box make 51.
    mm->visible_instance_count = -1;
    EXPECT_EQ(scene->draw().instances, 51);
    // The centres run from x = -2 to 1.6, which is 3.6, and half a unit box sticks out at each
    // end, giving 4.6.
    EXPECT_NEAR(node->local_aabb().size.x, 4.6f, 1e-4f);
}

TEST_F(SceneFixture, TransparentDrawsComeFarToNearAfterTheOpaqueOnes) {
    auto glass = colour(Color(0, 0, 1), 0.5f);
    auto smoke = colour(Color(1, 1, 1), 0.3f);
    add_mesh(tree.root(), box, glass, {0, 0, -5});
    add_mesh(tree.root(), box, smoke, {0, 0, -2});
    add_mesh(tree.root(), box, glass, {0, 0, 2});
    add_mesh(tree.root(), box, colour(Color(1, 0, 0)), {0, 0, -8});
    const FrameList list = build_frame_list(*scene, *camera, {640, 480}, {});
    ASSERT_EQ(list.opaque.size(), 1u);
    ASSERT_EQ(list.transparent.size(), 3u);
    // The depths are 15, 12 and 8. Glass appears twice because smoke lies between its two boxes;
    // merging them into one draw would break the far-to-near order.
    EXPECT_EQ(list.transparent[0].material, glass.get());
    EXPECT_EQ(list.transparent[1].material, smoke.get());
    EXPECT_EQ(list.transparent[2].material, glass.get());
    EXPECT_GT(list.transparent[0].depth, list.transparent[1].depth);
    EXPECT_GT(list.transparent[1].depth, list.transparent[2].depth);
}

TEST_F(SceneFixture, ShadowCastersAndLights) {
    auto* sun = tree.root()->add_new<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->directional_shadow_max_distance = 50.0f;
    auto mat = colour(Color::white());
    add_mesh(tree.root(), box, mat, {0, 0, 0});
    add_mesh(tree.root(), box, mat, {1, 0, 0})->cast_shadow = ShadowCasting::Off;
    add_mesh(tree.root(), box, mat, {0, 0, 30});  // behind the camera, but it still throws a shadow
    add_mesh(tree.root(), box, mat, {0, 0, 300}); // beyond the shadow's reach
    // Makes three lights more than the renderer takes, each one unit farther from the camera than
    // the last, so the list has to drop the farthest three.
    for (int i = 0; i < Renderer::MAX_OMNI_LIGHTS + 3; ++i) {
        auto* omni = tree.root()->add_new<OmniLight3D>();
        omni->set_position({0, 0, -static_cast<float>(i)});
    }
    FrameList list = build_frame_list(*scene, *camera, {640, 480}, {});
    EXPECT_EQ(list.sun, sun);
    EXPECT_TRUE(list.sun_shadows);
    ASSERT_EQ(list.shadow_casters.size(), 1u);
    // The casters are the box at the origin and the one behind the camera. They share mesh and
    // material, so they form one batch of two.
    EXPECT_EQ(list.shadow_casters[0].instances.size(), 2u);
    ASSERT_EQ(list.omni_lights.size(), static_cast<size_t>(Renderer::MAX_OMNI_LIGHTS));
    EXPECT_FLOAT_EQ(list.omni_lights.front()->global_position().z, 0.0f); // nearest first
    RenderSettings no_shadows;
    no_shadows.shadows = false;
    // The sun still has its shadows enabled; the render setting alone is enough to leave the
    // caster list empty.
    list = build_frame_list(*scene, *camera, {640, 480}, no_shadows);
    EXPECT_TRUE(list.shadow_casters.empty());
}

TEST_F(SceneFixture, SwitchingThe3DViewOffDrawsNothing) {
    add_mesh(tree.root(), box, nullptr, {});
    EXPECT_EQ(scene->draw().draw_calls, 1);
    scene->set_3d_enabled(false);
    EXPECT_EQ(scene->draw().draw_calls, 0);
    scene->set_3d_enabled(true);
    // A forced draw with no display goes through the render scene's renderer.
    const uint64_t frames = scene->renderer().stats().frames;
    force_draw(tree);
    EXPECT_EQ(scene->renderer().stats().frames, frames + 1);
    EXPECT_EQ(scene->renderer().stats().draw_calls, 1);
    EXPECT_NE(scene->renderer().save_screenshot("/tmp/never.png"), "");
}

TEST(SceneWalk, NeverEntersABehaviourNode) {
    SceneTree tree;
    auto* zone = tree.root()->add_new<Node3D>("zone");
    auto* house = zone->add_new<Node3D>("house");
    house->add_new<MeshInstance3D>("wall");
    auto* creature = zone->add_new<Creature>();
    creature->name = "creature";
    creature->add_new<MeshInstance3D>("body");
    auto* plain = zone->add_new<Node>("plain");
    plain->add_new<MeshInstance3D>("rock");
    std::vector<std::string> names;
    for (Node* n : scenery_nodes(zone)) {
        names.push_back(n->name);
    }
    // Parents come before their children and siblings keep their order. The plain Node is not a
    // Node3D, yet it is listed and entered; only the creature and its body are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"zone", "house", "wall", "plain", "rock"}));
    // The rule holds for the starting node too: a walk begun at a behaviour node yields nothing,
    // not even that node.
    EXPECT_TRUE(scenery_nodes(creature).empty());
    // Skipping a subtree and stopping early.
    names.clear();
    const bool finished = walk_scenery(zone, [&](Node* n) {
        names.push_back(n->name);
        if (n->name == "house") {
            return Walk::SkipChildren;
        }
        return n->name == "plain" ? Walk::Stop : Walk::Continue;
    });
    // False tells that the callback stopped the walk. The wall is absent because its parent
    // skipped its children, and the rock because the walk ended at its parent.
    EXPECT_FALSE(finished);
    EXPECT_EQ(names, (std::vector<std::string>{"zone", "house", "plain"}));
}
