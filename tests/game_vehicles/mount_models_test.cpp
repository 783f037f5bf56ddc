// The horse and camel models and the gait that poses them: the gait by speed, the idle, the leg pairs of the trot
// and the four beats of the walk, the shared coat materials, and the measures riders and the camel's body rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v28_horse.h"
#include "game/vehicles/v37_camel.h"

namespace {

using QNV28Horse::Gait;

// The parent is declared before the model, so it is destroyed after m, and m is gone before the
// node it was built under.
struct Built {
    engine::Node parent{"Parent"};
    MountModel m;
};

// A missing joint gives NaN, which fails both EXPECT_NEAR and EXPECT_FLOAT_EQ, so a model without
// that leg or knee shows up as a failed check and not as a crash.
float pitch(const engine::NodeRef<engine::Node3D>& node) {
    return node.get() != nullptr ? node->rotation().x : NAN;
}

// Every mesh under node, by name.
void meshes(engine::Node* node, std::vector<engine::MeshInstance3D*>& out) {
    // The node is tested before its children are visited, so the list is in depth-first order with
    // a parent ahead of its descendants. Nodes that are no mesh are still walked through.
    if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(node)) {
        out.push_back(mesh);
    }
    for (const auto& child : node->get_children()) {
        meshes(child.get(), out);
    }
}

// When several meshes share a name, the first in depth-first order wins; when none has it, the
// result is null.
engine::MeshInstance3D* mesh_named(engine::Node* root, const std::string& name) {
    std::vector<engine::MeshInstance3D*> all;
    meshes(root, all);
    for (engine::MeshInstance3D* mesh : all) {
        if (mesh->name == name) {
            return mesh;
        }
    }
    return nullptr;
}

TEST(MountGait, TheGaitFollowsTheSpeed) {
    struct Case {
        double speed;
        Gait gait;
        double rate;
    };
    for (const Case c : {Case{0.0, Gait::Idle, 2.5}, Case{0.1, Gait::Idle, 2.5}, Case{0.2, Gait::Walk, 5.5},
                         Case{4.2, Gait::Walk, 5.5}, Case{4.3, Gait::Trot, 8.0}, Case{7.3, Gait::Trot, 8.0},
                         Case{7.4, Gait::Gallop, 10.0}}) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(QNV28Horse::gait_of(c.speed), c.gait);
        Built b;
        // The phase accumulates inside the model, so each case needs a new one that starts from
        // zero.
        b.m = QNV28Horse::model(&b.parent);
        QNV28Horse::animate(b.m, 0.5, c.speed);
        EXPECT_NEAR(b.m.phase, 0.5 * c.rate, 1e-9);
    }
}

TEST(MountGait, AStandingMountOnlySwingsItsTail) {
    Built b;
    b.m = QNV28Horse::model(&b.parent);
    for (int i = 0; i < 30; ++i) {
        QNV28Horse::animate(b.m, 0.1, 0.0);
    }
    // Thirty steps of 0.1 s at the idle rate of 2.5 add up to 7.5. The tolerance absorbs the
    // rounding of the repeated sum.
    EXPECT_NEAR(b.m.phase, 7.5, 1e-9);
    for (const MountLeg& leg : b.m.legs) {
        EXPECT_FLOAT_EQ(pitch(leg.leg), 0.0f);
        EXPECT_FLOAT_EQ(pitch(leg.knee), 0.0f);
    }
    EXPECT_FLOAT_EQ(b.m.rig->position().y, 0.0f);
    EXPECT_FLOAT_EQ(b.m.rig->rotation().z, 0.0f);
    // The tail sways on a slowed copy of the phase: 7.5 * 0.35 = 2.625, whose sine of about 0.494
    // times 0.13 gives a yaw near 0.064.
    EXPECT_NEAR(b.m.tail->rotation().y, std::sin(7.5 * 0.35) * 0.13, 1e-5);
    EXPECT_FLOAT_EQ(b.m.tail->rotation().x, 0.0f);
}

