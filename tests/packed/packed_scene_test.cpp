// The scene file format: what a packed tree brings back, in both forms, and every way a file can be malformed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <zstd.h>

#include "engine/core/json.h"
#include "engine/image/texture.h"
#include "engine/packed/packed_scene.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"

using namespace engine;

namespace {

// A small level: a root with tags, two nodes sharing a two-surface mesh, a body with a box, both lights and a
// multi-mesh of coloured instances.
std::unique_ptr<Node> sample_tree() {
    // The root's name, groups, metadata and position are checked one by one in the round trip. The
    // metadata mixes a plain number with a nested object holding a text and an array, so both
    // shapes of value have to survive.
    auto root = std::make_unique<Node3D>("Level");
    root->add_to_group("levels");
    root->add_to_group("arena");
    root->set_meta("era", 3);
    root->set_meta("label", Variant{{"text", "Hall"}, {"tiers", {1, 2}}});
    root->set_position({1.0f, 2.0f, 3.0f});

    // Many values here, such as 0.8f and 0.3f, have no exact binary form, yet the round trip
    // compares them with exact equality. The file therefore has to carry enough digits to rebuild
    // the same float, not just a close one.
    auto brick = std::make_shared<StandardMaterial>();
    brick->resource_name = "brick";
    brick->albedo_color = Color(0.8f, 0.3f, 0.1f, 0.9f);
    brick->roughness = 0.25f;
    brick->metallic = 0.5f;
    brick->emission_enabled = true;
    brick->emission = Color(0.1f, 0.2f, 0.3f);
    brick->emission_energy_multiplier = 2.5f;
    brick->transparency = Transparency::Alpha;
    brick->cull_mode = CullMode::Disabled;
    brick->uv_scale = {2.0f, 4.0f};
    brick->vertex_color_use_as_albedo = true;
    brick->unshaded = true;
    brick->no_depth_test = true;
    auto glass = std::make_shared<StandardMaterial>();
    glass->albedo_color = Color(0.1f, 0.7f, 0.9f, 0.3f);
    glass->emission = Color(0.5f, 0.5f, 0.0f); // kept while switched off

    // The triangle fills the vertex attributes but has no indices, while the quad below has
    // indices and positions only. Between them they cover an attribute list that is present and
    // one that is empty.
    MeshArrays tri;
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    tri.uvs = {{0, 0}, {1, 0}, {0, 1}};
    tri.uv2s = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.125f}};
    tri.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}};
    auto mesh = Mesh::from_arrays(tri, brick);
    mesh->resource_name = "wall";
    MeshArrays quad;
    quad.positions = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    quad.indices = {0, 2, 1, 0, 3, 2};
    // No material is passed for this surface, and the round trip expects surface 1 to come back
    // with a null material, not with the brick of surface 0.
    mesh->add_surface(quad);

    auto* wall = root->add_new<MeshInstance3D>("Wall");
    wall->mesh = mesh;
    wall->material_override = glass;
    wall->cast_shadow = ShadowCasting::ShadowsOnly;
    // The top bit is set, so the value is above what a signed 32-bit integer can hold. It only
    // survives if the mask is written and read as unsigned.
    wall->layers = 0x80000005u;
    wall->extra_cull_margin = 0.75f;
    wall->visibility_range_begin = 1.0f;
    wall->visibility_range_begin_margin = 0.5f;
    wall->visibility_range_end = 120.0f;
    wall->visibility_range_end_margin = 10.0f;
    wall->visibility_range_fade_mode = VisibilityRangeFade::Self;
    // The axis is normalised because angleAxis needs a unit vector to give a unit quaternion. The
    // scale below differs on each axis, so swapped components would show.
    wall->set_quaternion(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3))));
    wall->set_scale({2.0f, 1.0f, 0.5f});
    auto* twin = root->add_new<MeshInstance3D>("Twin");
    // This is the same pointer that Wall holds, and the multi-mesh below takes it too. The round
    // trip checks that the three users still share one mesh after loading.
    twin->mesh = mesh;
    twin->hide();

    auto* body = root->add_new<StaticBody3D>("Floor");
    body->set_collision_layer(6);
    body->set_collision_mask(9);
    auto* box = body->add_new<CollisionShape3D>("Box", std::make_shared<BoxShape3D>(glm::vec3(4, 1, 4)));
    box->set_position({0, -0.5f, 0});
    box->set_disabled(true);
    body->add_new<CollisionShape3D>("Ball", std::make_shared<SphereShape3D>(0.25f));
    body->add_new<CollisionShape3D>("Pill", std::make_shared<CapsuleShape3D>(0.3f, 1.5f));
    body->add_new<CollisionShape3D>("Post", std::make_shared<CylinderShape3D>(0.2f, 3.0f));

    auto* sun = root->add_new<DirectionalLight3D>("Sun");
    sun->light_color = Color(1.0f, 0.9f, 0.8f);
    sun->light_energy = 1.5f;
    sun->shadow_enabled = true;
    sun->light_cull_mask = 3;
    sun->directional_shadow_max_distance = 250.0f;
    // Lamp hangs under Sun, not under the root, so it is reached as "Sun/Lamp" and the root keeps
    // six children.
    auto* lamp = sun->add_new<OmniLight3D>("Lamp");
    lamp->omni_range = 12.0f;
    lamp->omni_attenuation = 2.0f;
    lamp->light_energy = 0.5f;

    auto crowd = std::make_shared<MultiMesh>();
    crowd->mesh = mesh;
    crowd->use_colors = true;
    crowd->use_custom_data = true;
    crowd->set_instance_count(2);
    // Only instance 1 gets a transform and a colour, and only instance 0 gets custom data. A
    // reader that mixed up the two instances would fail, and instance 0 must still come back with
    // the default transform.
    crowd->set_instance_transform(1, Transform3D(glm::mat3(2.0f), {5, 6, 7}));
    crowd->set_instance_color(1, Color(0.5f, 0.25f, 0.125f, 1.0f));
    crowd->set_instance_custom_data(0, {1, 2, 3, 4});
    // One visible out of two instances keeps this count distinct from the instance count, so
    // neither can stand in for the other.
    crowd->visible_instance_count = 1;
    root->add_new<MultiMeshInstance3D>("Crowd")->multimesh = crowd;
    root->add_new<Node>("Marker");
    return root;
}

