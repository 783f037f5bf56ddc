// The explorer's committed bodies (assets/models, written by tools/make-models.py): both load, and their rig
// files agree with the skeletons and keep the joint roles and numbers the figure's posing relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/material.h"

using namespace engine;

namespace {

// Joint roles by rig index and the parent each role hangs from; left (-x) before right.
constexpr int ROLE_COUNT = 15;
constexpr int ROLE_PARENTS[ROLE_COUNT] = {-1, 0, 1, 0, 3, 4, 0, 6, 7, 1, 9, 10, 1, 12, 13};
constexpr int LEFT_JOINTS[] = {3, 4, 5, 9, 10, 11};
constexpr int RIGHT_JOINTS[] = {6, 7, 8, 12, 13, 14};
// The leather of the gloves and the boots is told apart by these joints (hands; shins and feet).
const std::set<uint32_t> GLOVE_JOINTS = {11, 14};
const std::set<uint32_t> BOOT_JOINTS = {4, 5, 7, 8};

struct Rig {
    std::vector<std::string> names;
    std::vector<glm::vec3> positions;
    std::vector<int> parents;
};

std::string read_rig(const std::string& file, Rig& rig) {
    std::string text;
    if (!read_file(asset_path("assets/models/" + file), text)) {
        return "cannot read " + file;
    }
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        return file + " is not a JSON object";
    }
    for (const auto& n : doc.value("names", nlohmann::json::array())) {
        rig.names.push_back(n.get<std::string>());
    }
    for (const auto& p : doc.value("positions", nlohmann::json::array())) {
        rig.positions.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
    }
    for (const auto& p : doc.value("parents", nlohmann::json::array())) {
        rig.parents.push_back(p.get<int>());
    }
    return "";
}

// The skeleton's rest position of a joint in the model's frame.
glm::vec3 rest_position(const SkinnedBody& body, int joint) {
    Transform3D t;
    for (int j = joint; j >= 0; j = body.joints[static_cast<size_t>(j)].parent) {
        t = body.joints[static_cast<size_t>(j)].rest * t;
    }
    return t.origin;
}

uint32_t dominant_joint(const MeshArrays& a, size_t v) {
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        if (a.weights[v][k] > a.weights[v][best]) {
            best = k;
        }
    }
    return a.joints[v][best];
}

class ExplorerModel : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ExplorerModel, LoadsAndItsRigKeepsTheJointRolesAndNumbers) {
    const std::string sex = GetParam();
    SkinnedBody body;
    ASSERT_EQ(load_skinned_body(asset_path("assets/models/explorer_" + sex + ".glb"), body), "");
    Rig rig;
    ASSERT_EQ(read_rig("explorer_" + sex + "_rig.json", rig), "");

    ASSERT_GE(rig.names.size(), static_cast<size_t>(ROLE_COUNT));
    ASSERT_EQ(rig.positions.size(), rig.names.size());
    ASSERT_EQ(rig.parents.size(), rig.names.size());
    for (size_t i = 0; i < rig.names.size(); ++i) {
        SCOPED_TRACE(rig.names[i]);
        // Skin joint i is rig joint i, by name, parent and rest place; bones are unrotated at rest.
        ASSERT_EQ(body.find_joint(rig.names[i]), static_cast<int>(i));
        EXPECT_EQ(body.joints[i].parent, rig.parents[i]);
        EXPECT_LT(rig.parents[i], static_cast<int>(i));
        EXPECT_LT(glm::distance(rest_position(body, static_cast<int>(i)), rig.positions[i]), 1e-5f);
        EXPECT_LT(glm::distance(body.joints[i].rest.rotation() * glm::vec3(1, 2, 3), glm::vec3(1, 2, 3)), 1e-5f);
        if (i < ROLE_COUNT) {
            EXPECT_EQ(rig.parents[i], ROLE_PARENTS[i]);
        }
    }
    // The hips ride at 0.97 m with the torso straight above them; left joints on -x, right ones on +x.
    EXPECT_NEAR(rig.positions[0].y, 0.97f, 0.01f);
    EXPECT_EQ(rig.positions[1].x, rig.positions[0].x);
    EXPECT_EQ(rig.positions[1].z, rig.positions[0].z);
    EXPECT_GT(rig.positions[1].y, rig.positions[0].y);
    for (int j : LEFT_JOINTS) {
        EXPECT_LT(rig.positions[static_cast<size_t>(j)].x, 0.0f) << rig.names[static_cast<size_t>(j)];
    }
    for (int j : RIGHT_JOINTS) {
        EXPECT_GT(rig.positions[static_cast<size_t>(j)].x, 0.0f) << rig.names[static_cast<size_t>(j)];
    }

    // The body's surfaces and their materials, and leather both on the hands and on the feet.
    std::set<std::string> surfaces;
    bool gloves = false, boots = false;
    for (const Mesh::Surface& s : body.mesh->surfaces()) {
        ASSERT_TRUE(s.material);
        surfaces.insert(s.material->resource_name);
        EXPECT_TRUE(s.arrays.skinned());
        EXPECT_EQ(s.arrays.uv2s.size(), s.arrays.vertex_count());
        if (s.material->resource_name != "Leather") {
            continue;
        }
        for (size_t v = 0; v < s.arrays.vertex_count(); ++v) {
            gloves = gloves || GLOVE_JOINTS.contains(dominant_joint(s.arrays, v));
            boots = boots || BOOT_JOINTS.contains(dominant_joint(s.arrays, v));
        }
    }
    EXPECT_EQ(surfaces, (std::set<std::string>{"Face", "Hair", "Tunic", "Trousers", "Leather"}));
    EXPECT_TRUE(gloves);
    EXPECT_TRUE(boots);
    // It stands on the ground, about a person high.
    EXPECT_NEAR(body.mesh->aabb().position.y, 0.0f, 0.01f);
    EXPECT_GT(body.mesh->aabb().end().y, 1.6f);
    EXPECT_LT(body.mesh->aabb().end().y, 1.95f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ExplorerModel, ::testing::Values("male", "female"));
