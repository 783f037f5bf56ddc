// The visual kit: shared materials and meshes, mesh nodes, rods, colliders, labels and creature rigs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/localization.h"
#include "game/geometry/avatar_model.h"
#include "game/geometry/visual.h"
#include "game/ui/v46_loading.h"
#include "tests/game_geometry/model_probe.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"
#include "tests/support/vec_near.h"

using engine::Color;

namespace {

constexpr float PI = glm::pi<float>();

// Gives each test its own tree with one zone node, while the kit's caches are shared by the whole
// process and have to be emptied by hand.
class Kit : public ::testing::Test {
protected:
    // Without this, materials and meshes left by an earlier test would upset the exact counts,
    // such as the four materials expected below.
    void SetUp() override { QNVisual::clear_cache(); }
    engine::Node3D* root() { return zone; }

    engine::SceneTree tree;
    // Declared after the tree because members are initialised in order and this one needs the
    // tree's root. The tree owns the node; this is a plain pointer to it.
    engine::Node3D* zone = tree.root()->add_new<engine::Node3D>("zone");
};

using testing_env::expect_near;

using model_probe::meshes_under;

// The returned reference outlives the temporary mesh pointer only because the kit's cache holds on
// to the mesh, so it must not be kept across clear_cache(). The kind has to be a known one, since
// an unknown kind gives a null mesh.
const engine::MeshArrays& arrays_of(const std::string& kind) {
    return QNVisual::shape(kind)->surface(0).arrays;
}

} // namespace

TEST_F(Kit, OneMaterialPerColourGlowAndAlphaUntilTheEraLoadEmptiesTheCache) {
    const Color red = Color::hex("#ff0000");
    const auto plain = QNVisual::mat(red);
    EXPECT_EQ(QNVisual::mat(red), plain);
    // Leaving out glow and alpha means 0 and 1, so spelling them out has to find the same cache
    // entry.
    EXPECT_EQ(QNVisual::mat(red, 0.0f, 1.0f), plain);
    EXPECT_NE(QNVisual::mat(red, 0.5f), plain);
    EXPECT_NE(QNVisual::mat(red, 0.0f, 0.5f), plain);
    // One step in the blue channel is enough for a separate material: near colours are not folded
    // together.
    EXPECT_NE(QNVisual::mat(Color::hex("#ff0001")), plain);
    // Six calls made four materials: plain red, red with glow, red with alpha 0.5, and the near
    // red.
    EXPECT_EQ(QNVisual::material_count(), 4u);

    auto* before = QNVisual::box(root(), {}, glm::vec3(1.0f), red);
    QNVisual::clear_cache();
    const auto fresh = QNVisual::mat(red);
    // The old material is still held by plain, so the new one cannot land at the same address and
    // the comparison is reliable.
    EXPECT_NE(fresh, plain);
    EXPECT_EQ(before->material_override, plain) << "nodes made earlier keep their material";
}

