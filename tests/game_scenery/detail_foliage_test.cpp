// The leaf card and the foliage batches: one shared card and one shared two-sided leaf material with its wind,
// every transform drawn once, the quality profile's share with its floor of twelve, and a thinning spread over
// the whole batch rather than cut from one end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v151_performance.h"
#include "game/scenery/detail.h"

namespace {

// Fixture for the foliage batches: a parent node in a fresh tree, and rows of cards whose x
// position doubles as their number. The tests choose a quality profile on the tree, hand a row to
// the batch builder and read back the stored instances, the drawn count and the shared mesh and
// material.
class Foliage : public ::testing::Test {
protected:
    engine::SceneTree tree;
    // Members are initialised in the order they are declared, so tree must stay above parent,
    // which is created from its root.
    engine::Node3D* parent = tree.root()->add_new<engine::Node3D>("Parent");

    // n cards in a row along x, one metre apart.
    static std::vector<engine::Transform3D> row(int n) {
        // Only x differs between cards, so a test can tell from an instance's origin which card it
        // was, wherever it ended up in the batch.
        std::vector<engine::Transform3D> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(QNDetail::card({static_cast<float>(i), 0.0f, 0.0f}, glm::vec3(0.0f), glm::vec3(1.0f)));
        }
        return out;
    }
};

TEST(LeafCard, IsOneSharedCardOfEightTrianglesFromStemToTip) {
    const std::shared_ptr<engine::Mesh> card = QNDetail::leaf();
    ASSERT_NE(card, nullptr);
    // Compares pointers, so a second call that built an equal but separate mesh would fail.
    EXPECT_EQ(QNDetail::leaf(), card) << "one mesh for the whole game";
    const engine::MeshArrays& arrays = card->surface(0).arrays;
    // Eight triangles take 24 indices over only nine points, so the corners are shared and not
    // repeated for each triangle.
    EXPECT_EQ(arrays.indices.size(), 8u * 3u);
    EXPECT_EQ(arrays.positions.size(), 9u) << "the outline's eight points and the raised centre, shared";
    const engine::AABB box = card->aabb();
    EXPECT_NEAR(box.size.x, 0.36f, 1e-5f);
    EXPECT_NEAR(box.size.z, 0.72f, 1e-5f);
    EXPECT_NEAR(box.position.z, 0.0f, 1e-5f) << "the stem at the origin, the leaf along +z";
    for (size_t i = 0; i < arrays.positions.size(); ++i) {
        // The texture coordinate follows the length of the leaf: a point at z 0.36, halfway along,
        // must have v 0.5.
        EXPECT_NEAR(arrays.uvs[i].y, arrays.positions[i].z / 0.72f, 1e-5f) << "v runs from the stem 0 to the tip 1";
        EXPECT_GT(arrays.normals[i].y, 0.5f) << "the card faces up";
    }
}

TEST_F(Foliage, TheProfileShowsItsShareButNeverFewerThanTwelveCards) {
    struct Case {
        const char* name;
        int cards;
        int profile;
        int shown;
    };
    // The expected counts come from shares of 40, 60, 82 and 100 percent, then the floor, then the
    // batch's own size. Twenty cards at 40 percent would be 8 and are raised to 12, while eleven
    // stay eleven because there are no more to show.
    const Case cases[] = {
        {.name = "a small batch at the lowest tier", .cards = 11, .profile = 0, .shown = 11},
        {.name = "twelve at the lowest tier", .cards = 12, .profile = 0, .shown = 12},
        {.name = "twenty at the lowest tier", .cards = 20, .profile = 0, .shown = 12},
        {.name = "a hundred at the lowest tier", .cards = 100, .profile = 0, .shown = 40},
        {.name = "a hundred at the second tier", .cards = 100, .profile = 1, .shown = 60},
        {.name = "a hundred at the balanced tier", .cards = 100, .profile = 2, .shown = 82},
        {.name = "a hundred at the richest tier", .cards = 100, .profile = 3, .shown = 100},
    };
    for (const Case& c : cases) {
        // The profile is set before the batch is built, so that the new batch is made under it.
        QNV151Performance::set_current(tree, c.profile);
        engine::MultiMeshInstance3D* batch = QNDetail::foliage(parent, row(c.cards));
        ASSERT_NE(batch, nullptr) << c.name;
        // Thinning lowers only the drawn count; the full set of instances stays stored.
        EXPECT_EQ(batch->multimesh->instance_count(), c.cards) << c.name;
        EXPECT_EQ(batch->multimesh->drawn_count(), c.shown) << c.name;
        EXPECT_TRUE(batch->has_meta("v151_foliage")) << c.name;
        EXPECT_TRUE(batch->has_meta("v56_density")) << c.name;
    }
}