// Each leg swings on the shared phase plus its own offset. Equal offsets make a pair move as one,
// as in the trot, while the walk spaces its legs a quarter cycle apart. The gallop keeps the two
// front legs 0.25 apart and the two rear legs 0.3 apart.
TEST(MountGait, TheTrotMovesDiagonalPairsAndTheWalkFourBeats) {
    struct Case {
        const char* name;
        double speed;
        // Leg phase offsets in leg order: left front, left rear, right front, right rear.
        std::array<double, 4> offsets;
    };
    const double pi = glm::pi<double>();
    for (const Case& c : {Case{"trot", 5.0, {0.0, pi, pi, 0.0}}, Case{"walk", 2.0, {0.0, pi / 2, pi, 3 * pi / 2}},
                          Case{"gallop", 9.0, {0.0, 2.7, 0.25, 3.0}}}) {
        SCOPED_TRACE(c.name);
        Built b;
        b.m = QNV28Horse::model(&b.parent);
        // The swing grows with speed until 7.0 and is then capped. The trot at 5.0 reaches 5/7 *
        // 0.45, about 0.32, and the gallop at 9.0 the full 0.83.
        const double moving = std::min(1.0, c.speed / 7.0);
        // The wider swing starts past 7.3, the same limit at which the trot becomes a gallop.
        const double swing = c.speed > 7.3 ? 0.83 : 0.45;
        for (int step = 0; step < 5; ++step) {
            QNV28Horse::animate(b.m, 0.07, c.speed);
            for (size_t i = 0; i < 4; ++i) {
                // The expected angle uses the phase as it stands after animate, so the pose must
                // come from the phase already advanced in that call, not from the one before it.
                EXPECT_NEAR(pitch(b.m.legs[i].leg), std::sin(b.m.phase + c.offsets[i]) * moving * swing, 1e-5);
            }
        }
        // Only the trot case passes this condition. The diagonal legs are compared with each other
        // directly, which holds whatever the amplitude is.
        if (c.speed > 4.2 && c.speed <= 7.3) {
            EXPECT_FLOAT_EQ(pitch(b.m.legs[MountModel::LEFT_FRONT].leg), pitch(b.m.legs[MountModel::RIGHT_REAR].leg));
            EXPECT_FLOAT_EQ(pitch(b.m.legs[MountModel::LEFT_REAR].leg), pitch(b.m.legs[MountModel::RIGHT_FRONT].leg));
        }
    }
}

// One step of 0.13 s at the gallop's rate of 10 brings the phase to 1.3. The bob uses the absolute
// sine, so the rig rises twice per cycle and does not sink below its rest height, while the roll
// runs at half the phase and leans to both sides.
TEST(MountGait, TheRigBobsAndRollsWithTheGait) {
    Built b;
    b.m = QNV28Horse::model(&b.parent);
    QNV28Horse::animate(b.m, 0.13, 8.0);
    const double phase = 1.3;
    EXPECT_NEAR(b.m.rig->position().y, std::abs(std::sin(phase)) * 0.13, 1e-5);
    EXPECT_NEAR(b.m.rig->rotation().z, std::sin(phase / 2) * 0.018, 1e-5);
    EXPECT_NEAR(b.m.tail->rotation().x, -0.15, 1e-5);
    // The knee bends only while the sine of the shifted phase is negative. Here sin(1.95) is
    // positive, so the expected angle is zero and the leg is straight.
    EXPECT_NEAR(pitch(b.m.legs[0].knee), -std::max(0.0, -std::sin(phase + 0.65)), 1e-5);
}

TEST(MountModels, HorsesOfOneCoatShareTheirMaterial) {
    // The material cache outlives a single test. Had an earlier one already made the grey coat,
    // the count would not grow below and the check for a larger count would fail.
    QNV28Horse::clear_materials();
    engine::Node parent("Parent");
    const MountModel first = QNV28Horse::model(&parent, QNV26Horse::BAY_COAT);
    // The count is taken after the first horse, so it already holds what one coat needs; a second
    // horse of that coat must add nothing.
    const size_t one_coat = QNV28Horse::material_count();
    const MountModel second = QNV28Horse::model(&parent, QNV26Horse::BAY_COAT);
    EXPECT_EQ(QNV28Horse::material_count(), one_coat);
    EXPECT_EQ(mesh_named(first.root.get(), "BarrelChestAndFlanks")->mesh->surface(0).material,
              mesh_named(second.root.get(), "BarrelChestAndFlanks")->mesh->surface(0).material);
    const MountModel grey = QNV28Horse::model(&parent, QNV26Horse::GREY_COAT);
    EXPECT_GT(QNV28Horse::material_count(), one_coat);
    EXPECT_NE(mesh_named(first.root.get(), "BarrelChestAndFlanks")->mesh->surface(0).material,
              mesh_named(grey.root.get(), "BarrelChestAndFlanks")->mesh->surface(0).material);
}

TEST(MountModels, EachNamedGroupIsOneMeshDrawnUpTo85Metres) {
    engine::Node parent("Parent");
    const MountModel horse = QNV28Horse::model(&parent);
    EXPECT_EQ(horse.root->name, "V28AnatomicalHorse");
    std::vector<engine::MeshInstance3D*> all;
    meshes(horse.root.get(), all);
    for (engine::MeshInstance3D* mesh : all) {
        EXPECT_FLOAT_EQ(mesh->visibility_range_end, QNV28Horse::DRAW_RANGE) << mesh->name;
    }
    for (const char* group :
         {"BarrelChestAndFlanks", "MuzzleAndNostrils", "LayeredMane", "TailStrands", "LeatherSaddle"}) {
        engine::MeshInstance3D* mesh = mesh_named(horse.root.get(), group);
        // This has to be an ASSERT, because the next line dereferences the mesh.
        ASSERT_NE(mesh, nullptr) << group;
        EXPECT_EQ(mesh->mesh->surface_count(), 1u) << group;
    }
    // The mane's nineteen volumes are one surface.
    EXPECT_EQ(mesh_named(horse.root.get(), "LayeredMane")->mesh->surface(0).arrays.vertex_count() % 19, 0u);
}