TEST_F(Kit, ColourMaterialsFollowColourGlowAndAlpha) {
    struct Case {
        const char* name;
        float glow;
        float alpha;
        bool emissive;
        bool blended;
        bool shadow;
    };
    // Glow above 0 switches emission on. Alpha below 1 switches on blending and, with it, unshaded
    // drawing and both faces. A shadow is cast only when neither applies, so the plain row is the
    // only one with shadow set.
    const Case cases[] = {
        {"plain", 0.0f, 1.0f, false, false, true},
        {"translucent", 0.0f, 0.5f, false, true, false},
        {"glowing", 1.3f, 1.0f, true, false, false},
        {"glowing and translucent", 1.3f, 0.5f, true, true, false},
    };
    const Color colour = Color::hex("#54dce9");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* node = QNVisual::mesh(root(), "box", {1, 2, 3}, {0.5f, 1.0f, 2.0f}, colour, c.glow, c.alpha);
        const auto* m = dynamic_cast<const engine::StandardMaterial*>(node->material_override.get());
        ASSERT_NE(m, nullptr);
        // The node takes the shared material for its key rather than a copy, so changing it
        // through one node would change every node of that colour.
        EXPECT_EQ(node->material_override, QNVisual::mat(colour, c.glow, c.alpha));
        EXPECT_EQ(node->mesh, QNVisual::shape("box"));
        expect_near(node->position(), {1, 2, 3});
        expect_near(node->scale(), {0.5f, 1.0f, 2.0f});
        EXPECT_EQ(node->get_parent(), root());
        EXPECT_FLOAT_EQ(m->roughness, 0.85f);
        EXPECT_EQ(m->albedo_color, colour.with_alpha(c.alpha));
        EXPECT_EQ(m->emission_enabled, c.emissive);
        // Emission colour and energy are compared only where emission is on; the other rows make
        // no promise about them.
        if (c.emissive) {
            EXPECT_EQ(m->emission, colour);
            EXPECT_FLOAT_EQ(m->emission_energy_multiplier, c.glow);
        }
        EXPECT_EQ(m->transparency == engine::Transparency::Alpha, c.blended);
        EXPECT_EQ(m->unshaded, c.blended);
        EXPECT_EQ(m->cull_mode == engine::CullMode::Disabled, c.blended);
        EXPECT_EQ(node->cast_shadow == engine::ShadowCasting::On, c.shadow);
    }
}

TEST_F(Kit, OneMeshPerPrimitiveKindAndAnEmptyNodeForAnUnknownKind) {
    // Cone and cylinder are the same engine primitive but must still be two meshes, which is why
    // the distinct pointers are counted as well as the kinds.
    const std::pair<const char*, engine::PrimitiveKind> kinds[] = {
        {"box", engine::PrimitiveKind::Box},           {"sphere", engine::PrimitiveKind::Sphere},
        {"cylinder", engine::PrimitiveKind::Cylinder}, {"cone", engine::PrimitiveKind::Cylinder},
        {"torus", engine::PrimitiveKind::Torus},       {"roof", engine::PrimitiveKind::Prism},
        {"rock", engine::PrimitiveKind::None},
    };
    std::set<const engine::Mesh*> distinct;
    for (const auto& [kind, primitive] : kinds) {
        SCOPED_TRACE(kind);
        const auto mesh = QNVisual::shape(kind);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(QNVisual::shape(kind), mesh);
        EXPECT_EQ(mesh->primitive(), primitive);
        distinct.insert(mesh.get());
    }
    EXPECT_EQ(distinct.size(), 7u);

    // The count is taken after the seven known kinds are cached, so the first unknown lookup adds
    // exactly one entry and the repeat adds none.
    const size_t cached = QNVisual::mesh_count();
    EXPECT_EQ(QNVisual::shape("pyramid"), nullptr);
    EXPECT_EQ(QNVisual::mesh_count(), cached + 1) << "the empty result is cached too";
    EXPECT_EQ(QNVisual::shape("pyramid"), nullptr);
    EXPECT_EQ(QNVisual::mesh_count(), cached + 1);
    // Callers get a node even for an unknown kind, so they can go on using the result without a
    // null check; it just has no mesh.
    auto* node = QNVisual::mesh(root(), "pyramid", {}, glm::vec3(1.0f), Color::white());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mesh, nullptr);
}

TEST_F(Kit, PrimitivesAreUnitSizedAndCentred) {
    // Torus and rock are left out because they are not unit sized: the torus has an outer radius
    // of 1, so it is 2 across, and the rock's bumps change its extent.
    for (const char* kind : {"box", "sphere", "cylinder", "cone", "roof"}) {
        SCOPED_TRACE(kind);
        const engine::AABB box = QNVisual::shape(kind)->aabb();
        // Round shapes are polygons inscribed in the unit circle, a little narrower across some axes.
        expect_near(box.size, glm::vec3(1.0f), 0.03f);
        // The looser tolerance above is only for the polygon widths. The height has no such excuse
        // and is held to 1e-4, since a segment's ends land on its points only if the mesh is
        // exactly 1 high.
        EXPECT_NEAR(box.size.y, 1.0f, 1e-4f);
        expect_near(box.center(), glm::vec3(0.0f), 0.02f);
    }
}