TEST_F(Foliage, AnEmptyListAddsNothing) {
    // No node is made for an empty list, so callers get null and must check for it.
    EXPECT_EQ(QNDetail::foliage(parent, {}), nullptr);
    EXPECT_TRUE(parent->get_children().empty());
}

TEST_F(Foliage, EveryTransformIsDrawnOnceAndTheLowestShareSpreadsOverTheWholeRow) {
    QNV151Performance::set_current(tree, 0);
    engine::MultiMeshInstance3D* batch = QNDetail::foliage(parent, row(100));
    ASSERT_NE(batch, nullptr);
    std::set<int> all;
    std::vector<float> shown;
    // The drawn cards are the first drawn_count instances, so which ones show is decided purely by
    // their order in the batch.
    for (int i = 0; i < batch->multimesh->instance_count(); ++i) {
        const float x = batch->multimesh->instance_transform(i).origin.x;
        all.insert(static_cast<int>(x));
        if (i < batch->multimesh->drawn_count()) {
            shown.push_back(x);
        }
    }
    // A set drops repeats, so reaching 100 from 100 instances rules out both a lost card and a
    // doubled one.
    EXPECT_EQ(all.size(), 100u) << "a shuffle, nothing lost or doubled";
    for (int quarter = 0; quarter < 4; ++quarter) {
        const auto in_quarter = std::count_if(shown.begin(), shown.end(), [quarter](float x) {
            return x >= 25.0f * static_cast<float>(quarter) && x < 25.0f * static_cast<float>(quarter + 1);
        });
        // Forty drawn cards average ten a quarter, and five leaves room for an uneven shuffle.
        // Unshuffled, the drawn cards would be 0 to 39 and the quarters would hold 25, 15, 0 and
        // 0.
        EXPECT_GE(in_quarter, 5) << "quarter " << quarter << " keeps some of its cards";
    }
    // The same count always shuffles the same way.
    engine::MultiMeshInstance3D* again = QNDetail::foliage(parent, row(100));
    // Exact equality is fair here, since both batches start from the same row; a shuffle seeded
    // differently on each call would fail.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(again->multimesh->instance_transform(i), batch->multimesh->instance_transform(i)) << i;
    }
}

TEST_F(Foliage, EveryBatchDrawsTheSharedCardWithTheSharedTwoSidedLeafMaterial) {
    // The two batches differ in size, so the sharing checked below cannot depend on the card
    // count.
    engine::MultiMeshInstance3D* first = QNDetail::foliage(parent, row(3));
    engine::MultiMeshInstance3D* second = QNDetail::foliage(parent, row(5));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::shared_ptr<engine::ShaderMaterial> leaves = QNDetail::leaves_material();
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(first->material_override, leaves);
    EXPECT_EQ(second->material_override, leaves);
    EXPECT_EQ(first->multimesh->mesh, QNDetail::leaf());
    EXPECT_EQ(second->multimesh->mesh, QNDetail::leaf());
    EXPECT_EQ(leaves->cull(), engine::CullMode::Disabled) << "both faces";
    ASSERT_NE(leaves->shader, nullptr);
    EXPECT_TRUE(leaves->shader->has_vertex()) << "the sway moves the vertices";
    // The shader must declare the uniform as well: the next check only reads the value held by the
    // material.
    ASSERT_NE(leaves->shader->uniform("wind"), nullptr);
    // std::get throws if the parameter holds anything but a float, so the stored type is checked
    // along with the value.
    EXPECT_EQ(std::get<float>(leaves->get_shader_parameter("wind")), QNDetail::DEFAULT_WIND);
}

} // namespace
