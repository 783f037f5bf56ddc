// The blade kit and the swimmer: closed blades that face outward, the scythe's reach and thickness, the knife for
// any other id, and the strokes and kicks of a swimmer standing still or moving.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "game/geometry/v14_materials.h"
#include "game/player/avatar.h"
#include "game/player/v16_combat.h"
#include "tests/support/game_tree.h"

namespace {

using engine::MeshInstance3D;
using engine::Node3D;
using glm::vec2;
using glm::vec3;

// The signed volume a closed mesh encloses: positive when every face looks outward.
float enclosed_volume(const engine::Mesh& mesh) {
    const engine::MeshArrays& a = mesh.surface(0).arrays;
    float volume = 0.0f;
    // Writing the bound as t + 2 < size keeps an empty index list from wrapping below zero and
    // drops an incomplete last triangle.
    for (size_t t = 0; t + 2 < a.indices.size(); t += 3) {
        const vec3& p = a.positions[a.indices[t]];
        const vec3& q = a.positions[a.indices[t + 1]];
        const vec3& r = a.positions[a.indices[t + 2]];
        // Each triangle forms a tetrahedron with the origin, and the signed sixths add up to the
        // volume wherever the origin lies, provided the shell is closed. For p (1,0,0), q (0,1,0),
        // r (0,0,1) the term is 1/6; swapping q and r makes it -1/6.
        volume += glm::dot(p, glm::cross(q, r)) / 6.0f;
    }
    return volume;
}

// The area the outline encloses, either way round.
float area(const std::vector<vec2>& o) {
    float sum = 0.0f;
    for (size_t i = 0; i < o.size(); ++i) {
        // The shoelace sum, with the modulo joining the last point to the first. The unit square
        // (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, halved to 1; run backwards it gives
        // -2, hence the abs.
        sum += o[i].x * o[(i + 1) % o.size()].y - o[(i + 1) % o.size()].x * o[i].y;
    }
    return std::abs(sum) / 2.0f;
}

TEST(Blade, BothFacesLookOutwardWhicheverWayTheOutlineRuns) {
    engine::Node3D holder;
    // This outline encloses 0.0417, so at a thickness of 0.025 the expected volume is 0.0010425.
    // One face turned inward would miss that by far more than the 1e-6 allowed.
    const std::vector<vec2> clockwise{{-0.05f, 0.03f}, {-0.06f, 0.30f}, {0, 0.50f}, {0.06f, 0.30f}, {0.05f, 0.03f}};
    const std::vector<vec2> counter(clockwise.rbegin(), clockwise.rend());
    for (const std::vector<vec2>* outline : {&clockwise, &counter}) {
        const MeshInstance3D* blade = QNV16Combat::blade(&holder, *outline, 0.025f, nullptr);
        ASSERT_NE(blade, nullptr);
        // A closed shell enclosing the outline's area times the thickness, counted positive only when outward.
        EXPECT_NEAR(enclosed_volume(*blade->mesh), area(*outline) * 0.025f, 1e-6f);
        const engine::MeshArrays& a = blade->mesh->surface(0).arrays;
        for (size_t i = 0; i < a.positions.size(); ++i) {
            // Texture coordinates are the outline's own x and y, unscaled, on the rim as well as
            // on both faces.
            EXPECT_EQ(a.uvs[i], vec2(a.positions[i].x, a.positions[i].y));
        }
    }
    // Two points enclose no area, so the call must return null instead of a degenerate mesh.
    EXPECT_EQ(QNV16Combat::blade(&holder, {{0, 0}, {1, 0}}, 0.02f, nullptr), nullptr);
}

// Looks at direct children only and takes the first one named Blade. The result is null when there
// is none, or when that node is not a mesh.
const MeshInstance3D* blade_of(const Node3D& weapon) {
    for (const auto& child : weapon.get_children()) {
        if (child->name == "Blade") {
            return dynamic_cast<const MeshInstance3D*>(child.get());
        }
    }
    return nullptr;
}

TEST(Blade, EachIdBuildsItsWeaponAndAnyOtherTheKnife) {
    struct Case {
        const char* id;
        size_t parts;
        float reach;     // the blade's extent beside the shaft (x)
        float thickness; // z
    };
    const auto steel = QNV14Materials::get_mat("paint", engine::Color::hex("a5b6bc"));
    const auto wood = QNV14Materials::get_mat("wood", engine::Color::hex("69503b"));
    // The spear row repeats the knife's numbers on purpose: an id without a shape of its own falls
    // back to the knife.
    for (const Case c : {Case{"scythe", 3, 1.13f, 0.04f}, Case{"throwing_axe", 2, 0.35f, 0.055f},
                         Case{"throwing_knife", 3, 0.06f, 0.025f}, Case{"spear", 3, 0.06f, 0.025f}}) {
        SCOPED_TRACE(c.id);
        engine::Node3D weapon;
        QNV16Combat::weapon(&weapon, c.id);
        EXPECT_EQ(weapon.get_child_count(), c.parts);
        const MeshInstance3D* blade = blade_of(weapon);
        ASSERT_NE(blade, nullptr);
        EXPECT_EQ(blade->material_override, steel);
        const engine::AABB box = blade->mesh->aabb();
        // The box's position is its lowest corner, so adding the size gives the furthest x,
        // measured from the weapon's origin. It is a reach, not the blade's width.
        EXPECT_NEAR(box.position.x + box.size.x, c.reach, 1e-4f);
        EXPECT_NEAR(box.size.z, c.thickness, 1e-5f);
        // The shaft is found by its index, so every weapon has to add it before its other parts.
        const auto* shaft = dynamic_cast<const MeshInstance3D*>(weapon.get_child(0));
        ASSERT_NE(shaft, nullptr);
        EXPECT_EQ(shaft->material_override, wood);
    }
}

class Swim : public testing_env::GameTreeTest {
protected:
    AvatarModel m;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"));
    }
};

