// The rigged figure: what create hangs where, the rig's pivots against the skeleton, and the figure it still
// builds from a rig or body that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/gltf_body.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/avatar_files.h"
#include "tests/support/test_env.h"
#include "tests/support/vec_near.h"

namespace {

namespace fs = std::filesystem;
using engine::Node3D;
using glm::vec3;

using testing_env::expect_near;

// Builds figures with QNAvatar::create and compares what hangs in the scene with tables of
// expected pieces, with the rig file and with the imported body. Joints exist twice, as pivots
// that carry the attachments and as bones that deform the body, and QNHumanoid::sync copies the
// first onto the second, so several tests look at both sides before and after that call. The
// Figure tests run for both sexes on the committed models. The CopiedModels tests redirect the
// asset root to a temporary copy, damage one file and check what create still builds.
class Figure : public ::testing::TestWithParam<bool> {
protected:
    engine::SceneTree tree;
    Node3D* parent = tree.root()->add_new<Node3D>("parent");
};

using engine::Color;
using engine::MeshInstance3D;

// Decides how expect_piece measures a piece. Box, Ball and Rod are shared unit shapes sized by the
// node's scale, and a Lathe has a mesh of its own at scale 1. Pivot is a plain node, whereas Empty
// is a mesh node that holds no mesh.
enum class Shape { Pivot, Box, Ball, Rod, Lathe, Empty };

// One attachment as the figure should hang it. Rods run from position to end with thickness size.x; lathes
// give the extents of their mesh; the others their full size as the node's scale. tile -1 is a plain colour.
struct Piece {
    std::string what;
    engine::Node* node; // null: the mesh under parent at position
    engine::Node* parent;
    Shape shape;
    vec3 position;
    vec3 size;
    // Read for rods only; the other shapes leave it at zero.
    vec3 end = vec3(0);
    int tile = -1;
    const char* colour = "ffffff";
    // Used together with world only for a tiled material. Glow below counts only for a plain
    // colour, so setting it on a tiled piece checks nothing.
    float uv = 1;
    bool world = false;
    float glow = 0;
};

// The mesh child of parent at position (a rod's middle), or null.
engine::Node* mesh_at(engine::Node* parent, const vec3& position) {
    // Looks at direct children only and returns the first match, so two meshes with the same
    // centre under one parent could not be told apart. Pieces with a handle in the model are
    // passed by node and do not come through here unless that handle is null.
    for (const auto& child : parent->get_children()) {
        auto* mesh = dynamic_cast<MeshInstance3D*>(child.get());
        if (mesh != nullptr && glm::length(mesh->position() - position) < 1e-4f) {
            return mesh;
        }
    }
    return nullptr;
}

void add_sides(const AvatarModel& m, std::vector<Piece>& out) {
    for (const size_t k : {size_t{0}, size_t{1}}) {
        // Mirrors the pieces across the figure: the strap sits at x -0.105 on the left and 0.105
        // on the right.
        const float s = k == 0 ? -1.0f : 1.0f;
        const std::string side = k == 0 ? "left " : "right ";
        engine::Node* thigh = m.legs[k].get();
        engine::Node* shin = m.knees[k].get();
        // The plates come in pairs, shoulder then knee: 0 and 1 are the left side's, 2 and 3 the
        // right side's, and 4 is the chest plate listed in attachments.
        const Piece pair[] = {
            {side + "strap",
             nullptr,
             m.pack.get(),
             Shape::Box,
             {s * 0.105f, 0, 0.091f},
             {0.035f, 0.4f, 0.025f},
             vec3(0),
             5,
             "dac095"},
            {side + "pack buckle",
             nullptr,
             m.pack.get(),
             Shape::Box,
             {s * 0.105f, -0.06f, 0.112f},
             {0.065f, 0.055f, 0.025f},
             vec3(0),
             -1,
             "b9a67d"},
            {side + "thigh pocket",
             nullptr,
             thigh,
             Shape::Box,
             {s * 0.095f, -0.19f, -0.008f},
             {0.047f, 0.14f, 0.11f},
             vec3(0),
             6,
             "a5a08c"},
            {side + "pocket flap",
             nullptr,
             thigh,
             Shape::Box,
             {s * 0.112f, -0.145f, -0.015f},
             {0.025f, 0.045f, 0.12f},
             vec3(0),
             5,
             "bba688"},
            {side + "brace",
             nullptr,
             m.torso.get(),
             Shape::Rod,
             {s * 0.15f, 0.51f, -0.13f},
             vec3(0.029f),
             {s * 0.12f, 0.13f, -0.172f},
             5,
             "ffffff",
             1,
             true},
            {side + "shoulder plate",
             m.plates[2 * k].get(),
             m.arms[k].get(),
             Shape::Ball,
             {s * 0.005f, -0.015f, 0},
             {0.22f, 0.15f, 0.23f},
             vec3(0),
             7,
             "ffffff"},
            {side + "knee plate",
             m.plates[2 * k + 1].get(),
             shin,
             Shape::Ball,
             {0, -0.02f, -0.075f},
             {0.14f, 0.17f, 0.055f},
             vec3(0),
             7,
             "ffffff"},
        };
        out.insert(out.end(), std::begin(pair), std::end(pair));
        for (int i = 0; i < 4; ++i) {
            // The laces are 0.025 apart down the shin and drop 0.01 from one end to the other.
            // Lace 3 runs from y -0.365 to y -0.375, so its mesh is looked for at y -0.37.
            const float step = 0.025f * static_cast<float>(i);
            out.push_back({side + "lace " + std::to_string(i),
                           nullptr,
                           shin,
                           Shape::Rod,
                           {-0.04f, -0.29f - step, -0.064f},
                           vec3(0.009f),
                           {0.04f, -0.30f - step, -0.069f},
                           -1,
                           "bca68a"});
        }
    }
}

// Every attachment of the figure: pivots, the pack's pieces, the legs', the torso's, the head's and the shield's.
std::vector<Piece> attachments(const AvatarModel& m) {
    // The model has no handle for the hair, so it is found by name among the head's direct
    // children. The braids use it as their parent, and a null parent ends in a failed check in
    // expect_piece, not in a crash.
    engine::Node* hair = m.head->find_child("Hair", false);
    // Fields left out of an entry take the defaults of Piece: untiled, white, texture scale 1 and
    // no glow. Entries whose node is null are found by position, so for these a wrong position is
    // reported as a missing node.
    std::vector<Piece> out = {
        {"pack", m.pack.get(), m.torso.get(), Shape::Pivot, {0, 0.31f, 0.15f}, vec3(0)},
        {"bag", nullptr, m.pack.get(), Shape::Box, vec3(0), {0.34f, 0.43f, 0.17f}, vec3(0), 5, "c1a186", 2},
        {"belt", nullptr, m.torso.get(), Shape::Lathe, vec3(0), {0.354f, 0.041f, 0.26f}, vec3(0), 5, "c3a580", 2},
        {"buckle",
         nullptr,
         m.torso.get(),
         Shape::Box,
         {0, 0.05f, -0.133f},
         {0.065f, 0.048f, 0.018f},
         vec3(0),
         -1,
         "b8a377"},
        {"scarf", m.scarf.get(), m.torso.get(), Shape::Pivot, {0, 0.615f, 0}, vec3(0)},
        {"scarf ring",
         nullptr,
         m.scarf.get(),
         Shape::Ball,
         vec3(0),
         {0.245f, 0.085f, 0.225f},
         vec3(0),
         13,
         "cf9c87",
         2},
        {"scarf tail",
         nullptr,
         m.scarf.get(),
         Shape::Lathe,
         {0, 0, -0.16f},
         {0.216f, 0.21f, 0.052f},
         vec3(0),
         13,
         "ffffff",
         1,
         true},
        {"hair", hair, m.head.get(), Shape::Pivot, {0, 0.10f, 0.005f}, vec3(0)},
        {"helmet",
         m.helmet.get(),
         m.head.get(),
         Shape::Ball,
         {0, 0.13f, 0.015f},
         {0.23f, 0.16f, 0.25f},
         vec3(0),
         -1,
         "98aab0"},
        {"tech",
         m.tech.get(),
         m.torso.get(),
         Shape::Ball,
         {0, 0.41f, -0.15f},
         vec3(0.065f),
         vec3(0),
         -1,
         "42d7ff",
         1,
         false,
         1.0f},
        {"chest plate",
         m.plates[4].get(),
         m.torso.get(),
         Shape::Ball,
         {0, 0.33f, -0.12f},
         {0.33f, 0.38f, 0.065f},
         vec3(0),
         7,
         "ffffff"},
        {"shield", m.shield.get(), m.elbows[0].get(), Shape::Pivot, {-0.07f, -0.12f, -0.07f}, vec3(0)},
        {"shield body", nullptr, m.shield.get(), Shape::Ball, vec3(0), {0.43f, 0.59f, 0.08f}, vec3(0), 7, "a4b6bc"},
        {"shield face",
         nullptr,
         m.shield.get(),
         Shape::Ball,
         {0, 0, -0.05f},
         {0.36f, 0.51f, 0.03f},
         vec3(0),
         5,
         "978066",
         2},
        {"shield boss",
         nullptr,
         m.shield.get(),
         Shape::Ball,
         {0, 0, -0.085f},
         {0.14f, 0.14f, 0.06f},
         vec3(0),
         -1,
         "c4b17b"},
        {"socket", m.socket.get(), m.hands[1].get(), Shape::Pivot, {0, -0.075f, -0.02f}, vec3(0)},
        {"shirt", m.shirt.get(), m.rig.get(), Shape::Empty, vec3(0), vec3(1)},
    };
    for (int i = 0; i < 4; ++i) {
        const float f = static_cast<float>(i);
        out.push_back({"button " + std::to_string(i),
                       nullptr,
                       m.torso.get(),
                       Shape::Ball,
                       {0, 0.17f + 0.076f * f, -0.145f},
                       {0.012f, 0.012f, 0.013f},
                       vec3(0),
                       -1,
                       "a39980"});
    }
    // The sex is part of the loop condition, so a male figure adds no braids. Braid 2 is expected
    // at about (0.0127, -0.097, 0.110): the sine sways it sideways while it moves down and back.
    for (int i = 0; m.female && i < 5; ++i) {
        const float f = static_cast<float>(i);
        out.push_back({"braid " + std::to_string(i),
                       nullptr,
                       hair,
                       Shape::Ball,
                       {0.014f * std::sin(f), -0.015f - 0.041f * f, 0.084f + 0.013f * f},
                       {0.07f, 0.10f, 0.085f},
                       vec3(0),
                       15,
                       "79604a"});
    }
    add_sides(m, out);
    return out;
}

void expect_piece(const Piece& p) {
    SCOPED_TRACE(p.what);
    // Fatal checks leave only this function, so one missing piece is reported by name and the
    // caller goes on with the rest.
    ASSERT_NE(p.parent, nullptr);
    // A rod's node stands at its middle. The right brace, from (0.15, 0.51, -0.13) to (0.12, 0.13,
    // -0.172), is expected at (0.135, 0.32, -0.151).
    const vec3 at = p.shape == Shape::Rod ? (p.position + p.end) * 0.5f : p.position;
    engine::Node* node = p.node != nullptr ? p.node : mesh_at(p.parent, at);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_parent(), p.parent);
    auto* spatial = dynamic_cast<Node3D*>(node);
    ASSERT_NE(spatial, nullptr);
    expect_near(spatial->position(), at);
    auto* mesh = dynamic_cast<MeshInstance3D*>(node);
    if (p.shape == Shape::Pivot || p.shape == Shape::Empty) {
        // Works in both directions: an Empty has to be a mesh node and a Pivot must not be one.
        // The return is needed because neither has a shape or material for the checks below.
        EXPECT_EQ(mesh != nullptr, p.shape == Shape::Empty);
        EXPECT_TRUE(mesh == nullptr || mesh->mesh == nullptr);
        return;
    }
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->mesh, nullptr);
    if (p.shape == Shape::Rod) {
        EXPECT_EQ(mesh->mesh, QNVisual::shape("cylinder"));
        // The length goes into the y scale of the shared cylinder and the thickness into x and z;
        // the right brace is about 0.3835 long and 0.029 thick.
        expect_near(spatial->scale(), {p.size.x, glm::length(p.end - p.position), p.size.x});
        // The cylinder's own y axis has to point from position to end. Comparing this axis, not
        // the whole rotation, leaves the spin about the rod open.
        expect_near(spatial->quaternion() * vec3(0, 1, 0), glm::normalize(p.end - p.position));
    } else if (p.shape == Shape::Lathe) {
        // A lathe is measured by the bounding box of its mesh, with a wider tolerance than the
        // other pieces, and must not be scaled on top of that.
        expect_near(mesh->mesh->aabb().size, p.size, 1e-3f);
        expect_near(spatial->scale(), vec3(1));
    } else {
        EXPECT_EQ(mesh->mesh, QNVisual::shape(p.shape == Shape::Box ? "box" : "sphere"));
        expect_near(spatial->scale(), p.size);
    }
    const Color colour = Color::hex(p.colour);
    // The expected material is requested through the same functions that other code can call, with
    // the metallic value taken from the tile, so it is not repeated in the table.
    if (p.tile < 0) {
        EXPECT_EQ(mesh->material_override, QNVisual::mat(colour, p.glow));
    } else {
        EXPECT_EQ(mesh->material_override,
                  QNMaterials::get_mat(p.tile, colour, p.uv, p.world, QNMaterials::metallic_of(p.tile)));
    }
}

} // namespace