// pack_scene reports failure through a non-empty text, so an empty one means success. EXPECT is
// used since the ASSERT macros return without a value and cannot be used in a function that
// returns a string; after a failure the caller still gets whatever is in out.
std::string packed(const Node& root, bool compressed) {
    std::string out;
    EXPECT_EQ(pack_scene(root, compressed, out), "");
    return out;
}

// A failed read is recorded here but does not stop the caller, so tests that go on to use the
// scene assert first that the pointer is not null.
std::shared_ptr<const PackedScene> read_ok(std::string_view bytes) {
    std::shared_ptr<const PackedScene> scene;
    EXPECT_EQ(PackedScene::read(bytes, scene), "");
    return scene;
}

// It derives from Node3D, so a packer that chose the kind by a cast would accept it as a plain
// Node3D and lose its real class. The refusal case below expects the error to name Spinner.
class Spinner : public Node3D {
    BEHAVIOUR_CLASS(Spinner, Node3D)
};

} // namespace

// The parameter is the compressed flag of pack_scene: false for the plain text form, true for the
// compressed one. The same checks run on both.
class RoundTrip : public ::testing::TestWithParam<bool> {};

// Every field of every node kind and resource comes back as it was written.
TEST_P(RoundTrip, BringsBackEveryFieldOfTheTree) {
    const auto original = sample_tree();
    // The packed bytes are a temporary that is gone at the end of this statement, while
    // instantiate runs later. The scene must therefore not keep views into the text it was read
    // from.
    const auto scene = read_ok(packed(*original, GetParam()));
    ASSERT_TRUE(scene);
    // The count includes the root: Level, its six children, the four shapes under Floor and Lamp
    // under Sun make twelve.
    EXPECT_EQ(scene->node_count(), 12u);
    const auto copy = scene->instantiate();
    ASSERT_TRUE(copy);

    auto* root = dynamic_cast<Node3D*>(copy.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Level");
    EXPECT_TRUE(root->is_in_group("levels"));
    EXPECT_TRUE(root->is_in_group("arena"));
    EXPECT_EQ(root->get_meta("era"), 3);
    EXPECT_EQ(root->get_meta("label"), (Variant{{"text", "Hall"}, {"tiers", {1, 2}}}));
    EXPECT_EQ(root->position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(root->get_child_count(), 6u);

    auto* wall = dynamic_cast<MeshInstance3D*>(root->get_node("Wall"));
    auto* twin = dynamic_cast<MeshInstance3D*>(root->get_node("Twin"));
    ASSERT_TRUE(wall && twin);
    const auto* source = dynamic_cast<MeshInstance3D*>(original->get_node("Wall"));
    for (int i = 0; i < 4; ++i) {
        // The rotation is compared with the one stored in the source node, component by component
        // and with a small tolerance. A quaternion with all signs flipped is the same rotation but
        // would fail here, so the sign has to be kept as well.
        EXPECT_NEAR(wall->quaternion()[i], source->quaternion()[i], 1e-6f);
    }
    EXPECT_EQ(wall->scale(), glm::vec3(2, 1, 0.5f));
    EXPECT_TRUE(wall->is_visible());
    EXPECT_FALSE(twin->is_visible());
    EXPECT_EQ(wall->cast_shadow, ShadowCasting::ShadowsOnly);
    EXPECT_EQ(wall->layers, 0x80000005u);
    EXPECT_EQ(wall->extra_cull_margin, 0.75f);
    EXPECT_EQ(wall->visibility_range_begin, 1.0f);
    EXPECT_EQ(wall->visibility_range_begin_margin, 0.5f);
    EXPECT_EQ(wall->visibility_range_end, 120.0f);
    EXPECT_EQ(wall->visibility_range_end_margin, 10.0f);
    EXPECT_EQ(wall->visibility_range_fade_mode, VisibilityRangeFade::Self);
    // The sample never sets this on Twin, so it checks that a default comes back as the default
    // and that Wall's setting does not leak into its neighbour.
    EXPECT_EQ(twin->cast_shadow, ShadowCasting::On);

    // One mesh shared by both nodes, as in the tree that was packed.
    ASSERT_TRUE(wall->mesh);
    // This compares pointers, not contents: two equal but separate meshes would fail.
    EXPECT_EQ(wall->mesh, twin->mesh);
    const Mesh& mesh = *wall->mesh;
    const Mesh& was = *source->mesh;
    EXPECT_EQ(mesh.resource_name, "wall");
    ASSERT_EQ(mesh.surface_count(), 2u);
    // Lists that are empty in the source must be empty in the copy too, such as the quad's normals
    // or the triangle's indices. A reader that filled in missing attributes would be caught here.
    for (size_t s = 0; s < 2; ++s) {
        const MeshArrays& a = mesh.surface(s).arrays;
        const MeshArrays& b = was.surface(s).arrays;
        EXPECT_EQ(a.positions, b.positions) << "surface " << s;
        EXPECT_EQ(a.normals, b.normals) << "surface " << s;
        EXPECT_EQ(a.uvs, b.uvs) << "surface " << s;
        EXPECT_EQ(a.uv2s, b.uv2s) << "surface " << s;
        EXPECT_EQ(a.colors, b.colors) << "surface " << s;
        EXPECT_EQ(a.indices, b.indices) << "surface " << s;
    }
    EXPECT_EQ(mesh.surface(1).material, nullptr);
    const auto* brick = dynamic_cast<const StandardMaterial*>(mesh.surface(0).material.get());
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->resource_name, "brick");
    EXPECT_EQ(brick->albedo_color, Color(0.8f, 0.3f, 0.1f, 0.9f));
    EXPECT_EQ(brick->roughness, 0.25f);
    EXPECT_EQ(brick->metallic, 0.5f);
    EXPECT_TRUE(brick->emission_enabled);
    EXPECT_EQ(brick->emission, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(brick->emission_energy_multiplier, 2.5f);
    EXPECT_EQ(brick->transparency, Transparency::Alpha);
    EXPECT_EQ(brick->cull_mode, CullMode::Disabled);
    EXPECT_EQ(brick->uv_scale, glm::vec2(2, 4));
    EXPECT_TRUE(brick->vertex_color_use_as_albedo);
    EXPECT_TRUE(brick->unshaded);
    EXPECT_TRUE(brick->no_depth_test);
    // The override belongs to the node and not to the mesh, so Twin, which shares the mesh, must
    // still have none.
    const auto* glass = dynamic_cast<const StandardMaterial*>(wall->material_override.get());
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->albedo_color, Color(0.1f, 0.7f, 0.9f, 0.3f));
    // The switch and the colour are separate fields: the emission colour has to be written even
    // while emission is off, or it would be lost when somebody turns it on later.
    EXPECT_FALSE(glass->emission_enabled);
    EXPECT_EQ(glass->emission, Color(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(twin->material_override, nullptr);

    auto* body = dynamic_cast<StaticBody3D*>(root->get_node("Floor"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get_collision_layer(), 6u);
    EXPECT_EQ(body->get_collision_mask(), 9u);
    auto* box = dynamic_cast<CollisionShape3D*>(body->get_node("Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->position(), glm::vec3(0, -0.5f, 0));
    EXPECT_TRUE(box->is_disabled());
    // Asking for the concrete shape class checks the stored type as well as the numbers. The same
    // is done for the sphere, capsule and cylinder below.
    const auto* box_shape = dynamic_cast<const BoxShape3D*>(box->get_shape().get());
    ASSERT_NE(box_shape, nullptr);
    EXPECT_EQ(box_shape->get_size(), glm::vec3(4, 1, 4));
    const auto* ball =
        dynamic_cast<const SphereShape3D*>(static_cast<CollisionShape3D*>(body->get_node("Ball"))->get_shape().get());
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->get_radius(), 0.25f);
    const auto* pill =
        dynamic_cast<const CapsuleShape3D*>(static_cast<CollisionShape3D*>(body->get_node("Pill"))->get_shape().get());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->get_radius(), 0.3f);
    EXPECT_EQ(pill->get_height(), 1.5f);
    const auto* post =
        dynamic_cast<const CylinderShape3D*>(static_cast<CollisionShape3D*>(body->get_node("Post"))->get_shape().get());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->get_radius(), 0.2f);
    EXPECT_EQ(post->get_height(), 3.0f);

    auto* sun = dynamic_cast<DirectionalLight3D*>(root->get_node("Sun"));
    auto* lamp = dynamic_cast<OmniLight3D*>(root->get_node("Sun/Lamp"));
    ASSERT_TRUE(sun && lamp);
    EXPECT_EQ(sun->light_color, Color(1.0f, 0.9f, 0.8f));
    EXPECT_EQ(sun->light_energy, 1.5f);
    EXPECT_TRUE(sun->shadow_enabled);
    EXPECT_EQ(sun->light_cull_mask, 3u);
    EXPECT_EQ(sun->directional_shadow_max_distance, 250.0f);
    EXPECT_EQ(lamp->omni_range, 12.0f);
    EXPECT_EQ(lamp->omni_attenuation, 2.0f);
    EXPECT_EQ(lamp->light_energy, 0.5f);
    EXPECT_FALSE(lamp->shadow_enabled);

    auto* crowd = dynamic_cast<MultiMeshInstance3D*>(root->get_node("Crowd"));
    ASSERT_TRUE(crowd && crowd->multimesh);
    const MultiMesh& mm = *crowd->multimesh;
    // Sharing has to hold across node kinds too: the mesh inside the multi-mesh is the very object
    // that Wall uses.
    EXPECT_EQ(mm.mesh, wall->mesh);
    ASSERT_EQ(mm.instance_count(), 2);
    EXPECT_EQ(mm.instance_transform(1), Transform3D(glm::mat3(2.0f), {5, 6, 7}));
    EXPECT_EQ(mm.instance_transform(0), Transform3D());
    EXPECT_EQ(mm.instance_color(1), Color(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(mm.instance_custom_data(0), glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(mm.visible_instance_count, 1);

    // The exact class name is compared because a dynamic_cast to Node would also succeed for a
    // Node3D or any other derived kind.
    EXPECT_EQ(root->get_node("Marker")->class_name(), "Node");
    // Nothing else was lost or added: the copy packs to the very same bytes.
    EXPECT_EQ(packed(*copy, GetParam()), packed(*original, GetParam()));
}

// The lambda turns the flag into a readable suffix, so the two runs are reported as Text and
// Packed instead of by index.
INSTANTIATE_TEST_SUITE_P(Forms, RoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Packed" : "Text"; });

TEST(PackedScene, TheTwoFormsHoldTheSameText) {
    const auto tree = sample_tree();
    const std::string text = packed(*tree, false);
    const std::string zipped = packed(*tree, true);
    ASSERT_TRUE(zipped.starts_with(PACKED_SCENE_MAGIC));
    EXPECT_LT(zipped.size(), text.size());
    // The buffer is exactly as long as the plain text. If the frame held more, ZSTD_decompress
    // would return an error code, and if it held less, a smaller count; both fail the size
    // comparison below.
    std::string unzipped(text.size(), '\0');
    // The magic is a prefix of the scene format and not part of the zstd frame, so it has to be
    // skipped before decompressing.
    const std::string_view frame = std::string_view(zipped).substr(PACKED_SCENE_MAGIC.size());
    EXPECT_EQ(ZSTD_decompress(unzipped.data(), unzipped.size(), frame.data(), frame.size()), text.size());
    EXPECT_EQ(unzipped, text);
}

TEST(PackedScene, EachInstanceIsAFreshTree) {
    const auto scene = read_ok(packed(*sample_tree(), false));
    ASSERT_TRUE(scene);
    const auto first = scene->instantiate();
    const auto second = scene->instantiate();
    ASSERT_TRUE(first && second);
    ASSERT_NE(first.get(), second.get());
    // Renaming a node and moving the root of the first tree must leave the second as it was
    // packed: "Wall" is still found there and its root is still at (1, 2, 3). This covers nodes
    // only, not the resources they point to.
    first->get_node("Wall")->name = "Moved";
    static_cast<Node3D*>(first.get())->set_position({9, 9, 9});
    EXPECT_NE(second->get_node("Wall"), nullptr);
    EXPECT_EQ(static_cast<Node3D*>(second.get())->position(), glm::vec3(1, 2, 3));
}

TEST(PackedScene, NestsUpToTheDepthCap) {
    auto root = std::make_unique<Node3D>("Deep");
    Node* tip = root.get();
    // The root is at depth 0 and each pass hangs one node under the last, so tip ends exactly
    // MAX_DEPTH levels down. That makes MAX_DEPTH + 1 nodes, which must still pack and load.
    for (int i = 0; i < SceneLimits::MAX_DEPTH; ++i) {
        tip = tip->add_new<Node3D>("Level");
    }
    const auto scene = read_ok(packed(*root, true));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->node_count(), static_cast<size_t>(SceneLimits::MAX_DEPTH) + 1);
    // One level more crosses the cap. The writer has to refuse it, since the reader would reject
    // such a file.
    tip->add_new<Node3D>("OneTooMany");
    std::string out;
    EXPECT_NE(pack_scene(*root, false, out), "");
    EXPECT_TRUE(out.empty());
}

// What the format cannot hold fails the pack instead of writing a file that would load differently.
TEST(PackedScene, PackingRefusesWhatTheFormatCannotHold) {
    // Each case adds one thing to an otherwise empty root and gives a piece of the expected error.
    // Matching that piece keeps a case from passing because of some unrelated failure.
    struct Case {
        const char* name;
        std::function<void(Node3D&)> add;
        const char* reason;
    };
    const Case cases[] = {
        {.name = "an engine class the format does not hold",
         .add = [](Node3D& root) { root.add_new<Camera3D>("Eye"); },
         .reason = "class Camera3D"},
        {.name = "one of the game's own nodes",
         .add = [](Node3D& root) { root.add_new<Node>("Holder")->add_new<Spinner>(); },
         .reason = "class Spinner"},
        {.name = "a shader material",
         .add =
             [](Node3D& root) {
                 // The mesh itself is an ordinary box, so the override is the only thing the
                 // packer can object to.
                 auto* m = root.add_new<MeshInstance3D>("Odd");
                 m->mesh = Mesh::box();
                 m->material_override = std::make_shared<ShaderMaterial>();
             },
         .reason = "standard"},
        {.name = "a textured material",
         .add =
             [](Node3D& root) {
                 // Here the material sits on a surface of the mesh, while the shader material
                 // above was a node's override. Together the two cases check that materials are
                 // examined in both places.
                 auto material = std::make_shared<StandardMaterial>();
                 material->albedo_texture = Texture2D::from_data(Image::filled(2, 2, Color::white()));
                 root.add_new<MeshInstance3D>("Painted")->mesh = Mesh::box();
                 static_cast<MeshInstance3D*>(root.get_node("Painted"))->mesh->set_surface_material(0, material);
             },
         .reason = "texture"},
        {.name = "a triangle mesh shape",
         .add =
             [](Node3D& root) {
                 root.add_new<StaticBody3D>("Rock")->add_new<CollisionShape3D>(
                     "Faces",
                     std::make_shared<ConcavePolygonShape3D>(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
             },
         .reason = "shapes can be packed"},
        {.name = "a number that is not finite",
         .add =
             [](Node3D& root) {
                 // JSON has no way to write NaN, so a bad coordinate must be caught while packing.
                 root.add_new<Node3D>("Lost")->set_position({std::nanf(""), 0, 0});
             },
         .reason = "not finite"},
        {.name = "a shape added to a body without a node",
         .add = [](Node3D& root) { root.add_new<StaticBody3D>("Bare")->add_shape(std::make_shared<BoxShape3D>()); },
         .reason = "without a node"},
    };
    for (const Case& c : cases) {
        // A fresh root for each case keeps the additions of earlier cases out of the later ones.
        auto root = std::make_unique<Node3D>("Root");
        c.add(*root);
        // The text starts non-empty on purpose of the check below: a refused pack has to clear it,
        // so that a caller cannot take old or half-written bytes for a scene.
        std::string out = "stale";
        const std::string error = pack_scene(*root, true, out);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

namespace {

// A valid file with one mesh node, the base the malformed cases below change one thing of.
Variant base_document() {
    // The malformed cases address this by position: child 0 is Wall and child 1 is Body. Each
    // table has one entry, so index 0 is the only valid reference and index 1 is already past the
    // end. The collision shape has no name, which shows that names are optional. Should the
    // literal fail to parse, the result is null and the last test of the file fails.
    return parse_json_or(R"({"format": "quarnel-scene", "version": 1,
        "materials": [{"albedo_color": [1, 1, 1, 1]}],
        "meshes": [{"surfaces": [{"material": 0, "positions": [0, 0, 0, 1, 0, 0, 0, 1, 0]}]}],
        "shapes": [{"type": "box", "size": [1, 2, 3]}],
        "root": {"kind": "Node3D", "name": "Root", "children": [
            {"kind": "MeshInstance3D", "name": "Wall", "mesh": 0, "position": [1, 2, 3]},
            {"kind": "StaticBody3D", "name": "Body", "children": [{"kind": "CollisionShape3D", "shape": 0}]}]}})",
                         nullptr);
}

// Each call parses a new base document, so a change made by one case cannot reach another. Passing
// a function that does nothing gives the valid text.
std::string text_of(const std::function<void(Variant&)>& change) {
    Variant doc = base_document();
    change(doc);
    return to_json(doc);
}

// Builds the compressed form by hand, so that malformed texts and damaged frames can be made
// without pack_scene, which would refuse or never produce them. The buffer starts at the
// worst-case size and is then cut to the length that ZSTD_compress returns.
std::string zipped(std::string_view text) {
    std::string frame(ZSTD_compressBound(text.size()), '\0');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), text.data(), text.size(), 3));
    return std::string(PACKED_SCENE_MAGIC) + frame;
}

// A frame of zeros past the unpacking cap, compressed piece by piece so the test never holds it whole; with
// declare_size the frame states its size up front.
std::string bomb(bool declare_size) {
    // The total is one mebibyte over the cap. It is fed below in whole chunks of one mebibyte, so
    // the cap has to be a multiple of that size for the fed bytes to match the pledged size, which
    // zstd checks at the end of the frame.
    const size_t total = SceneLimits::MAX_TEXT_BYTES + (size_t{1} << 20);
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> ctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (declare_size) {
        // The pledge puts the content size into the frame header, so a reader can refuse before
        // unpacking anything. Without it the streamed frame does not state its size, and the
        // reader only finds out while unpacking. The two cases expect different errors for this
        // reason.
        ZSTD_CCtx_setPledgedSrcSize(ctx.get(), total);
    }
    const std::string chunk(size_t{1} << 20, ' ');
    std::string out(PACKED_SCENE_MAGIC);
    std::string buffer(ZSTD_CStreamOutSize(), '\0');
    for (size_t fed = 0; fed < total; fed += chunk.size()) {
        const bool last = fed + chunk.size() >= total;
        ZSTD_inBuffer in{chunk.data(), chunk.size(), 0};
        size_t left = 0;
        do {
            ZSTD_outBuffer o{buffer.data(), buffer.size(), 0};
            // Output may fill up before the input is used, hence the inner loop. While continuing,
            // it runs until the chunk is consumed; on the last chunk it runs until zstd returns 0,
            // which means the frame is finished and fully flushed. Stopping earlier would leave a
            // truncated frame, and the case would fail for the wrong reason.
            left = ZSTD_compressStream2(ctx.get(), &o, &in, last ? ZSTD_e_end : ZSTD_e_continue);
            out.append(buffer.data(), o.pos);
        } while (last ? left != 0 : in.pos != in.size);
    }
    return out;
}

// Starts from the innermost node and wraps it once per level, giving levels + 1 nodes with the
// deepest one that many levels below the root. MAX_DEPTH + 1 is thus one too deep for the scene
// reader, while 500 is expected to be turned down earlier, by the JSON parser.
std::string nested(int levels) {
    Variant node = {{"kind", "Node3D"}};
    for (int i = 0; i < levels; ++i) {
        node = {{"kind", "Node3D"}, {"children", Variant::array({std::move(node)})}};
    }
    return to_json({{"format", "quarnel-scene"}, {"version", 1}, {"root", std::move(node)}});
}

// The first zero is part of the opening text, so the loop adds numbers - 1 more: 3 gives [0,0,0].
std::string long_positions(size_t numbers) {
    std::string text = R"({"format": "quarnel-scene", "version": 1, "meshes": [{"surfaces": [{"positions": [0)";
    for (size_t i = 1; i < numbers; ++i) {
        text += ",0";
    }
    return text + R"(]}]}], "root": {"kind": "Node"}})";
}

// The count includes the root, so the loop adds count - 1 children, with a comma before each but
// the first: 3 gives a root and two children. They are all siblings, which keeps the tree shallow
// and leaves the node cap as the only limit crossed.
std::string many_nodes(size_t count) {
    std::string text = R"({"format": "quarnel-scene", "version": 1, "root": {"kind": "Node", "children": [)";
    for (size_t i = 1; i < count; ++i) {
        text += i > 1 ? R"(,{"kind":"Node"})" : R"({"kind":"Node"})";
    }
    return text + "]}}";
}

// The bytes come from a function so that large inputs, such as the bombs and the oversized file,
// are built only when their case runs and not when the table is set up at program start. The name
// becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct Malformed {
    const char* name;
    std::function<std::string()> bytes;
    // A piece of the failure's text, so each case fails for its own reason.
    const char* reason;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Malformed. It makes a parameter show up as its case name instead of a dump of the struct's
// bytes.
void PrintTo(const Malformed& m, std::ostream* os) {
    *os << m.name;
}

// The cases run roughly from the outside in: raw bytes and frames first, then size limits and the
// header, then the tree, its fields and the resource tables.
const Malformed MALFORMED[] = {
    {.name = "empty", .bytes = [] { return std::string(); }, .reason = "not a scene text"},
    {.name = "truncated_json",
     .bytes =
         [] {
             // Half of the text leaves its braces and brackets open, so it cannot parse as JSON.
             const std::string t = text_of([](Variant&) {});
             return t.substr(0, t.size() / 2);
         },
     .reason = "not a scene text"},
    {.name = "binary_garbage",
     .bytes = [] { return std::string("\x01\xff\x00\x7f", 4); },
     .reason = "not a scene text"},
    {.name = "truncated_zstd",
     .bytes =
         [] {
             // The magic and the start of the frame stay intact and only the end is missing, so
             // this has to be reported as cut short and not as corrupt.
             const std::string z = zipped(text_of([](Variant&) {}));
             return z.substr(0, z.size() - 5);
         },
     .reason = "cut short"},
    {.name = "magic_alone", .bytes = [] { return std::string(PACKED_SCENE_MAGIC); }, .reason = "cut short"},
    {.name = "corrupt_zstd",
     .bytes =
         [] {
             std::string z = zipped(text_of([](Variant&) {}));
             // Damage starts four bytes into the frame, which leaves zstd's own four-byte magic
             // number readable. The data is still recognised as a frame, and the failure comes
             // from its contents. The XOR with a non-zero value changes every byte it touches.
             for (size_t i = PACKED_SCENE_MAGIC.size() + 4; i < z.size(); i += 3) {
                 z[i] = static_cast<char>(z[i] ^ 0x5a);
             }
             return z;
         },
     .reason = "corrupt"},
    {.name = "data_after_the_frame",
     .bytes = [] { return zipped(text_of([](Variant&) {})) + "tail"; },
     .reason = "after the packed frame"},
    {.name = "bomb_of_unknown_size", .bytes = [] { return bomb(false); }, .reason = "unpacks past the cap"},
    {.name = "bomb_that_declares_its_size", .bytes = [] { return bomb(true); }, .reason = "declares"},
    {.name = "file_over_the_cap",
     .bytes = [] { return std::string(SceneLimits::MAX_FILE_BYTES + 1, ' '); },
     .reason = "larger than the cap"},
    {.name = "not_an_object", .bytes = [] { return std::string("[1, 2]"); }, .reason = "is not an object"},
    {.name = "wrong_format_name",
     .bytes = [] { return text_of([](Variant& d) { d["format"] = "other"; }); },
     .reason = "not a scene file"},
    {.name = "newer_version",
     .bytes = [] { return text_of([](Variant& d) { d["version"] = 2; }); },
     .reason = "not a scene file"},
    {.name = "missing_root",
     .bytes = [] { return text_of([](Variant& d) { d.erase("root"); }); },
     .reason = "\"root\" is missing"},
    {.name = "unknown_kind",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["children"][0]["kind"] = "Teleporter"; }); },
     .reason = "names no node kind"},
    {.name = "kind_missing",
     .bytes = [] { return text_of([](Variant& d) { d["root"].erase("kind"); }); },
     .reason = "names no node kind"},
    {.name = "too_deep", .bytes = [] { return nested(SceneLimits::MAX_DEPTH + 1); }, .reason = "nest deeper"},
    {.name = "far_too_deep_for_the_parser", .bytes = [] { return nested(500); }, .reason = "not a scene text"},
    {.name = "too_many_nodes", .bytes = [] { return many_nodes(SceneLimits::MAX_NODES + 1); }, .reason = "nodes"},
    {.name = "array_too_long",
     .bytes = [] { return long_positions(SceneLimits::MAX_ARRAY_VALUES + 3); },
     .reason = "at most"},
    {.name = "positions_not_in_threes",
     .bytes = [] { return text_of([](Variant& d) { d["meshes"][0]["surfaces"][0]["positions"].push_back(1); }); },
     .reason = "whole groups of 3"},
    {.name = "index_past_the_vertices",
     .bytes = [] { return text_of([](Variant& d) {
                       // The base mesh has nine position numbers, so three vertices with valid
                       // indices 0 to 2; 3 is the first one out of range.
                       d["meshes"][0]["surfaces"][0]["indices"] = {0, 1, 3};
                   }); },
     .reason = "index out of range"},
    {.name = "visible_is_text",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["visible"] = "yes"; }); },
     .reason = "\"visible\" is not a boolean"},
    {.name = "name_is_number",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["name"] = 5; }); },
     .reason = "\"name\" is not a text"},
    {.name = "position_holds_text",
     .bytes = [] { return text_of([](Variant& d) {
                       d["root"]["children"][0]["position"] = {1, "two", 3};
                   }); },
     .reason = "not a finite number"},
    {.name = "position_of_two",
     .bytes = [] { return text_of([](Variant& d) {
                       d["root"]["children"][0]["position"] = {1, 2};
                   }); },
     .reason = "array of 3 numbers"},
    {.name = "number_past_float",
     .bytes = [] { return text_of([](Variant& d) {
                       // 1e39 is an ordinary finite double, but the largest float is about 3.4e38.
                       // The range check has to consider the float the value ends up in, or an
                       // infinity would get into the scene.
                       d["root"]["children"][0]["position"] = {1e39, 0, 0};
                   }); },
     .reason = "not a finite number"},
    {.name = "mesh_past_the_table",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["children"][0]["mesh"] = 1; }); },
     .reason = "\"mesh\" is not a whole number"},
    {.name = "layers_negative",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["children"][0]["layers"] = -1; }); },
     .reason = "\"layers\" is not a whole number"},
    {.name = "layers_fractional",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["children"][0]["layers"] = 1.5; }); },
     .reason = "\"layers\" is not a whole number"},
    {.name = "cast_shadow_unknown_name",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["children"][0]["cast_shadow"] = "sometimes"; }); },
     .reason = "not one of the names"},
    {.name = "children_not_an_array",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["children"] = Variant::object(); }); },
     .reason = "\"children\" is not an array"},
    {.name = "child_not_an_object",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["children"].push_back(7); }); },
     .reason = "is not an object"},
    {.name = "field_of_another_kind",
     .bytes = [] { return text_of([](Variant& d) { d["root"]["mesh"] = 0; }); },
     .reason = "\"mesh\" is not a field here"},
    {.name = "more_fields_than_any_kind",
     .bytes =
         [] {
             return text_of([](Variant& d) {
                 // One unknown field is reported by name, as in the case above. With 70 extra ones
                 // the expected error is about their number, so the count has to be checked before
                 // the names.
                 for (int i = 0; i < 70; ++i) {
                     d["root"]["extra" + std::to_string(i)] = i;
                 }
             });
         },
     .reason = "more fields"},
    {.name = "groups_hold_a_number",
     .bytes = [] { return text_of([](Variant& d) {
                       // The first entry is valid, so the reader has to check each group and not
                       // just the first.
                       d["root"]["groups"] = {"a", 1};
                   }); },
     .reason = "not a group name"},
    {.name = "meta_not_an_object",
     .bytes = [] { return text_of([](Variant& d) {
                       d["root"]["meta"] = {1, 2};
                   }); },
     .reason = "\"meta\" is not an object"},
    {.name = "shape_without_type",
     .bytes = [] { return text_of([](Variant& d) { d["shapes"][0].erase("type"); }); },
     .reason = "\"type\" is missing"},
    {.name = "shape_of_unknown_type",
     .bytes = [] { return text_of([](Variant& d) { d["shapes"][0]["type"] = "torus"; }); },
     .reason = "not one of the names"},
    {.name = "material_colour_of_three",
     .bytes = [] { return text_of([](Variant& d) {
                       // A colour here needs four numbers, alpha included; three are refused
                       // instead of being completed with an assumed alpha.
                       d["materials"][0]["albedo_color"] = {1, 1, 1};
                   }); },
     .reason = "array of 4 numbers"},
    {.name = "multimesh_colours_without_instances",
     .bytes =
         [] {
             return text_of([](Variant& d) {
                 // The colour list holds four numbers, enough for one instance, but no instances
                 // are given. No node refers to this multi-mesh, so the error also shows that
                 // table entries are checked even when unused.
                 d["multimeshes"] = Variant::array({{{"use_colors", true}, {"colors", {1, 1, 1, 1}}}});
             });
         },
     .reason = "do not match its instances"},
    {.name = "tables_not_arrays",
     .bytes = [] { return text_of([](Variant& d) { d["meshes"] = Variant::object(); }); },
     .reason = "\"meshes\" is not an array"},
};

} // namespace

class MalformedScene : public ::testing::TestWithParam<Malformed> {};

// Each input has to fail with an error that contains its reason. The scene pointer starts null and
// must still be null afterwards, so a failed read hands out no partly built scene.
TEST_P(MalformedScene, FailsTheLoadWithItsReason) {
    std::shared_ptr<const PackedScene> scene;
    const std::string error = PackedScene::read(GetParam().bytes(), scene);
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(scene, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Inputs, MalformedScene, ::testing::ValuesIn(MALFORMED),
                         [](const auto& info) { return std::string(info.param.name); });

// This backs up the table above: if the base itself were invalid, a malformed case could fail
// because of the base and not because of its one change. The compressed form is read as well,
// since the damaged frames are made from it.
TEST(PackedScene, TheBaseOfTheMalformedCasesLoads) {
    const auto scene = read_ok(text_of([](Variant&) {}));
    ASSERT_TRUE(scene);
    const auto root = scene->instantiate();
    ASSERT_TRUE(root);
    EXPECT_NE(dynamic_cast<MeshInstance3D*>(root->get_node("Wall")), nullptr);
    EXPECT_TRUE(read_ok(zipped(text_of([](Variant&) {}))));
}