TEST_F(Kit, PrimitiveShapesHaveTheirSegmentsApexRidgeAndTube) {
    // Cone: the apex at +0.5, the base of diameter 1 at -0.5.
    for (const glm::vec3& p : arrays_of("cone").positions) {
        // Only vertices at the very top are looked at; there the distance from the y axis must be
        // zero, so they all meet in one point.
        if (p.y > 0.499f) {
            EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 0.0f, 1e-4f);
        }
    }
    // Sphere: every vertex on the unit-diameter surface; 20 segments around.
    std::set<int> angles;
    for (const glm::vec3& p : arrays_of("sphere").positions) {
        EXPECT_NEAR(glm::length(p), 0.5f, 1e-4f);
        // The vertices at height 0 form the equator, where each segment boundary shows once around
        // the ring.
        if (std::abs(p.y) < 1e-4f) {
            // Turns the angle into a segment number. A quarter turn gives 0.25 * 20 + 20 = 25, and
            // 25 % 20 = 5. Adding 20 keeps negative angles positive, and the remainder folds the
            // two ends of the seam together: -half a turn gives 10 and +half a turn gives 30, both
            // number 10.
            angles.insert(static_cast<int>(std::lround(std::atan2(p.x, p.z) / (2 * PI) * 20.0f + 20.0f)) % 20);
        }
    }
    EXPECT_EQ(angles.size(), 20u);
    // Cylinder: 14 segments around each cap rim.
    angles.clear();
    for (const glm::vec3& p : arrays_of("cylinder").positions) {
        // The radius test leaves out a vertex at the middle of the cap, which has no meaningful
        // angle.
        if (p.y > 0.499f && glm::length(glm::vec2(p.x, p.z)) > 0.49f) {
            EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 0.5f, 1e-4f);
            // The same folding with 14 steps: half a turn gives 0.5 * 14 + 14 = 21, and 21 % 14 =
            // 7.
            angles.insert(static_cast<int>(std::lround(std::atan2(p.x, p.z) / (2 * PI) * 14.0f + 14.0f)) % 14);
        }
    }
    EXPECT_EQ(angles.size(), 14u);
    // Roof: the ridge over the centre, running along z.
    for (const glm::vec3& p : arrays_of("roof").positions) {
        if (p.y > 0.499f) {
            EXPECT_NEAR(p.x, 0.0f, 1e-4f);
        }
    }
    // Torus: a tube between radii 0.86 and 1 in the x-z plane.
    for (const glm::vec3& p : arrays_of("torus").positions) {
        const float r = glm::length(glm::vec2(p.x, p.z));
        EXPECT_GE(r, 0.86f - 1e-3f);
        EXPECT_LE(r, 1.0f + 1e-3f);
        // The tube's centre line lies at (0.86 + 1) / 2 = 0.93, so its radius is 0.07, which also
        // bounds the height.
        EXPECT_LE(std::abs(p.y), 0.07f + 1e-3f);
    }
    // The loop only sets limits; this makes sure that the outer radius of 1 is really reached.
    EXPECT_NEAR(QNVisual::shape("torus")->aabb().end().x, 1.0f, 1e-3f);
}