TEST_P(Figure, HangsEveryPartWhereTheRigPutsIt) {
    const bool female = GetParam();
    AvatarModel m = QNAvatar::create(parent, false, female);
    ASSERT_NE(m.rig.get(), nullptr);
    EXPECT_EQ(m.rig->get_parent(), parent);
    EXPECT_EQ(m.female, female);
    QNAvatar::Rig rig;
    // The expectations come from the rig file itself, so moving a joint there needs no change
    // here, while a file that fails to read stops the test at once.
    ASSERT_EQ(QNAvatar::read_rig(QNAvatar::RIGS[female ? 1 : 0], rig), "");
    ASSERT_EQ(m.proxies.size(), rig.names.size());
    EXPECT_EQ(m.bone_names, rig.names);
    for (size_t i = 0; i < rig.names.size(); ++i) {
        SCOPED_TRACE(rig.names[i]);
        EXPECT_EQ(m.proxies[i]->name, "Control_" + rig.names[i]);
        // A negative parent marks a root joint, which hangs directly under the rig; any other
        // value is an index into the same arrays.
        const int64_t p = rig.parents[i];
        EXPECT_EQ(m.proxies[i]->get_parent(), p < 0 ? m.rig.get() : m.proxies[static_cast<size_t>(p)].get());
        // The file holds joint positions in the figure's space but a pivot holds its offset from
        // its parent. A joint at y 1.5 whose parent is at y 1.0, for example, must have a local y
        // of 0.5.
        expect_near(m.proxies[i]->position(),
                    p < 0 ? rig.positions[i] : rig.positions[i] - rig.positions[static_cast<size_t>(p)]);
        // Bones are matched by name, because the skeleton comes from another file and its order
        // need not be the rig's.
        EXPECT_EQ(m.bone_indices[i], m.skeleton->find_bone(rig.names[i]));
        EXPECT_GE(m.bone_indices[i], 0);
    }
    const auto& j = m.proxies;
    // The roles depend on the order of joints in the rig file: three for the trunk, three for each
    // leg, three for each arm. Reordering the file would hand a limb the wrong pivot without an
    // error. Joints 5 and 8, the last of each leg, have no role in this list.
    const std::pair<engine::Node*, engine::Node*> roles[] = {
        {m.hips.get(), j[0].get()},      {m.torso.get(), j[1].get()},    {m.head.get(), j[2].get()},
        {m.legs[0].get(), j[3].get()},   {m.knees[0].get(), j[4].get()}, {m.legs[1].get(), j[6].get()},
        {m.knees[1].get(), j[7].get()},  {m.arms[0].get(), j[9].get()},  {m.elbows[0].get(), j[10].get()},
        {m.hands[0].get(), j[11].get()}, {m.arms[1].get(), j[12].get()}, {m.elbows[1].get(), j[13].get()},
        {m.hands[1].get(), j[14].get()}};
    for (const auto& [got, want] : roles) {
        EXPECT_EQ(got, want) << want->name;
    }
    // The explorer wears no shield.
    EXPECT_FALSE(m.shield->is_visible());
    auto* hair = m.head->find_child("Hair", false);
    ASSERT_NE(hair, nullptr);
    // Both sexes have the hair pivot; only the female one carries the five braids.
    EXPECT_EQ(hair->get_children().size(), female ? 5u : 0u);
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_FALSE(m.body_meshes.empty());
    for (const auto& mesh : m.body_meshes) {
        // Skinning has to follow the figure's own skeleton, or posing this figure would not move
        // its body.
        EXPECT_EQ(mesh->skeleton.get(), m.skeleton.get());
    }
}

