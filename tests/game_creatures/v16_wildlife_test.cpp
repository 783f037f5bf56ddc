// The animal kit: the animation contract every kit-built model keeps, the bodies' structure by kind, the coat
// cache, and the lofts and tubes facing outward.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "game/creatures/v16_wildlife.h"
#include "game/creatures/wildlife.h"
#include "tests/game_creatures/animal_probe.h"

using animal_probe::meshes_under;

namespace {

constexpr float PI = glm::pi<float>();
// Tolerance for angles in radians and for positions in scene units alike. Several of the mesh and
// colour checks further down set a tighter or looser bound of their own.
constexpr float EPS = 1e-4f;

using Wildlife = animal_probe::AnimalZone;

// Takes the x part of the node's own rotation, the swing about the sideways axis. The leg, knee,
// head and jaw checks below read their angle through it.
float pitch(const engine::NodeRef<engine::Node3D>& n) {
    return n->rotation().x;
}

// ---- animation ----

struct GaitCase {
    // Becomes the suffix of the generated test's name, so it has to be unique within the list and
    // hold only letters, digits and underscores.
    const char* name;
    const char* kind;
    float t;
    // 0 is standing and 1 is a full stride. The swings scale with it: at 0.5 the bison's raised
    // knees bend by -0.19, half of the -0.38 in the rows at 1.
    float motion;
    // Indexed left front, left hind, right front, right hind, so the diagonal pairs are 0 with 3
    // and 1 with 2.
    std::vector<float> legs;  // pitch of legs 0..3
    std::vector<float> knees; // pitch of knees 0..3
};

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the same
// namespace as GaitCase. Without it a failing case would be reported as a dump of raw bytes.
void PrintTo(const GaitCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture supplies the zone that models are built in, and WithParamInterface adds GetParam, so
// one body runs for every row of the table.
class Gait : public Wildlife, public ::testing::WithParamInterface<GaitCase> {};

TEST_P(Gait, DiagonalPairsSwingTogetherAndKneesBendOnlyOnTheBackSwing) {
    const GaitCase& c = GetParam();
    AnimalModel m = QNV16Wildlife::create(zone, c.kind);
    // Both sizes are asserted, not just expected, because the loop below indexes the two vectors
    // up to 3 and would read past the end of a shorter one.
    ASSERT_EQ(m.legs.size(), 4u);
    ASSERT_EQ(m.knees.size(), 4u);
    QNV16Wildlife::animate(m, c.t, c.motion);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pitch(m.legs[i]), c.legs[i], EPS);
        EXPECT_NEAR(pitch(m.knees[i]), c.knees[i], EPS);
    }
}