TEST_F(Kit, OrganicRockIsALumpySmoothIndexedBall) {
    const auto rock = QNVisual::organic_rock();
    ASSERT_NE(rock, nullptr);
    const engine::MeshArrays& a = rock->surface(0).arrays;
    EXPECT_TRUE(a.indexed());
    ASSERT_EQ(a.normals.size(), a.positions.size());
    ASSERT_EQ(a.uvs.size(), a.positions.size());
    // The starting values lie outside the possible range of 0.4 to 0.6, so the first vertex
    // replaces both.
    float nearest = 1.0f;
    float farthest = 0.0f;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const float r = glm::length(a.positions[i]);
        nearest = std::min(nearest, r);
        farthest = std::max(farthest, r);
        EXPECT_NEAR(glm::length(a.normals[i]), 1.0f, 1e-3f);
        // The ball is centred on the origin, so a vertex position is itself an outward direction.
        // A negative product would mean an inverted normal, and lighting from the wrong side.
        EXPECT_GT(glm::dot(a.normals[i], a.positions[i]), 0.0f) << "normals point out";
        EXPECT_GE(a.uvs[i].x, 0.0f);
        EXPECT_LE(a.uvs[i].x, 1.0f);
    }
    // The bumps reach at most 20 % in or out of the radius 0.5, and do move the surface.
    EXPECT_GE(nearest, 0.5f * 0.8f - 1e-3f);
    EXPECT_LE(farthest, 0.5f * 1.2f + 1e-3f);
    // The full swing could be 0.2, from 0.4 to 0.6. At least a quarter of that has to show, or the
    // rock would pass as a plain sphere.
    EXPECT_GT(farthest - nearest, 0.05f);
    // An unmerged mesh has one vertex per index, so fewer vertices than indices means that
    // triangles share corners.
    EXPECT_LT(a.vertex_count(), a.indices.size()) << "corners were merged";
    for (size_t i = 0; i < a.positions.size(); ++i) {
        // Vertices can share a place and still be separate entries. Their normals must agree, or
        // the shading would show a crease along the join. Comparing every pair finds them wherever
        // they stand in the array.
        for (size_t j = i + 1; j < a.positions.size(); ++j) {
            if (glm::length(a.positions[i] - a.positions[j]) < 1e-5f) {
                EXPECT_NEAR(glm::dot(a.normals[i], a.normals[j]), 1.0f, 1e-4f) << "no seam";
            }
        }
    }
}