TEST_P(Figure, EveryAttachmentHasItsPlaceShapeAndMaterial) {
    const AvatarModel m = QNAvatar::create(parent, false, GetParam());
    ASSERT_EQ(m.proxies.size(), 15u);
    // Asserted ahead of attachments, which reads plates up to index 4 without a check of its own.
    ASSERT_EQ(m.plates.size(), 5u);
    EXPECT_TRUE(m.wings.empty());
    for (const Piece& p : attachments(m)) {
        expect_piece(p);
    }
}

TEST_P(Figure, WearsTheBodyOfItsSex) {
    const bool female = GetParam();
    const AvatarModel m = QNAvatar::create(parent, false, female);
    const engine::SkinnedBody* own = QNAvatar::body(female);
    const engine::SkinnedBody* other = QNAvatar::body(!female);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(m.body_meshes.empty());
    const auto& worn = m.body_meshes[0]->mesh->surfaces().at(0).arrays.positions;
    // Fatal on purpose: if both bodies had the same vertices, the comparison below would pass for
    // a figure wearing the wrong one.
    ASSERT_NE(own->mesh->surfaces().at(0).arrays.positions, other->mesh->surfaces().at(0).arrays.positions);
    EXPECT_EQ(worn, own->mesh->surfaces().at(0).arrays.positions);
}