TEST_F(Swim, TheArmsStrokeInTurnAndTheKickGrowsWithSpeed) {
    struct Case {
        double time;
        float motion;
    };
    for (const Case c : {Case{0.0, 0.0f}, Case{0.7, 0.0f}, Case{0.7, 0.75f}, Case{2.1, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "t " << c.time << " motion " << c.motion);
        // The pose hides both, and the figure is reused from case to case. Showing them first
        // makes each pass prove the hiding anew.
        m.socket->show();
        m.shield->show();
        QNV16Combat::swim_pose(m, c.time, c.motion);
        EXPECT_NEAR(m.hips->rotation().x, -1.05f, 1e-5f);
        EXPECT_NEAR(m.hips->position().y, 0.72f, 1e-5f);
        EXPECT_NEAR(m.torso->rotation().x, -0.15f, 1e-5f);
        EXPECT_NEAR(m.head->rotation().x, 0.75f, 1e-5f);
        for (int i = 0; i < 2; ++i) {
            // The second arm runs half a cycle behind the first. With twice the time as phase, a
            // full stroke takes pi seconds, about 3.14.
            const float phase = static_cast<float>(2.0 * c.time) + static_cast<float>(i) * glm::pi<float>();
            const float side = i == 0 ? 1.0f : -1.0f;
            const vec3 arm = m.arms[i]->rotation();
            EXPECT_NEAR(arm.x, 0.35f + 0.75f * std::sin(phase), 1e-5f);
            // The side factor mirrors the spread. At time 0 the first arm stands at 0.48 + 0.35 =
            // 0.83 and the second at -(0.48 - 0.35) = -0.13.
            EXPECT_NEAR(arm.z, side * (0.48f + 0.35f * std::cos(phase)), 1e-5f);
            EXPECT_NEAR(m.elbows[i]->rotation().x, 0.55f, 1e-5f);
            // Standing still the kick is a quarter of the full one.
            EXPECT_NEAR(m.legs[i]->rotation().x, 0.18f * std::sin(phase) * (0.25f + c.motion), 1e-5f);
            EXPECT_NEAR(m.knees[i]->rotation().x, -0.15f, 1e-5f);
        }
        EXPECT_FALSE(m.socket->is_visible());
        EXPECT_FALSE(m.shield->is_visible());
    }
}

} // namespace