TEST_F(Kit, SegmentRunsFromEndToEndAlongItsYAxis) {
    struct Case {
        const char* name;
        glm::vec3 a;
        glm::vec3 b;
        bool cone;
    };
    const Case cases[] = {
        {"straight down", {0, 1, 0}, {0, 0, 0}, false},
        {"straight up", {0, 0, 0}, {0, 2, 0}, false},
        {"diagonal", {0, 0, 0}, {1, 1, 0}, false},
        {"slanted back", {0.33f, 1.4f, -0.4f}, {0.4f, 1.04f, -0.77f}, false},
        {"cone down", {0, 1, 0}, {0, 0, 0}, true},
        {"cone along z", {0, 1.08f, 0.64f}, {0, 0.92f, 1.45f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rod = QNVisual::segment(root(), c.a, c.b, 0.2f, Color::white(), c.cone);
        EXPECT_EQ(rod->mesh, QNVisual::shape(c.cone ? "cone" : "cylinder"));
        expect_near(rod->position(), (c.a + c.b) * 0.5f);
        // The thickness is a diameter, not a radius, because the unit mesh is already 1 wide. The
        // length goes into the y scale alone.
        expect_near(rod->scale(), {0.2f, glm::length(c.b - c.a), 0.2f});
        const engine::Transform3D t = rod->transform();
        // The unit mesh's ends (and a cone's apex at +0.5) land on a and b.
        expect_near(t.xform({0, -0.5f, 0}), c.a, 1e-3f);
        // Traced for the diagonal: the middle is (0.5, 0.5, 0) and the length 1.414, so local +0.5
        // lies 0.707 along the rod, which adds (0.5, 0.5, 0) and arrives at b = (1, 1, 0). A cone
        // therefore points at its second end, and swapping the arguments turns it round.
        expect_near(t.xform({0, 0.5f, 0}), c.b, 1e-3f);
    }
}

TEST_F(Kit, SegmentRotationCasesDownUpAndDegenerate) {
    auto* down = QNVisual::segment(root(), {0, 1, 0}, {0, 0, 0}, 0.1f, Color::white());
    // Straight down is opposite to the mesh's own y axis, so the cross product of the two is zero
    // and gives no axis to turn about. The expected answer is a fixed half turn about z.
    expect_near(down->rotation(), {0, 0, PI});
    auto* up = QNVisual::segment(root(), {0, 0, 0}, {0, 3, 0}, 0.1f, Color::white());
    // A w of 1 is the identity rotation: the rod already points the right way.
    EXPECT_FLOAT_EQ(up->quaternion().w, 1.0f);
    // Equal ends have no direction to normalise. The node must still come out with the identity
    // rotation and a height of 0, not with NaN values.
    auto* point = QNVisual::segment(root(), {1, 1, 1}, {1, 1, 1}, 0.1f, Color::white());
    EXPECT_FLOAT_EQ(point->quaternion().w, 1.0f);
    expect_near(point->position(), {1, 1, 1});
    EXPECT_FLOAT_EQ(point->scale().y, 0.0f);
}

TEST(KitLoadingScreen, MeshTurnsTheLoadingRingOnlyInEraMode) {
    engine::SceneTreeOptions options;
    auto clock = std::make_shared<engine::ManualClock>();
    // The ring's phase depends on time, so this test builds its own tree with a clock it can move
    // by hand instead of using the fixture.
    options.clock = clock;
    engine::SceneTree tree(std::move(options));
    auto* zone = tree.root()->add_new<engine::Node3D>("zone");
    EXPECT_NE(QNVisual::box(zone, {}, glm::vec3(1.0f), Color::white()), nullptr) << "no loading screen at all";

    auto* loading = tree.add_autoload(std::make_unique<V46Loading>());
    loading->begin("Connecting\u2026");
    const float shown = loading->ring_phase();
    // Time has to pass before the box is made; otherwise an unchanged phase would not show that
    // the kit held back.
    clock->advance_usec(50'000);
    QNVisual::box(zone, {}, glm::vec3(1.0f), Color::white());
    EXPECT_FLOAT_EQ(loading->ring_phase(), shown) << "outside an era load the kit leaves the screen alone";

    loading->loading_era = true;
    // The clock is not moved again: the same 50 ms that were ignored a moment ago now turn the
    // ring, so the flag alone makes the difference.
    QNVisual::ball(zone, {}, glm::vec3(1.0f), Color::white());
    EXPECT_GT(loading->ring_phase(), shown);
}

TEST_F(Kit, ColliderIsAnInvisibleStaticBoxOnTheDefaultLayer) {
    auto* body = QNVisual::collider(root(), {0, 1, -5}, {2, 2, 1});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get_parent(), root());
    expect_near(body->position(), {0, 1, -5});
    EXPECT_EQ(body->get_collision_layer(), 1u);
    EXPECT_EQ(body->get_collision_mask(), 1u);
    ASSERT_EQ(body->get_child_count(), 1u);
    const auto* shape = dynamic_cast<const engine::CollisionShape3D*>(body->get_children().front().get());
    ASSERT_NE(shape, nullptr);
    const auto* box = dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get());
    ASSERT_NE(box, nullptr);
    // The size passed in is the full extent, as the shape reports it, not half of it.
    expect_near(box->get_size(), {2, 2, 1});
    EXPECT_TRUE(meshes_under(body).empty()) << "it draws nothing";
}

TEST_F(Kit, CollidersAnswerRaysAndOverlapsByLayerAndExclusion) {
    auto* near_wall = QNVisual::collider(root(), {0, 1, -5}, {2, 2, 1});
    auto* far_wall = QNVisual::collider(root(), {0, 1, -10}, {2, 2, 1});
    auto* other_layer = QNVisual::collider(root(), {0, 1, -2}, {2, 2, 1});
    // Layer value 4 shares no bit with mask 1, so this wall is ignored by the masked queries
    // although it stands closest to the ray's start.
    other_layer->set_collision_layer(1u << 2); // a creature's layer
    auto* space = &tree.service<engine::PhysicsSpace>();

    const auto hit = space->intersect_ray({0, 1, 0}, {0, 1, -20}, 1u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), near_wall);
    // The wall is 1 deep and centred on z = -5, so the ray coming from z = 0 meets its front face
    // at -4.5, with the normal pointing back at the start.
    expect_near(hit.position, {0, 1, -4.5f}, 1e-3f);
    expect_near(hit.normal, {0, 0, 1}, 1e-3f);
    // Without a mask argument the query sees the other layer too, and the wall at z = -2 comes
    // first.
    EXPECT_EQ(space->intersect_ray({0, 1, 0}, {0, 1, -20}).collider.get(), other_layer);
    EXPECT_EQ(space->intersect_ray({0, 1, 0}, {0, 1, -20}, 1u, {near_wall}).collider.get(), far_wall);
    EXPECT_FALSE(space->intersect_ray({5, 1, 0}, {5, 1, -20}, 1u)) << "beside the walls";

    engine::ShapeQuery overlap;
    // A box 12 deep around z = -6 covers z from 0 to -12, so it touches all three walls; the mask
    // leaves two of them.
    overlap.shape = std::make_shared<engine::BoxShape3D>(glm::vec3(1, 1, 12));
    overlap.transform = engine::Transform3D::translated({0, 1, -6});
    overlap.collision_mask = 1u;
    EXPECT_EQ(space->intersect_shape(overlap).size(), 2u);
    // The second argument caps the number of results, so one wall is dropped although both
    // overlap.
    EXPECT_EQ(space->intersect_shape(overlap, 1).size(), 1u);
    overlap.exclude = {far_wall};
    const auto hits = space->intersect_shape(overlap);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front().collider.get(), near_wall);
}