TEST_P(Figure, FiguresOfOneSexShareTheImportedBody) {
    const AvatarModel a = QNAvatar::create(parent, false, GetParam());
    const AvatarModel b = QNAvatar::create(parent, false, GetParam());
    ASSERT_FALSE(a.body_meshes.empty());
    ASSERT_EQ(a.body_meshes.size(), b.body_meshes.size());
    EXPECT_NE(a.body_meshes[0].get(), b.body_meshes[0].get());
    // The mesh data is shared between the figures, but mesh nodes and skeletons are not, so each
    // can be posed on its own. Changing the shared mesh in place would change both.
    EXPECT_EQ(a.body_meshes[0]->mesh, b.body_meshes[0]->mesh);
    EXPECT_NE(a.skeleton.get(), b.skeleton.get());
}

TEST_P(Figure, PivotsMoveTheAttachmentsAndTheBodyFollowsOnlyAfterSync) {
    AvatarModel m = QNAvatar::create(parent, false, GetParam());
    // Joint 12 is the right upper arm, the pivot known as arms[1], and plates[2] is the shoulder
    // plate hanging from it. One pivot therefore shows both the immediate and the delayed effect.
    const int bone = m.bone_indices[12];
    ASSERT_GE(bone, 0);
    const vec3 plate_before = m.plates[2]->global_position();
    const glm::quat bone_before = m.skeleton->bone_pose_rotation(bone);
    const vec3 bone_scale = m.skeleton->bone_pose_scale(bone);
    m.arms[1]->set_rotation({1.0f, 0.2f, 0.1f});
    m.arms[1]->set_scale(vec3(1.5f));
    m.hips->set_position({0, 0.9f, 0.1f});
    EXPECT_GT(glm::length(m.plates[2]->global_position() - plate_before), 0.001f);
    // The plate has already moved as a child node, but the bone is still exactly as before. Code
    // that turns pivots by hand must call sync, or the body lags behind its gear.
    EXPECT_EQ(m.skeleton->bone_pose_rotation(bone), bone_before);
    QNHumanoid::sync(m);
    // Only position and rotation are copied; a scaled pivot leaves its bone's scale alone.
    expect_near(m.skeleton->bone_pose_scale(bone), bone_scale);
    // Covers all joints, including the hips, which were moved and not only turned.
    for (size_t i = 0; i < m.proxies.size(); ++i) {
        const int b = m.bone_indices[i];
        expect_near(m.skeleton->bone_pose_position(b), m.proxies[i]->position());
        EXPECT_NEAR(std::abs(glm::dot(m.skeleton->bone_pose_rotation(b), m.proxies[i]->quaternion())), 1.0f, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sexes, Figure, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "female" : "male"; });

namespace {

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Figures built from a copy of the committed models, which a test may change.
class CopiedModels : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(models());
        // Copied before the override below is set, while asset_path still leads to the committed
        // models and not to the temporary root.
        for (const auto& entry : fs::directory_iterator(engine::asset_path("assets/models"))) {
            fs::copy_file(entry.path(), models() / entry.path().filename());
        }
        // The attachments' atlas is read from the same root.
        fs::create_directory_symlink(engine::asset_path("assets/textures"), root.path() / "assets" / "textures");
        // Comes last in SetUp: once it is set, the asset root is the temporary directory, which by
        // now holds both models and textures.
        asset_dir.emplace("QUARNEL_ASSET_DIR", root.path().string());
    }
    fs::path models() const { return root.path() / "assets" / "models"; }
    void rename_joint(const std::string& from, const std::string& to) {
        const fs::path file = models() / "explorer_male_rig.json";
        std::string text = read_all(file);
        // The quotes are part of the search, so Head cannot match inside a longer name, and they
        // account for the 2 added to the length replaced below. Only the first occurrence changes.
        const size_t at = text.find("\"" + from + "\"");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size() + 2, "\"" + to + "\"");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the test reads the file through create.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    // Members are destroyed in reverse order: the scene goes first, then the override of the asset
    // root, and the directory last. Keep root declared above the others.
    testing_env::TempDir root;
    std::optional<testing_env::ScopedEnv> asset_dir;
    engine::SceneTree tree;
    Node3D* parent = tree.root()->add_new<Node3D>("parent");
};

} // namespace