// The times are picked so that sin(t) is 1 or -1 and the swing shows its full reach. For the dog
// at PI / 2, legs 0 and 3 stand at 0.34 and legs 1 and 2 at -0.34; only the two with negative
// pitch bend their knees, by -0.38. At 3 * PI / 2 the tiger's pairs have changed places. The
// standing rows use arbitrary times to show that the clock alone moves no leg.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Gait,
    ::testing::Values(
        // Left front with right hind, left hind with right front.
        GaitCase{"dog_forward", "dog", PI / 2, 1.0f, {0.34f, -0.34f, -0.34f, 0.34f}, {0.0f, -0.38f, -0.38f, 0.0f}},
        GaitCase{"tiger_back", "tiger", 3 * PI / 2, 1.0f, {-0.34f, 0.34f, 0.34f, -0.34f}, {-0.38f, 0, 0, -0.38f}},
        GaitCase{"bear_short_stride", "bear", PI / 2, 1.0f, {0.27f, -0.27f, -0.27f, 0.27f}, {0, -0.38f, -0.38f, 0}},
        GaitCase{
            "bison_half_motion", "bison", PI / 2, 0.5f, {0.135f, -0.135f, -0.135f, 0.135f}, {0, -0.19f, -0.19f, 0}},
        GaitCase{"deer_standing", "deer", 1.3f, 0.0f, {0, 0, 0, 0}, {0, 0, 0, 0}},
        GaitCase{"boar_standing", "boar", 4.0f, 0.0f, {0, 0, 0, 0}, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wildlife, EightLegsAlternateByIndexAndScuttleByYawAndRollNeverPitch) {
    AnimalModel m = QNV16Wildlife::create(zone, "spider");
    ASSERT_EQ(m.legs.size(), 8u);
    struct Row {
        float t;
        float even_yaw, odd_yaw, even_roll, odd_roll;
    };
    // The two instants are a quarter of a cycle apart, which separates the motions: at PI / 2 the
    // yaw is at 0.14 and the roll is zero, at 0 the yaw is zero and the roll is at 0.13. Odd legs
    // take the opposite sign in both.
    for (const Row& r : {Row{PI / 2, 0.14f, -0.14f, 0.0f, 0.0f}, Row{0.0f, 0.0f, 0.0f, 0.13f, -0.13f}}) {
        QNV16Wildlife::animate(m, r.t, 1.0f);
        for (size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const glm::vec3 rot = m.legs[i]->rotation();
            EXPECT_NEAR(rot.x, 0.0f, EPS);
            EXPECT_NEAR(rot.y, i % 2 == 0 ? r.even_yaw : r.odd_yaw, EPS);
            EXPECT_NEAR(rot.z, i % 2 == 0 ? r.even_roll : r.odd_roll, EPS);
        }
    }
}

TEST_F(Wildlife, HeadNodsSlowlyAtRestAndQuicklyInGait) {
    AnimalModel m = QNV16Wildlife::create(zone, "fox");
    struct Row {
        float t, motion, head;
    };
    // The times are where sin(t / 2) and sin(2t) first reach 1, so the rows catch the peak of the
    // slow nod at rest (0.018 at PI) and of the quick one in gait (0.015 at PI / 4). The last row
    // pins the zero crossing.
    for (const Row& r : {Row{PI, 0.0f, 0.018f}, Row{PI / 4, 1.0f, 0.015f}, Row{0.0f, 0.0f, 0.0f}}) {
        QNV16Wildlife::animate(m, r.t, r.motion);
        EXPECT_NEAR(pitch(m.head), r.head, EPS) << r.t << " " << r.motion;
    }
}

TEST_F(Wildlife, JawBreathesAndSnapsAtMidAttack) {
    AnimalModel m = QNV16Wildlife::create(zone, "lion");
    struct Row {
        const char* name;
        // attack is the progress of a bite from 0 to 1, and -1 means that none is running.
        float t, attack, jaw;
    };
    const float breathe_peak = PI / 2 / 0.6f; // sin(t * 0.6) = 1
    // The snap is zero at both ends of the attack and largest in the middle, so the jaw starts and
    // finishes without a jump. The last row shows that breathing and snap add up instead of
    // replacing each other: 0.015 + 0.25 = 0.265.
    for (const Row& r :
         {Row{"idle peak", breathe_peak, -1.0f, 0.015f}, Row{"idle rest", 0.0f, -1.0f, 0.0f},
          Row{"mid attack", 0.0f, 0.5f, 0.25f}, Row{"attack start", 0.0f, 0.0f, 0.0f},
          Row{"attack end", 0.0f, 1.0f, 0.0f}, Row{"mid attack breathing", breathe_peak, 0.5f, 0.265f}}) {
        QNV16Wildlife::animate(m, r.t, 0.0f, r.attack);
        EXPECT_NEAR(pitch(m.jaw), r.jaw, EPS) << r.name;
    }
}

TEST_F(Wildlife, TailSwingsAboutTheVertical) {
    AnimalModel m = QNV16Wildlife::create(zone, "cat");
    // Picks the moment when sin(t * 0.55) is 1, so the yaw is read at its full 0.16. The pitch has
    // to stay zero, since the swing is purely sideways.
    QNV16Wildlife::animate(m, PI / 2 / 0.55f, 0.0f);
    EXPECT_NEAR(m.tail->rotation().y, 0.16f, EPS);
    EXPECT_NEAR(m.tail->rotation().x, 0.0f, EPS);
}

TEST_F(Wildlife, RideHeightFollowsKindAndTheRigsScale) {
    struct Row {
        const char* kind;
        float scale, t, motion, y;
    };
    // The height is an offset multiplied by the rig's scale: -0.03 for the dog becomes -0.015 at
    // half size, and -0.05 for the crocodile becomes -0.10 at double size. The bear row adds the
    // bob of the gait, which lifts the body from -0.03 to -0.018 when the legs are at full swing;
    // at t = 0 the moving dog has no lift.
    for (const Row& r : {Row{"dog", 1.0f, 0.0f, 1.0f, -0.03f}, Row{"dog", 0.5f, 0.0f, 0.0f, -0.015f},
                         Row{"bear", 1.0f, PI / 2, 1.0f, -0.018f}, Row{"crocodile", 1.0f, 0.0f, 0.0f, -0.05f},
                         Row{"crocodile", 2.0f, 0.0f, 0.0f, -0.10f}, Row{"spider", 1.0f, 0.0f, 0.0f, -0.105f},
                         Row{"spider_queen", 0.5f, 0.0f, 0.0f, -0.0525f}}) {
        AnimalModel m = QNV16Wildlife::create(zone, r.kind);
        // The scale is set before animate, because animate reads it to work out the height.
        m.rig->set_scale(glm::vec3(r.scale));
        // The start position is deliberately far off. animate must overwrite y outright, so 7
        // leaves no trace, while x belongs to whoever placed the rig and has to survive.
        m.rig->set_position({3.0f, 7.0f, -2.0f});
        QNV16Wildlife::animate(m, r.t, r.motion);
        EXPECT_NEAR(m.rig->position().y, r.y, EPS) << r.kind << " at " << r.scale;
        EXPECT_NEAR(m.rig->position().x, 3.0f, EPS);
        // The zone is shared by all the rows, so each model is released before the next one is
        // built.
        m.rig->queue_free();
    }
}

TEST_F(Wildlife, CrocodileAndSpidersHaveNoKneesAndTheirRigIsNeverTurned) {
    for (const char* kind : {"crocodile", "spider", "spider_queen"}) {
        SCOPED_TRACE(kind);
        AnimalModel m = QNV16Wildlife::create(zone, kind);
        // With no separate head node, head refers to the rig itself. A nod written to it would
        // tilt the entire animal, which is why the rotation is checked below.
        EXPECT_EQ(m.head.get(), m.rig.get());
        EXPECT_TRUE(m.knees.empty());
        // Time, motion and attack are all non-zero here, so a head nod that was not skipped for
        // these kinds would show up in the rig's rotation.
        QNV16Wildlife::animate(m, 1.1f, 1.0f, 0.5f);
        const glm::vec3 rot = m.rig->rotation();
        EXPECT_NEAR(glm::length(rot), 0.0f, EPS);
    }
}

// ---- structure ----

TEST_F(Wildlife, EveryQuadrupedListsLeftFrontLeftHindRightFrontRightHind) {
    for (const char* kind : {"bear", "tiger", "lion", "dog", "cat", "fox", "bison", "deer", "boar", "crocodile"}) {
        SCOPED_TRACE(kind);
        AnimalModel m = QNV16Wildlife::create(zone, kind);
        EXPECT_TRUE(m.v16);
        EXPECT_EQ(m.kind, kind);
        EXPECT_TRUE(m.wings.empty());
        ASSERT_EQ(m.legs.size(), 4u);
        // Expected signs of x and z for each index, with left at -x and front at -z. Multiplying a
        // coordinate by its sign gives a positive number only on the right side, so a leg on the
        // centre line fails too.
        const float sx[4] = {-1, -1, 1, 1};
        const float sz[4] = {-1, 1, -1, 1};
        for (size_t i = 0; i < 4; ++i) {
            const glm::vec3 p = m.legs[i]->position();
            EXPECT_GT(p.x * sx[i], 0.0f) << i;
            EXPECT_GT(p.z * sz[i], 0.0f) << i;
            EXPECT_EQ(m.legs[i]->get_parent(), m.rig.get());
            // Bounded by the number of knees because the crocodile is in this list and has none.
            if (i < m.knees.size()) {
                // The shin hangs from its leg, so the knee's bend is added to the leg's swing and
                // the pair moves as one limb.
                EXPECT_EQ(m.knees[i]->get_parent(), m.legs[i].get());
            }
        }
        EXPECT_TRUE(m.tail);
        EXPECT_TRUE(m.jaw);
        EXPECT_FALSE(m.segments.has_value());
        m.rig->queue_free();
    }
}

TEST_F(Wildlife, HeadsSitByKindAndCatsNosesSitFurtherBack) {
    struct Row {
        const char* kind;
        glm::vec3 head;
        float nose_front; // the nose's centre less half its depth
    };
    // Half the nose's depth, taken off the centre because the animals face -z. For the dog the
    // front is -0.54 - 0.0365 = -0.5765, for the cats -0.445 - 0.0365 = -0.4815.
    constexpr float HALF_NOSE = 0.073f / 2;
    for (const Row& r :
         {Row{"bison", {0, 1.01f, -0.96f}, -0.54f - HALF_NOSE}, Row{"deer", {0, 1.70f, -0.96f}, -0.54f - HALF_NOSE},
          Row{"dog", {0, 1.32f, -0.96f}, -0.54f - HALF_NOSE}, Row{"cat", {0, 1.32f, -0.96f}, -0.445f - HALF_NOSE},
          Row{"lion", {0, 1.32f, -0.96f}, -0.445f - HALF_NOSE},
          Row{"tiger", {0, 1.32f, -0.96f}, -0.445f - HALF_NOSE}}) {
        SCOPED_TRACE(r.kind);
        AnimalModel m = QNV16Wildlife::create(zone, r.kind);
        EXPECT_NEAR(glm::length(m.head->position() - r.head), 0.0f, EPS);
        EXPECT_EQ(m.head->get_parent(), m.rig.get());
        // The nose is found by its material, as the model has no handle for it. The measurement is
        // made in the head's own space, so the different head heights do not enter into it.
        const auto black = animal_probe::drawn_with(m.head.get(), QNV16Wildlife::coat("black").get());
        ASSERT_FALSE(black.empty());
        EXPECT_NEAR(animal_probe::front_z(black, *m.head.get()), r.nose_front, 2e-3f);
        m.rig->queue_free();
    }
}

TEST_F(Wildlife, BisonHornsBeardAndSnoutHangFromItsLowHead) {
    AnimalModel m = QNV16Wildlife::create(zone, "bison");
    const auto ivory = QNV16Wildlife::coat("ivory").get();
    const auto mane = QNV16Wildlife::coat("mane").get();
    // Horns reach out to x 0.53 and up to y 0.54 on the head, the beard down to -0.58.
    float widest = 0.0f, highest = -1.0f, lowest = 1.0f;
    // The starting values above fail the checks by themselves, so a head without ivory or mane
    // parts cannot pass by leaving these loops empty.
    for (auto* mesh : animal_probe::drawn_with(m.head.get(), ivory)) {
        for (const glm::vec3& p : animal_probe::corners_in(*mesh, *m.head.get())) {
            widest = std::max(widest, std::abs(p.x));
            highest = std::max(highest, p.y);
        }
    }
    for (auto* mesh : animal_probe::drawn_with(m.head.get(), mane)) {
        for (const glm::vec3& p : animal_probe::corners_in(*mesh, *m.head.get())) {
            lowest = std::min(lowest, p.y);
        }
    }
    EXPECT_GT(widest, 0.53f);
    EXPECT_GT(highest, 0.53f);
    EXPECT_LT(lowest, -0.57f);
    // The head hangs below the top of the body.
    EXPECT_LT(m.head->position().y, 1.13f + 0.49f);
}

TEST_F(Wildlife, SpidersHaveEightLegsLeftThenRightFrontToBackAndNoTailOrJaw) {
    for (const char* kind : {"spider", "spider_queen"}) {
        SCOPED_TRACE(kind);
        AnimalModel m = QNV16Wildlife::create(zone, kind);
        ASSERT_EQ(m.legs.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            const glm::vec3 p = m.legs[i]->position();
            EXPECT_EQ(p.x < 0.0f, i < 4) << i;
            // Indices 0 and 4 are the foremost legs of each side and have no predecessor to
            // compare with. For the others z must grow, which means running from front to back.
            if (i % 4 != 0) {
                EXPECT_GT(p.z, m.legs[i - 1]->position().z) << i;
            }
        }
        EXPECT_FALSE(m.tail);
        EXPECT_FALSE(m.jaw);
        EXPECT_TRUE(m.v16);
    }
}

TEST_F(Wildlife, CompanionEntryGivesTheKitBodyForItsKindsAndTheFallbackOtherwise) {
    // QNWildlife is the entry point that chooses the body, and v16 on the returned model tells
    // which was chosen. Code that uses such a model must allow for missing knees and jaw, as the
    // wolf shows.
    AnimalModel dog = QNWildlife::create(zone, "dog");
    EXPECT_TRUE(dog.v16);
    EXPECT_EQ(dog.knees.size(), 4u);
    AnimalModel wolf = QNWildlife::create(zone, "wolf");
    EXPECT_FALSE(wolf.v16);
    EXPECT_EQ(wolf.legs.size(), 4u);
    EXPECT_TRUE(wolf.tail);
    EXPECT_TRUE(wolf.knees.empty());
    EXPECT_FALSE(wolf.jaw);
    EXPECT_TRUE(wolf.wings.empty());
    // Fallback legs in the same order, carried by the rig.
    const float sx[4] = {-1, -1, 1, 1};
    const float sz[4] = {-1, 1, -1, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GT(wolf.legs[i]->position().x * sx[i], 0.0f);
        EXPECT_GT(wolf.legs[i]->position().z * sz[i], 0.0f);
    }
    // Its fur is one material per kind, shared by its balls.
    const auto fur = QNWildlife::fur("wolf");
    // These compare pointers, not colours: asking twice must return the same material object, and
    // another kind must get a different one.
    EXPECT_EQ(fur, QNWildlife::fur("wolf"));
    EXPECT_NE(fur, QNWildlife::fur("hyena"));
    size_t furred = 0;
    for (auto* mesh : meshes_under(wolf.rig.get())) {
        furred += mesh->material_override == fur ? 1 : 0;
    }
    // 24 balls in all, the legs giving three each. The count fails if a part is dropped or is
    // drawn with a material of its own.
    EXPECT_EQ(furred, 2u + 2u + 2u + 4u * 3u + 6u); // body, head, ears, legs, tail
}

// ---- coats ----

TEST_F(Wildlife, CoatsAreCachedPerKindWithTheirPattern) {
    struct Row {
        const char* kind;
        const char* colour;
        int pattern;
        float detail;
    };
    // Pattern 0 is plain, 1 and 2 are the tiger's body and leg stripes, and 3 is the crocodile's.
    // Tiger and tiger_leg share a colour and differ only in pattern.
    for (const Row& r :
         {Row{"tiger", "a57547", 1, 0.25f}, Row{"tiger_leg", "a57547", 2, 0.25f}, Row{"crocodile", "536448", 3, 1.0f},
          Row{"lion", "b69665", 0, 1.0f}, Row{"black", "202522", 0, 0.25f}, Row{"wolf", "95856d", 0, 0.25f},
          Row{"", "95856d", 0, 0.25f}}) {
        SCOPED_TRACE(r.kind);
        const auto coat = QNV16Wildlife::coat(r.kind);
        EXPECT_EQ(coat, QNV16Wildlife::coat(r.kind));
        // std::get throws if the parameter holds another type, so these lines also pin the types
        // of the shader parameters: a colour, an int and a float.
        const auto colour = std::get<engine::Color>(coat->get_shader_parameter("colour"));
        const engine::Color want = engine::Color::hex(r.colour);
        EXPECT_NEAR(colour.r, want.r, 1e-6f);
        EXPECT_NEAR(colour.g, want.g, 1e-6f);
        EXPECT_NEAR(colour.b, want.b, 1e-6f);
        EXPECT_EQ(std::get<int>(coat->get_shader_parameter("pattern")), r.pattern);
        EXPECT_FLOAT_EQ(std::get<float>(coat->get_shader_parameter("detail")), r.detail);
        EXPECT_EQ(coat->cull(), engine::CullMode::Back);
    }
    // Equal colours must not make the cache merge the two, or one of them would be drawn with the
    // other's stripes.
    EXPECT_NE(QNV16Wildlife::coat("tiger"), QNV16Wildlife::coat("tiger_leg"));
}

TEST_F(Wildlife, OnlyTheTigerIsStripedBodyAcrossAndLegsInRings) {
    for (const std::string_view kind : QNV16Wildlife::KINDS) {
        SCOPED_TRACE(kind);
        AnimalModel m = QNV16Wildlife::create(zone, std::string(kind));
        // Gathers the distinct patterns over the whole model. Meshes with another type of
        // material, or without an int pattern, are passed over.
        std::set<int> patterns;
        for (auto* mesh : meshes_under(m.rig.get())) {
            if (const auto* s = dynamic_cast<const engine::ShaderMaterial*>(mesh->material_override.get())) {
                if (const auto* p = std::get_if<int>(&s->get_shader_parameter("pattern"))) {
                    patterns.insert(*p);
                }
            }
        }
        const bool tiger = kind == "tiger";
        // Comparing two booleans tests both directions at once: the tiger must have the pattern
        // and every other kind must lack it.
        EXPECT_EQ(patterns.count(1) == 1, tiger);
        EXPECT_EQ(patterns.count(2) == 1, tiger);
        EXPECT_EQ(patterns.count(3) == 1, kind == "crocodile");
        if (tiger) {
            const auto legs = animal_probe::drawn_with(m.legs[0].get(), QNV16Wildlife::coat("tiger_leg").get());
            EXPECT_FALSE(legs.empty());
        }
        m.rig->queue_free();
    }
}

TEST_F(Wildlife, OneSixteenByEightSphereServesEveryPart) {
    const auto sphere = QNV16Wildlife::unit_sphere();
    EXPECT_EQ(sphere, QNV16Wildlife::unit_sphere());
    const engine::AABB box = sphere->aabb();
    // The sphere has a diameter of 1, not a radius of 1, so the scale given to a part is its full
    // width, height and depth.
    EXPECT_NEAR(box.size.x, 1.0f, 1e-4f);
    EXPECT_NEAR(box.size.y, 1.0f, 1e-4f);
    auto* a = QNV16Wildlife::part(zone, {1, 2, 3}, {0.2f, 0.4f, 0.6f}, QNV16Wildlife::coat("dog"));
    auto* b = QNV16Wildlife::part(zone, {0, 0, 0}, {1, 1, 1}, QNV16Wildlife::coat("cat"));
    EXPECT_EQ(a->mesh, sphere);
    EXPECT_EQ(b->mesh, sphere);
    EXPECT_NEAR(glm::length(a->scale() - glm::vec3(0.2f, 0.4f, 0.6f)), 0.0f, 1e-6f);
    // 16 segments by 8 rings: 8 bands of 16 quads, less the two pole fans' degenerate halves at most.
    const size_t triangles = sphere->triangle_count();
    // The bounds are 224 and 256 triangles. They accept a sphere that keeps the collapsed
    // triangles at the poles as well as one that leaves them out.
    EXPECT_GE(triangles, 16u * 2u * 7u);
    EXPECT_LE(triangles, 16u * 2u * 8u);
}

// ---- geometry ----

// Every triangle's front looks away from the axis it was built round.
void expect_outward(const engine::Mesh& mesh, const std::vector<glm::vec3>& axis) {
    size_t checked = 0;
    for (const auto& t : animal_probe::triangles(mesh)) {
        const glm::vec3 f = t.winding();
        if (glm::length(f) < 1e-9f) {
            continue; // a collapsed end ring
        }
        // Points from the nearest spot on the axis to the triangle. A positive dot product with
        // the winding's direction means the front faces outward; a reversed triangle would vanish
        // under back-face culling.
        const glm::vec3 out = t.centre() - animal_probe::nearest_on(axis, t.centre());
        EXPECT_GT(glm::dot(f, out), 0.0f)
            << "triangle at " << t.centre().x << "," << t.centre().y << "," << t.centre().z;
        ++checked;
    }
    // Guards against an empty pass when the mesh has no triangles or all of them have collapsed.
    EXPECT_GT(checked, 0u);
}

TEST_F(Wildlife, LoftTrianglesFaceAwayFromTheirRingsCentres) {
    const std::vector<QNV16Wildlife::Section> sections = {
        {-0.9f, 1.0f, 0.05f, 0.05f}, {-0.3f, 1.1f, 0.4f, 0.3f}, {0.4f, 1.05f, 0.3f, 0.35f}, {1.0f, 1.0f, 0.05f, 0.05f}};
    auto* loft = QNV16Wildlife::loft(zone, sections, QNV16Wildlife::coat("dog"));
    ASSERT_TRUE(loft->mesh);
    std::vector<glm::vec3> axis;
    for (const auto& s : sections) {
        // The rings are centred at different heights, so the axis is a bent line through their
        // centres and not a straight one along z.
        axis.push_back({0.0f, s.centre, s.z});
    }
    expect_outward(*loft->mesh, axis);
    // Four rings leave three gaps, each with 16 quads of two triangles, 96 in all. The ends are
    // therefore left open, without caps.
    EXPECT_EQ(loft->mesh->triangle_count(), 3u * 16u * 2u);
}

TEST_F(Wildlife, TubeTrianglesFaceAwayFromTheirLine) {
    const std::vector<std::vector<glm::vec3>> lines = {
        {{0, 0, 0}, {0, -0.08f, 0.28f}, {0.05f, -0.17f, 0.58f}, {0.13f, -0.32f, 0.82f}}, // a drooping tail
        {{0.22f, 0.18f, 0.05f}, {0.43f, 0.24f, 0.03f}, {0.53f, 0.45f, 0.05f}},           // a horn, sideways and up
        {{0, 0, 0}, {0, -0.25f, 0.03f}, {0, -0.44f, -0.04f}},                            // a shin, downward
        {{0, 0, 0}, {0, 0, -1}},                                                         // pointing forward
    };
    // The lines run in different directions on purpose, since the winding must come out right
    // whichever way a tube points. Each point has its own radius, hence a radius list as long as
    // the line.
    for (const auto& line : lines) {
        auto* tube =
            QNV16Wildlife::tube(zone, line, std::vector<float>(line.size(), 0.05f), QNV16Wildlife::coat("dog"));
        ASSERT_TRUE(tube->mesh);
        expect_outward(*tube->mesh, line);
    }
}

TEST_F(Wildlife, AVerticalTubeStillGetsARing) {
    // A line parallel to the up axis is the awkward case: a cross product with that axis is zero,
    // and normalising it gives NaN. Both directions are tried, and the ring must keep its radius
    // of 0.1 around y.
    for (const float dir : {1.0f, -1.0f}) {
        auto* tube = QNV16Wildlife::tube(zone, {{0, 0, 0}, {0, dir, 0}}, {0.1f, 0.1f}, QNV16Wildlife::coat("dog"));
        ASSERT_TRUE(tube->mesh);
        for (const glm::vec3& p : tube->mesh->surface(0).arrays.positions) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            EXPECT_NEAR(std::hypot(p.x, p.z), 0.1f, 1e-5f);
        }
        expect_outward(*tube->mesh, {{0, 0, 0}, {0, dir, 0}});
    }
}