TEST_F(Kit, LabelIsABillboardCulledBeyondFortyMetres) {
    // This tree has no translator added, so the text must come through exactly as given. Size 26
    // is the default, which the last check overrides with 40.
    auto* label = QNVisual::label(root(), "SCARĂ • ACȚIUNE", {0, 2, 0}, Color::hex("#ffd77d"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "SCARĂ • ACȚIUNE");
    EXPECT_EQ(label->font_size, 26);
    EXPECT_FLOAT_EQ(label->pixel_size, 0.011f);
    EXPECT_EQ(label->modulate, Color::hex("#ffd77d"));
    EXPECT_EQ(label->outline_size, 7);
    EXPECT_EQ(label->billboard, engine::BillboardMode::Enabled);
    EXPECT_FLOAT_EQ(label->visibility_range_end, 40.0f);
    // One metre inside the limit the label is still at full strength and one metre beyond it is
    // gone, so there is no long fade around 40.
    EXPECT_FLOAT_EQ(label->visibility_range_factor(39.0f), 1.0f);
    EXPECT_FLOAT_EQ(label->visibility_range_factor(41.0f), 0.0f);
    EXPECT_EQ(QNVisual::label(root(), "x", {}, Color::white(), 40)->font_size, 40);
}

TEST_F(Kit, ALabelKeepsItsSourceAndFollowsALanguageChange) {
    // A tree without a window gets no watching from the translator itself, so only the kit's own call can
    // make the label follow the language.
    const testing_env::TempDir assets;
    std::filesystem::create_directories(assets.path() / "data");
    testing_env::write_text(assets.path() / "data/localization_v44.json",
                            R"({"SCARĂ • ACȚIUNE": {"en": "LADDER • ACTION", "de": "LEITER • AKTION"}})");
    auto service = std::make_unique<Localization>();
    // The root must be set before load_catalogue(), which has to find the data folder written
    // above.
    service->data_root = assets.path();
    auto* localization = tree.add_autoload(std::move(service));
    localization->load_catalogue();

    auto* label = QNVisual::label(root(), "SCARĂ • ACȚIUNE", {0, 2, 0});
    EXPECT_EQ(label->text, "LADDER • ACTION");
    // Nothing touches the label between this call and the next check, so the new text can only
    // come from the label having been registered for language changes.
    ASSERT_TRUE(localization->load_profile_language("de"));
    EXPECT_EQ(label->text, "LEITER • AKTION");
    // The catalogue is keyed by the source text. If the label kept only its English words, a
    // second change of language would have no entry to look up.
    EXPECT_EQ(localization->source_text(label), "SCARĂ • ACȚIUNE");
}

TEST_F(Kit, CreatureRigsHaveTheirLegsWingsAndJawPerKind) {
    struct Case {
        const char* kind;
        size_t legs;
        size_t wings;
        bool jaw;
        size_t parts;
        const char* body;
    };
    // The part counts cover every mesh below the rig, including those under legs, wings and jaw.
    // Adding or dropping a part in a creature therefore means updating its row here.
    const Case cases[] = {
        {"robot", 2, 0, false, 15, "#879da3"},      {"trex", 2, 0, true, 41, "#667e4d"},
        {"triceratops", 4, 0, true, 53, "#7c9b8c"}, {"dragon", 4, 2, true, 55, "#b85f44"},
        {"raptor", 2, 0, true, 41, "#6b9554"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const CreatureRig rig = QNVisual::creature(root(), c.kind);
        ASSERT_NE(rig.rig.get(), nullptr);
        EXPECT_EQ(rig.rig->get_parent(), root());
        EXPECT_EQ(rig.legs.size(), c.legs);
        EXPECT_EQ(rig.wings.size(), c.wings);
        EXPECT_EQ(rig.jaw.get() != nullptr, c.jaw);
        EXPECT_EQ(meshes_under(rig.rig.get()).size(), c.parts);
        // The body has to be the rig's first child, since it is found here by position and not by
        // name.
        const auto* first = dynamic_cast<engine::MeshInstance3D*>(rig.rig->get_children().front().get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->material_override, QNVisual::mat(Color::hex(c.body))) << "the first part is the body";
        for (const auto& leg : rig.legs) {
            EXPECT_EQ(leg->get_parent(), rig.rig.get());
            // The legs' origins sit at hip height, so turning a leg node swings it from the hip.
            EXPECT_FLOAT_EQ(leg->position().y, 0.9f);
        }
        // Left first, then right.
        EXPECT_LT(rig.legs.front()->position().x, 0.0f);
        EXPECT_GT(rig.legs.back()->position().x, 0.0f);
    }
}

TEST_F(Kit, QuadLegsWingsAndJawSitWhereTheRigPutsThem) {
    const CreatureRig dragon = QNVisual::creature(root(), "dragon");
    // The order is left side, then right, and within a side the hind leg comes first: the jaw lies
    // at z = -1.06, so the hips at -0.45 are the ones nearer the head. Code that picks legs by
    // index depends on this order.
    const glm::vec3 hips[] = {
        {-0.49f, 0.9f, 0.60f}, {-0.49f, 0.9f, -0.45f}, {0.49f, 0.9f, 0.60f}, {0.49f, 0.9f, -0.45f}};
    for (size_t i = 0; i < 4; ++i) {
        expect_near(dragon.legs[i]->position(), hips[i]);
    }
    expect_near(dragon.wings[0]->position(), {-0.42f, 1.53f, 0});
    expect_near(dragon.wings[1]->position(), {0.42f, 1.53f, 0});
    expect_near(dragon.jaw->position(), {0, 1.52f, -1.06f});
    EXPECT_EQ(dragon.jaw->get_child_count(), 7u) << "the lower jaw and three fangs a side";

    // The membrane draws both faces through a private copy; the shared colour material still culls.
    const auto shared = QNVisual::mat(Color::hex("#d38b52"));
    for (const auto& wing : dragon.wings) {
        const auto* membrane = dynamic_cast<engine::MeshInstance3D*>(wing->get_children().front().get());
        ASSERT_NE(membrane, nullptr);
        ASSERT_NE(membrane->mesh, nullptr);
        EXPECT_EQ(membrane->mesh->triangle_count(), 2u);
        // A membrane seen from below needs both faces. Switching off culling on the shared
        // material would do so for every node of this colour, hence the separate material here and
        // the check on the shared one after the loop.
        EXPECT_NE(membrane->material_override, shared);
        EXPECT_EQ(membrane->material_override->cull(), engine::CullMode::Disabled);
        const auto* m = dynamic_cast<const engine::StandardMaterial*>(membrane->material_override.get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->albedo_color, Color::hex("#d38b52"));
    }
    EXPECT_EQ(shared->cull_mode, engine::CullMode::Back);

    // Fangs hang apex down from the jaw.
    const auto* fang = dynamic_cast<engine::MeshInstance3D*>(dragon.jaw->get_children()[1].get());
    ASSERT_NE(fang, nullptr);
    EXPECT_EQ(fang->mesh, QNVisual::shape("cone"));
    // The basis holds rotation and scale together: local up becomes 0.2 downwards, which shows
    // both that the cone is turned over and that the fang is 0.2 long.
    expect_near(fang->basis() * glm::vec3(0, 1, 0), {0, -0.2f, 0}, 1e-4f);
}

TEST_F(Kit, RobotIsBuiltOnALathedTrunkWithGlowingVisorAndChestLight) {
    const CreatureRig robot = QNVisual::creature(root(), "robot");
    const auto& parts = robot.rig->get_children();
    auto* trunk = dynamic_cast<engine::MeshInstance3D*>(parts.front().get());
    ASSERT_NE(trunk, nullptr);
    ASSERT_NE(trunk->mesh, nullptr);
    // A trunk without a primitive kind is a mesh of its own and not one of the shared unit shapes.
    EXPECT_EQ(trunk->mesh->primitive(), engine::PrimitiveKind::None);
    EXPECT_EQ(trunk->material_override, QNVisual::mat(Color::hex("#879da3")));
    // These bounds are in the mesh's own space, so the trunk's heights, from 0.74 to 1.72, are
    // built into its vertices and do not come from the node's scale.
    EXPECT_NEAR(trunk->mesh->aabb().position.y, 0.74f, 1e-4f);
    EXPECT_NEAR(trunk->mesh->aabb().end().y, 1.72f, 1e-4f);
    EXPECT_NEAR(trunk->mesh->aabb().end().x, 0.46f, 1e-3f);

    struct Glow {
        size_t index;
        glm::vec3 position;
        const char* colour;
        float glow;
    };
    // Visor and chest light are found by their place among the rig's children, so inserting a part
    // before them shifts the indices. Both lie at negative z, the side the robot faces.
    for (const Glow& g : {Glow{3, {0, 2.02f, -0.34f}, "#54dce9", 1.4f}, Glow{4, {0, 1.4f, -0.29f}, "#68e2ed", 1.3f}}) {
        auto* light = dynamic_cast<engine::MeshInstance3D*>(parts[g.index].get());
        ASSERT_NE(light, nullptr);
        expect_near(light->position(), g.position);
        EXPECT_EQ(light->material_override, QNVisual::mat(Color::hex(g.colour), g.glow));
        // Any glow turns the shadow off, even for an opaque part like these.
        EXPECT_EQ(light->cast_shadow, engine::ShadowCasting::Off);
    }
    expect_near(robot.legs[0]->position(), {-0.25f, 0.9f, 0});
    expect_near(robot.legs[1]->position(), {0.25f, 0.9f, 0});
}

TEST_F(Kit, ExplorerIsTheCharacterKitsFigure) {
    // The rig is attached to the given parent by the call itself; the returned model only refers
    // to its nodes.
    const AvatarModel model = QNVisual::explorer(root(), true);
    ASSERT_NE(model.rig.get(), nullptr);
    EXPECT_EQ(model.rig->get_parent(), root());
    EXPECT_FALSE(model.female);
    EXPECT_EQ(model.legs.size(), 2u);
    EXPECT_TRUE(model.wings.empty());
}