TEST_F(CopiedModels, AJointWithoutABoneKeepsItsPivotButDrivesNothing) {
    // No bone is called Skull, so the lookup by name fails for joint 2 alone. Its neighbours must
    // keep their bones, which the check on index 1 shows.
    ASSERT_NO_FATAL_FAILURE(rename_joint("Head", "Skull"));
    AvatarModel m = QNAvatar::create(parent, false, false);
    ASSERT_EQ(m.bone_indices.size(), m.proxies.size());
    EXPECT_EQ(m.bone_indices[2], -1);
    EXPECT_EQ(m.bone_indices[1], m.skeleton->find_bone("Torso"));
    ASSERT_NE(m.head.get(), nullptr);
    EXPECT_EQ(m.head->name, "Control_Skull");
    const int head_bone = m.skeleton->find_bone("Head");
    ASSERT_GE(head_bone, 0);
    // The helmet hangs from the head's pivot, so it shows that the pivot still carries its
    // attachments although it no longer has a bone to drive.
    const vec3 helmet_before = m.helmet->global_position();
    // Taken before the turn and compared exactly after sync, which has to skip an index of -1 and
    // not write to some other bone.
    const engine::Transform3D rest = m.skeleton->bone_pose(head_bone);
    m.head->set_rotation({0.6f, 0, 0});
    QNHumanoid::sync(m);
    EXPECT_GT(glm::length(m.helmet->global_position() - helmet_before), 0.001f);
    EXPECT_EQ(m.skeleton->bone_pose(head_bone), rest);
}