// The pivots sit where riders and the body meshes expect them: (x, y, z) in the model's space.
TEST(MountModels, LegAndTailPivotsSitAtTheirMeasures) {
    struct Case {
        const char* name;
        bool camel;
        float x, y, z;
        glm::vec3 tail;
    };
    for (const Case& c : {Case{"horse", false, 0.29f, 1.23f, 0.64f, {0.0f, 1.74f, 0.99f}},
                          Case{"camel", true, 0.35f, 1.51f, 0.77f, {0.0f, 1.94f, 1.24f}}}) {
        SCOPED_TRACE(c.name);
        engine::Node parent("Parent");
        const MountModel m = c.camel ? QNV37Camel::model(&parent) : QNV28Horse::model(&parent);
        // One set of measures is mirrored into four pivots in leg order: left front, left rear,
        // right front, right rear. Left is negative x and front is negative z, so the horse's left
        // front leg sits at (-0.29, 1.23, -0.64).
        const glm::vec3 expected[4] = {{-c.x, c.y, -c.z}, {-c.x, c.y, c.z}, {c.x, c.y, -c.z}, {c.x, c.y, c.z}};
        for (size_t i = 0; i < 4; ++i) {
            const glm::vec3 at = m.legs[i].leg->position();
            EXPECT_NEAR(at.x, expected[i].x, 1e-5);
            EXPECT_NEAR(at.y, expected[i].y, 1e-5);
            EXPECT_NEAR(at.z, expected[i].z, 1e-5);
            EXPECT_EQ(m.legs[i].front, i == 0 || i == 2);
            EXPECT_EQ(m.legs[i].side, i < 2 ? -1 : 1);
        }
        // The tail is compared exactly, without the tolerance given to the legs, so it must be
        // placed with these very numbers.
        EXPECT_EQ(m.tail->position(), c.tail);
    }
}

// The camel's packaged body fits the procedural parts: its hump carries the saddle seat, its head the eyes, its
// underside reaches down to the leg pivots, and its head ends where the muzzle begins.
TEST(MountModels, TheCamelsBodyFitsItsParts) {
    engine::Node parent("Parent");
    const MountModel camel = QNV37Camel::model(&parent);
    ASSERT_EQ(camel.root->name, "V37DromedaryCamel");
    EXPECT_TRUE(camel.root->get_meta("camel_textured"));
    EXPECT_EQ(QNV37Camel::check_body(), "");
    engine::MeshInstance3D* body = mesh_named(camel.root.get(), "CamelBody");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material_override, QNV37Camel::fur_material());
    const engine::AABB box = body->mesh->aabb();
    const glm::vec3 low = box.position;
    const glm::vec3 high = box.position + box.size;
    // Only vertices within 0.4 of the middle along z count. The top of the whole box would measure
    // the head instead, which has to reach above 2.88.
    float hump = 0.0f;
    for (const glm::vec3& p : body->mesh->surface(0).arrays.positions) {
        if (std::abs(p.z) < 0.4f) {
            hump = std::max(hump, p.y);
        }
    }
    EXPECT_NEAR(hump, 2.75f, 0.03f) << "the hump's top under the saddle carries the seat";
    // 1.51 is the height of the camel's leg pivots. Together with the next check, the lowest point
    // must lie between 1.31 and 1.56, so the body neither floats above the legs nor hangs far
    // below them.
    EXPECT_LT(low.y, 1.51f + 0.05f) << "the underside meets the leg pivots";
    EXPECT_GT(low.y, 1.51f - 0.2f);
    EXPECT_GT(high.y, 3.08f - 0.2f) << "the head holds the eyes";
    EXPECT_NEAR(low.z, -2.1f, 0.15f) << "the head ends at the muzzle";
    // 0.77 is how far back the rear leg pivots sit, so the body has to extend beyond them.
    EXPECT_GT(high.z, 0.77f) << "the trunk covers the rear legs";
    EXPECT_NEAR(std::abs(low.x), 0.47f, 0.05f);
    // Two calls must hand back the same material, so that camels share one and do not each make
    // their own.
    EXPECT_EQ(QNV37Camel::fur_material(), QNV37Camel::fur_material());
}

} // namespace