TEST_F(Wildlife, ATwoPointTubeIsOneTaperedSegment) {
    auto* tube =
        QNV16Wildlife::tube(zone, {{0, 0, 0}, {0.3f, 0.1f, -0.5f}}, {0.035f, 0.002f}, QNV16Wildlife::coat("ivory"));
    ASSERT_TRUE(tube->mesh);
    EXPECT_EQ(tube->mesh->triangle_count(), 9u * 2u);
    const glm::vec3 tip(0.3f, 0.1f, -0.5f);
    for (const glm::vec3& p : tube->mesh->surface(0).arrays.positions) {
        // A vertex lies one ring radius away from the centre of its own ring. The ends are about
        // 0.59 apart, far more than either radius, so the smaller distance is the one to its own
        // end.
        const float r = std::min(glm::length(p), glm::length(p - tip));
        EXPECT_TRUE(std::abs(r - 0.035f) < 1e-5f || std::abs(r - 0.002f) < 1e-5f) << r;
    }
}

TEST_F(Wildlife, RingSeamsShareTheirNormal) {
    auto* loft = QNV16Wildlife::loft(zone, {{0, 0, 0.2f, 0.3f}, {0.5f, 0.1f, 0.3f, 0.2f}, {1, 0, 0.1f, 0.1f}},
                                     QNV16Wildlife::coat("dog"));
    const engine::MeshArrays& a = loft->mesh->surface(0).arrays;
    size_t seams = 0;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        for (size_t j = i + 1; j < a.positions.size(); ++j) {
            // Exact equality is intended: the first and last vertex of a ring must coincide to the
            // bit, or a gap could open. Their normals have to agree as well, or the lighting would
            // show a crease along the body.
            if (a.positions[i] == a.positions[j]) {
                EXPECT_NEAR(glm::length(a.normals[i] - a.normals[j]), 0.0f, 1e-5f);
                ++seams;
            }
        }
    }
    EXPECT_EQ(seams, 3u); // one seam vertex per ring, its two texture coordinates apart
}