TEST_F(CopiedModels, AnUnreadableFileLeavesWhatCouldBeBuilt) {
    struct Case {
        const char* file;
        bool pivots;
        bool body;
    };
    // The body first: a body read once stays cached for its file.
    for (const Case c : {Case{"explorer_male.glb", true, false}, Case{"explorer_male_rig.json", false, true}}) {
        SCOPED_TRACE(c.file);
        const fs::path file = models() / c.file;
        // Kept in memory and written back at the end of the pass, so that each case meets one
        // damaged file and not the damage of the case before.
        const std::string kept = read_all(file);
        // A lone brace is neither complete JSON nor a binary model, so it makes either file
        // unreadable.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "{";
        AvatarModel m = QNAvatar::create(parent, false, false);
        ASSERT_NE(m.rig.get(), nullptr);
        // Pivots come from the rig file and the skeleton from the body file, so losing one must
        // not take the other along. The second case expects a body again, so the failed read in
        // the first must not be remembered.
        EXPECT_EQ(m.proxies.size(), c.pivots ? 15u : 0u);
        EXPECT_EQ(m.hips.get() != nullptr, c.pivots);
        EXPECT_EQ(m.skeleton.get() != nullptr, c.body);
        EXPECT_EQ(m.body_meshes.empty(), !c.body);
        for (const int bone : m.bone_indices) {
            // Without a body there is no skeleton to look names up in, and without a rig there are
            // no joints to match, so no index may point at a bone.
            EXPECT_EQ(bone, -1);
        }
        // Posing and reaching a figure without its pivots or body does nothing harmful.
        QNAvatar::animate(m, 1.0f, 1.0f, 0.5f, 1, true, true, "bow", true);
        QNHumanoid::solve_arm(m, 1, {0.3f, 1.2f, -0.4f}, {0, -1, 0});
        QNHumanoid::sync(m);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << kept;
    }
}
