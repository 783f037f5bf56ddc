// The rigged figure: what create hangs where, the rig's pivots against the skeleton, and the figure it still
// builds from a rig or body that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "game/geometry/materials.h"
#include "game/player/avatar.h"
#include "game/player/avatar_files.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using engine::Node3D;
using glm::vec3;

void expect_near(const vec3& got, const vec3& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

class Figure : public ::testing::TestWithParam<bool> {
protected:
    engine::SceneTree tree;
    Node3D* parent = tree.root()->add_new<Node3D>("parent");
};

struct Hung {
    const char* what;
    engine::Node* node;
    engine::Node* parent;
    vec3 position;
};

} // namespace

TEST_P(Figure, HangsEveryPartWhereTheRigPutsIt) {
    const bool female = GetParam();
    AvatarModel m = QNAvatar::create(parent, false, female);
    ASSERT_NE(m.rig.get(), nullptr);
    EXPECT_EQ(m.rig->get_parent(), parent);
    EXPECT_EQ(m.female, female);
    QNAvatar::Rig rig;
    ASSERT_EQ(QNAvatar::read_rig(QNAvatar::RIGS[female ? 1 : 0], rig), "");
    ASSERT_EQ(m.proxies.size(), rig.names.size());
    EXPECT_EQ(m.bone_names, rig.names);
    for (size_t i = 0; i < rig.names.size(); ++i) {
        SCOPED_TRACE(rig.names[i]);
        EXPECT_EQ(m.proxies[i]->name, "Control_" + rig.names[i]);
        const int64_t p = rig.parents[i];
        EXPECT_EQ(m.proxies[i]->get_parent(), p < 0 ? m.rig.get() : m.proxies[static_cast<size_t>(p)].get());
        expect_near(m.proxies[i]->position(),
                    p < 0 ? rig.positions[i] : rig.positions[i] - rig.positions[static_cast<size_t>(p)]);
        EXPECT_EQ(m.bone_indices[i], m.skeleton->find_bone(rig.names[i]));
        EXPECT_GE(m.bone_indices[i], 0);
    }
    const auto& j = m.proxies;
    const std::pair<engine::Node*, engine::Node*> roles[] = {
        {m.hips.get(), j[0].get()},      {m.torso.get(), j[1].get()},    {m.head.get(), j[2].get()},
        {m.legs[0].get(), j[3].get()},   {m.knees[0].get(), j[4].get()}, {m.legs[1].get(), j[6].get()},
        {m.knees[1].get(), j[7].get()},  {m.arms[0].get(), j[9].get()},  {m.elbows[0].get(), j[10].get()},
        {m.hands[0].get(), j[11].get()}, {m.arms[1].get(), j[12].get()}, {m.elbows[1].get(), j[13].get()},
        {m.hands[1].get(), j[14].get()}};
    for (const auto& [got, want] : roles) {
        EXPECT_EQ(got, want) << want->name;
    }
    const Hung parts[] = {
        {"pack", m.pack.get(), m.torso.get(), {0, 0.31f, 0.15f}},
        {"scarf", m.scarf.get(), m.torso.get(), {0, 0.615f, 0}},
        {"helmet", m.helmet.get(), m.head.get(), {0, 0.13f, 0.015f}},
        {"tech", m.tech.get(), m.torso.get(), {0, 0.41f, -0.15f}},
        {"shield", m.shield.get(), m.elbows[0].get(), {-0.07f, -0.12f, -0.07f}},
        {"socket", m.socket.get(), m.hands[1].get(), {0, -0.075f, -0.02f}},
        {"shirt", m.shirt.get(), m.rig.get(), vec3(0)},
        {"left shoulder plate", m.plates[0].get(), m.arms[0].get(), {-0.005f, -0.015f, 0}},
        {"left knee plate", m.plates[1].get(), m.knees[0].get(), {0, -0.02f, -0.075f}},
        {"right shoulder plate", m.plates[2].get(), m.arms[1].get(), {0.005f, -0.015f, 0}},
        {"right knee plate", m.plates[3].get(), m.knees[1].get(), {0, -0.02f, -0.075f}},
        {"chest plate", m.plates[4].get(), m.torso.get(), {0, 0.33f, -0.12f}},
    };
    for (const Hung& h : parts) {
        SCOPED_TRACE(h.what);
        ASSERT_NE(h.node, nullptr);
        EXPECT_EQ(h.node->get_parent(), h.parent);
        expect_near(dynamic_cast<Node3D*>(h.node)->position(), h.position);
    }
    EXPECT_EQ(m.plates.size(), 5u);
    EXPECT_TRUE(m.wings.empty());
    EXPECT_EQ(m.shirt->mesh, nullptr);
    // The bag is the pack's first piece, in the atlas's model-space texturing.
    auto* bag = dynamic_cast<engine::MeshInstance3D*>(m.pack->get_children()[0].get());
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->material_override,
              QNMaterials::get_mat(5, engine::Color::hex("c1a186"), 2, false, QNMaterials::metallic_of(5)));
    // The braces and the scarf's tail are textured in world space.
    auto* tail = dynamic_cast<engine::MeshInstance3D*>(m.scarf->get_children()[1].get());
    ASSERT_NE(tail, nullptr);
    expect_near(tail->position(), {0, 0, -0.16f});
    EXPECT_EQ(tail->material_override,
              QNMaterials::get_mat(13, engine::Color::white(), 1, true, QNMaterials::metallic_of(13)));
    // The explorer wears no shield.
    EXPECT_FALSE(m.shield->is_visible());
    auto* hair = m.head->find_child("Hair", false);
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->get_children().size(), female ? 5u : 0u);
    ASSERT_FALSE(m.body_meshes.empty());
    for (const auto& mesh : m.body_meshes) {
        EXPECT_EQ(mesh->skeleton.get(), m.skeleton.get());
    }
}