TEST_F(Wildlife, SurfaceTexturesByPositionAndDropsTrianglesOutsideItsVertices) {
    const std::vector<glm::vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f}, {1, 1, 0.5f}};
    // Four triangles go in and two come out: 0, 9, 1 points past the last vertex, which is 3, and
    // -1, 0, 1 starts below zero.
    auto* s = QNV16Wildlife::surface(zone, v, {0, 1, 2, 1, 3, 2, 0, 9, 1, -1, 0, 1}, QNV16Wildlife::coat("dog"));
    ASSERT_TRUE(s->mesh);
    EXPECT_EQ(s->mesh->triangle_count(), 2u);
    const engine::MeshArrays& a = s->mesh->surface(0).arrays;
    EXPECT_EQ(a.vertex_count(), 4u); // merged
    for (size_t i = 0; i < a.vertex_count(); ++i) {
        // Texture coordinates come from the position, u being x + z and v being y. The vertex at
        // (1, 1, 0.5) gets (1.5, 1).
        EXPECT_NEAR(a.uvs[i].x, a.positions[i].x + a.positions[i].z, 1e-6f);
        EXPECT_NEAR(a.uvs[i].y, a.positions[i].y, 1e-6f);
        // The vector is the cross product of the first triangle's edges, (1, 0, 0) and (0, 1,
        // 0.5). The second triangle yields the same one.
        EXPECT_GT(glm::dot(a.normals[i], glm::vec3(0, -0.5f, 1)), 0.0f); // both triangles face the same way
    }
}

} // namespace
