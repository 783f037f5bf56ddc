// 3D nodes: transforms through 3D parents, inherited visibility, visibility ranges, cameras, lights, fog.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"

using namespace engine;

namespace {

// Puts nodes, cameras, lights, fog settings and colours into known states and checks them against
// values worked out by hand. Node tests build a short chain of parents, read a global result,
// change an ancestor or the parentage and read again, which catches results that were kept too
// long. Lights, environments and colours are mostly plain objects that need no tree. Results of
// matrix or quaternion work are compared through expect_near.
void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(Node3D, GlobalTransformFollowsThe3DParentsAndTheirLaterChanges) {
    SceneTree tree;
    auto* a = tree.root()->add_new<Node3D>("a");
    auto* b = a->add_new<Node3D>("b");
    auto* c = b->add_new<Node3D>("c");
    a->set_position({10, 0, 0});
    b->set_rotation({0, glm::half_pi<float>(), 0}); // +x turns to -z
    b->set_scale(glm::vec3(2.0f));
    c->set_position({1, 0, 0});
    // From the inside out: x = 1 is doubled to 2, the quarter turn makes it z = -2, and a adds 10
    // in x.
    expect_near(c->global_position(), {10, 0, -2});
    // The cached value is refreshed when an ancestor moves after it was read.
    a->set_position({0, 5, 0});
    expect_near(c->global_position(), {0, 5, -2});
    // Setting the global position of the child keeps it there under its parents.
    c->set_global_position({1, 1, 1});
    expect_near(c->global_position(), {1, 1, 1});
    // Undoing the parents: {1, 1, 1} less {0, 5, 0} is {1, -4, 1}, turned back it is {-1, -4, 1},
    // and halved for the scale it is {-0.5, -2, 0.5}.
    expect_near(c->position(), {-0.5f, -2.0f, 0.5f}, 1e-3f);
}

TEST(Node3D, APlainNodeParentStartsAgainAtTheWorld) {
    SceneTree tree;
    auto* a = tree.root()->add_new<Node3D>("a");
    a->set_position({3, 0, 0});
    auto* group = a->add_new<Node>("group");
    auto* leaf = group->add_new<Node3D>("leaf");
    leaf->set_position({0, 1, 0});
    // A plain Node has no transform to pass on, so the 3 units of a do not reach the leaf.
    expect_near(leaf->global_position(), {0, 1, 0});
    EXPECT_EQ(leaf->parent_3d(), nullptr);
}

TEST(Node3D, ReparentingMovesTheGlobalTransformWithTheNewParent) {
    SceneTree tree;
    auto* a = tree.root()->add_new<Node3D>("a");
    auto* b = tree.root()->add_new<Node3D>("b");
    a->set_position({1, 0, 0});
    b->set_position({0, 0, 7});
    auto* leaf = a->add_new<Node3D>("leaf");
    expect_near(leaf->global_position(), {1, 0, 0});
    // The returned owner keeps the leaf alive while it has no parent, so the raw pointer stays
    // valid until b takes it over.
    auto owned = a->remove_child(leaf);
    expect_near(leaf->global_position(), {0, 0, 0}); // detached: its own transform only
    b->add_child(std::move(owned));
    expect_near(leaf->global_position(), {0, 0, 7});
}

TEST(Node3D, EulerAnglesReadBackAsSetAndRotationsCompose) {
    Node3D n;
    const glm::vec3 e(0.3f, -1.2f, 2.5f);
    n.set_rotation(e);
    // Compared exactly: the angles must come back as they were given, not rebuilt from the
    // quaternion with rounding.
    EXPECT_EQ(n.rotation(), e);
    // Read back from the quaternion, the angles describe the same rotation.
    Node3D m;
    m.set_quaternion(n.quaternion());
    Node3D k;
    k.set_rotation(m.rotation());
    const glm::vec3 probe(0.2f, 0.5f, -0.7f);
    // Different angles can describe one rotation, so what is compared is where each rotation takes
    // a test vector, not the angles.
    expect_near(k.quaternion() * probe, n.quaternion() * probe);
    // Pi about z turns +y to -y (a rod hung downwards).
    Node3D rod;
    rod.set_rotation({0, 0, glm::pi<float>()});
    expect_near(rod.basis() * glm::vec3(0, 1, 0), {0, -1, 0});
}

TEST(Node3D, LookAtPointsMinusZAtTheTarget) {
    SceneTree tree;
    auto* n = tree.root()->add_new<Node3D>();
    n->look_at_from_position({0, 0, 0}, {10, 0, 0});
    // basis[2] is where the node's +z points in the world, so its negative is the looking
    // direction.
    expect_near(-n->global_transform().basis[2], {1, 0, 0});
    n->look_at_from_position({0, 5, 0}, {0, 0, 0}); // straight down: no up vector to keep
    expect_near(-n->global_transform().basis[2], {0, -1, 0});
}

TEST(Node3D, VisibleInTreeNeedsEveryThreeDParentVisibleAndATree) {
    SceneTree tree;
    auto* a = tree.root()->add_new<Node3D>("a");
    auto* b = a->add_new<Node3D>("b");
    auto* c = b->add_new<Node3D>("c");
    EXPECT_TRUE(c->is_visible_in_tree());
    a->hide();
    // Hiding an ancestor leaves the child's own flag alone; only the answer for the tree changes.
    EXPECT_TRUE(c->is_visible());
    EXPECT_FALSE(c->is_visible_in_tree());
    a->show();
    b->hide();
    EXPECT_FALSE(c->is_visible_in_tree());
    EXPECT_TRUE(a->is_visible_in_tree());
    b->show();
    EXPECT_TRUE(c->is_visible_in_tree());
    auto owned = a->remove_child(b);
    // Each flag on b and c is set here, yet outside a tree nothing counts as visible.
    EXPECT_FALSE(c->is_visible_in_tree());
    // Hidden before b returns, to show that the former parent no longer has a say.
    a->hide();
    tree.root()->add_child(std::move(owned));
    EXPECT_TRUE(c->is_visible_in_tree()); // its new parent is the (plain) root
}

TEST(GeometryInstance3D, VisibilityRangeWithAndWithoutFade) {
    MeshInstance3D m;
    // With fading, the margins lie inside the range: in from 10 to 12, out from 35 to 40. At 11
    // the factor is (11 - 10) / 2 = 0.5 and at 37.5 it is (40 - 37.5) / 5 = 0.5. With fading
    // disabled the margins are ignored, and the end distance itself is already out.
    m.visibility_range_begin = 10.0f;
    m.visibility_range_begin_margin = 2.0f;
    m.visibility_range_end = 40.0f;
    m.visibility_range_end_margin = 5.0f;
    struct Case {
        VisibilityRangeFade mode;
        float distance;
        float factor;
    };
    const Case cases[] = {
        {VisibilityRangeFade::Disabled, 5.0f, 0.0f},  {VisibilityRangeFade::Disabled, 10.5f, 1.0f},
        {VisibilityRangeFade::Disabled, 39.0f, 1.0f}, {VisibilityRangeFade::Disabled, 40.0f, 0.0f},
        {VisibilityRangeFade::Self, 11.0f, 0.5f},     {VisibilityRangeFade::Self, 25.0f, 1.0f},
        {VisibilityRangeFade::Self, 37.5f, 0.5f},     {VisibilityRangeFade::Self, 41.0f, 0.0f},
    };
    for (const Case& c : cases) {
        m.visibility_range_fade_mode = c.mode;
        EXPECT_FLOAT_EQ(m.visibility_range_factor(c.distance), c.factor) << "at " << c.distance;
    }
    m.visibility_range_begin = 0.0f;
    m.visibility_range_end = 0.0f;
    EXPECT_FLOAT_EQ(m.visibility_range_factor(1e6f), 1.0f); // no range: always drawn
}

TEST(Camera3D, ProjectionsRoundTripAndTheCentreLooksAhead) {
    SceneTree tree;
    auto* cam = tree.root()->add_new<Camera3D>();
    cam->look_at_from_position({0, 2, 10}, {0, 2, 0});
    const glm::vec2 vp(640, 480);
    const glm::vec2 centre = cam->unproject_position({0, 2, 0}, vp);
    EXPECT_NEAR(centre.x, 320.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 240.0f, 1e-2f);
    // Higher in the world is higher on screen (smaller y).
    EXPECT_LT(cam->unproject_position({0, 3, 0}, vp).y, 240.0f);
    const glm::vec3 p(1.5f, 2.7f, -3.0f);
    const glm::vec2 s = cam->unproject_position(p, vp);
    // The depth is measured along the viewing axis, not along the ray: from z = 10 to z = -3 is
    // 13.
    const glm::vec3 back = cam->project_position(s, 13.0f, vp);
    expect_near(back, p, 1e-3f);
    // The camera stands at z = 10 and faces -z, so z = 20 lies at its back.
    EXPECT_TRUE(cam->is_position_behind({0, 2, 20}));
    EXPECT_FALSE(cam->is_position_behind(p));
}

TEST(Camera3D, FirstCameraIsCurrentAndMakeCurrentTakesOver) {
    SceneTree tree;
    auto* first = tree.root()->add_new<Camera3D>("first");
    auto* second = tree.root()->add_new<Camera3D>("second");
    EXPECT_TRUE(first->is_current());
    // A camera that enters later does not take the view by itself.
    EXPECT_FALSE(second->is_current());
    second->make_current();
    EXPECT_TRUE(second->is_current());
    EXPECT_FALSE(first->is_current());
    // Leaving the tree hands the view to a remaining camera.
    tree.root()->remove_child(second);
    // The owner returned by remove_child was dropped, which destroyed the second camera, so its
    // pointer is dead from here on.
    EXPECT_TRUE(first->is_current());
    auto pending = std::make_unique<Camera3D>("pending");
    // Asked for outside a tree, the request is kept and takes effect on entering, even though
    // another camera is current by then.
    pending->make_current();
    auto* third = tree.root()->add(std::move(pending));
    EXPECT_TRUE(third->is_current());
}

TEST(Lights, OmniFallOffAndSunDirection) {
    OmniLight3D omni;
    omni.omni_range = 10.0f;
    omni.omni_attenuation = 2.0f;
    EXPECT_FLOAT_EQ(omni.attenuation_at(0.0f), 1.0f);
    // Half the range leaves 1 - 5 / 10 = 0.5, raised to the attenuation of 2: 0.25.
    EXPECT_FLOAT_EQ(omni.attenuation_at(5.0f), 0.25f);
    EXPECT_FLOAT_EQ(omni.attenuation_at(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(omni.distance_fade_at(500.0f), 1.0f) << "no fade unless asked";
    omni.distance_fade_enabled = true;
    omni.distance_fade_begin = 18.0f;
    omni.distance_fade_length = 6.0f;
    // The share falls in a straight line from 18 to 18 + 6 = 24, so 21 is halfway, and it stays at
    // 0 beyond.
    for (const auto& [camera, share] : {std::pair{0.0f, 1.0f}, std::pair{18.0f, 1.0f}, std::pair{21.0f, 0.5f},
                                        std::pair{24.0f, 0.0f}, std::pair{90.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(omni.distance_fade_at(camera), share) << camera << " m away";
    }
    SceneTree tree;
    auto* sun = tree.root()->add_new<DirectionalLight3D>();
    sun->set_rotation({-glm::half_pi<float>(), 0, 0}); // pitched down
    // The sun shines along its own -z, which a quarter turn down about x points at -y.
    expect_near(sun->direction(), {0, -1, 0});
}

TEST(Environment, FogGrowsWithDistanceAndBelowTheHeightFogTop) {
    Environment env;
    EXPECT_EQ(env.fog_amount(100.0f, 0.0f), 0.0f); // fog off
    env.fog_enabled = true;
    env.fog_density = 0.02f;
    // The amount is 1 - exp(-density * distance), here 0.02 * 50 = 1. The second argument is the
    // height, which has no effect until height fog is enabled.
    EXPECT_NEAR(env.fog_amount(50.0f, 100.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    EXPECT_GT(env.fog_amount(100.0f, 100.0f), env.fog_amount(50.0f, 100.0f));
    env.fog_height_enabled = true;
    env.fog_height_min = 0.0f;
    env.fog_height_max = 10.0f;
    env.fog_height_density = 0.2f;
    EXPECT_NEAR(env.fog_amount(10.0f, 20.0f), 1.0f - std::exp(-0.2f), 1e-6f); // above the height fog
    // Height fog adds to the density in proportion to the depth below its top: at 5, halfway from
    // 10 to 0, half of 0.2 is added, so the exponent is 0.12 * 10 = 1.2.
    EXPECT_NEAR(env.fog_amount(10.0f, 5.0f), 1.0f - std::exp(-(0.02f + 0.1f) * 10.0f), 1e-6f);
    // Below the minimum height the added density stays at its full 0.2 and does not grow further.
    EXPECT_NEAR(env.fog_amount(10.0f, -3.0f), 1.0f - std::exp(-(0.02f + 0.2f) * 10.0f), 1e-6f);
}

TEST(Color, HexLightenDarken) {
    const Color c = Color::hex("#667e4d");
    EXPECT_NEAR(c.r, 0x66 / 255.0f, 1e-6f);
    EXPECT_NEAR(c.g, 0x7e / 255.0f, 1e-6f);
    EXPECT_NEAR(c.b, 0x4d / 255.0f, 1e-6f);
    // Text that is not a hex colour gives white instead of an error.
    EXPECT_EQ(Color::hex("nonsense"), Color::white());
    const Color l = Color(0.5f, 0.0f, 1.0f).lightened(0.5f);
    // Lightening moves each channel the given share of its way to 1: 0.5 + 0.5 * 0.5 = 0.75, while
    // a channel already at 1 stays.
    EXPECT_FLOAT_EQ(l.r, 0.75f);
    EXPECT_FLOAT_EQ(l.g, 0.5f);
    EXPECT_FLOAT_EQ(l.b, 1.0f);
    const Color d = Color(0.5f, 0.2f, 1.0f).darkened(0.5f);
    // Darkening scales each channel by 1 - 0.5, so 0.5 becomes 0.25 and 0.2 becomes 0.1.
    EXPECT_FLOAT_EQ(d.r, 0.25f);
    EXPECT_FLOAT_EQ(d.g, 0.1f);
    // This is the piecewise sRGB curve, ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.214; a plain power of
    // 2.2 gives about 0.218 and would miss the tolerance.
    EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).linear().r, 0.214f, 1e-3f);
}