TEST_P(Figure, FiguresOfOneSexShareTheImportedBody) {
    const AvatarModel a = QNAvatar::create(parent, false, GetParam());
    const AvatarModel b = QNAvatar::create(parent, false, GetParam());
    ASSERT_FALSE(a.body_meshes.empty());
    ASSERT_EQ(a.body_meshes.size(), b.body_meshes.size());
    EXPECT_NE(a.body_meshes[0].get(), b.body_meshes[0].get());
    EXPECT_EQ(a.body_meshes[0]->mesh, b.body_meshes[0]->mesh);
    EXPECT_NE(a.skeleton.get(), b.skeleton.get());
}

TEST_P(Figure, PivotsMoveTheAttachmentsAndTheBodyFollowsOnlyAfterSync) {
    AvatarModel m = QNAvatar::create(parent, false, GetParam());
    const int bone = m.bone_indices[12];
    ASSERT_GE(bone, 0);
    const vec3 plate_before = m.plates[2]->global_position();
    const glm::quat bone_before = m.skeleton->bone_pose_rotation(bone);
    m.arms[1]->set_rotation({1.0f, 0.2f, 0.1f});
    m.hips->set_position({0, 0.9f, 0.1f});
    EXPECT_GT(glm::length(m.plates[2]->global_position() - plate_before), 0.001f);
    EXPECT_EQ(m.skeleton->bone_pose_rotation(bone), bone_before);
    QNHumanoid::sync(m);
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
        for (const auto& entry : fs::directory_iterator(engine::asset_path("assets/models"))) {
            fs::copy_file(entry.path(), models() / entry.path().filename());
        }
        // The attachments' atlas is read from the same root.
        fs::create_directory_symlink(engine::asset_path("assets/textures"), root.path() / "assets" / "textures");
        asset_dir.emplace("QUARNEL_ASSET_DIR", root.path().string());
    }
    fs::path models() const { return root.path() / "assets" / "models"; }
    void rename_joint(const std::string& from, const std::string& to) {
        const fs::path file = models() / "explorer_male_rig.json";
        std::string text = read_all(file);
        const size_t at = text.find("\"" + from + "\"");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size() + 2, "\"" + to + "\"");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    testing_env::TempDir root;
    std::optional<testing_env::ScopedEnv> asset_dir;
    engine::SceneTree tree;
    Node3D* parent = tree.root()->add_new<Node3D>("parent");
};

} // namespace

TEST_F(CopiedModels, AJointWithoutABoneKeepsItsPivotButDrivesNothing) {
    ASSERT_NO_FATAL_FAILURE(rename_joint("Head", "Skull"));
    AvatarModel m = QNAvatar::create(parent, false, false);
    ASSERT_EQ(m.bone_indices.size(), m.proxies.size());
    EXPECT_EQ(m.bone_indices[2], -1);
    EXPECT_EQ(m.bone_indices[1], m.skeleton->find_bone("Torso"));
    ASSERT_NE(m.head.get(), nullptr);
    EXPECT_EQ(m.head->name, "Control_Skull");
    const int head_bone = m.skeleton->find_bone("Head");
    ASSERT_GE(head_bone, 0);
    const vec3 helmet_before = m.helmet->global_position();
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
        const std::string kept = read_all(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "{";
        AvatarModel m = QNAvatar::create(parent, false, false);
        ASSERT_NE(m.rig.get(), nullptr);
        EXPECT_EQ(m.proxies.size(), c.pivots ? 15u : 0u);
        EXPECT_EQ(m.hips.get() != nullptr, c.pivots);
        EXPECT_EQ(m.skeleton.get() != nullptr, c.body);
        EXPECT_EQ(m.body_meshes.empty(), !c.body);
        for (const int bone : m.bone_indices) {
            EXPECT_EQ(bone, -1);
        }
        // Posing and reaching a figure without its pivots or body does nothing harmful.
        QNAvatar::animate(m, 1.0f, 1.0f, 0.5f, 1, true, true, "bow", true);
        QNHumanoid::solve_arm(m, 1, {0.3f, 1.2f, -0.4f}, {0, -1, 0});
        QNHumanoid::sync(m);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << kept;
    }
}
