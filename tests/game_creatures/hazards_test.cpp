// The hazards: the carnivore plant's and the snake's bodies and motion, and the atlas re-texturing of animals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "game/creatures/hazards.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "tests/game_creatures/animal_probe.h"

using animal_probe::meshes_under;
using engine::Color;

namespace {

// Builds the plant and the snake with QNHazards::create, then checks the node tree they form, the
// pose that animate writes for chosen times, and the materials that texture_animal swaps in. The
// re-texturing tests compare material pointers, not colours, so they rest on QNMaterials::get_mat
// and QNVisual::mat handing back one shared object for equal arguments.
constexpr float PI = glm::pi<float>();
constexpr float EPS = 1e-4f;

using Hazards = animal_probe::AnimalZone;

TEST_F(Hazards, ThePlantHasAMouthAndJawAndNoBody) {
    AnimalModel m = QNHazards::create(zone, "carnivore");
    // The optional has to hold a value even though the list in it is empty: the plant has a list
    // without entries, not a missing list.
    ASSERT_TRUE(m.segments.has_value());
    EXPECT_TRUE(m.segments->empty());
    ASSERT_TRUE(m.mouth);
    ASSERT_TRUE(m.jaw);
    // The jaw hangs from the mouth, so its angle in the animation test is relative to the mouth's
    // and the two add up.
    EXPECT_EQ(m.jaw->get_parent(), m.mouth.get());
    EXPECT_EQ(m.mouth->get_parent(), m.rig.get());
    EXPECT_TRUE(m.legs.empty());
    EXPECT_FALSE(m.v16);
    EXPECT_FALSE(m.head);
    EXPECT_TRUE(m.knees.empty());
}

TEST_F(Hazards, AnyOtherKindBuildsTheSeventeenSegmentSnake) {
    for (const char* kind : {"snake", "viper", ""}) {
        SCOPED_TRACE(kind);
        AnimalModel m = QNHazards::create(zone, kind);
        ASSERT_TRUE(m.segments.has_value());
        // Fatal, because indexes 0 and 16 are read below without another check.
        ASSERT_EQ(m.segments->size(), 17u);
        EXPECT_FALSE(m.mouth);
        EXPECT_FALSE(m.jaw);
        EXPECT_FALSE(m.v16);
        // Head end first, tapering: the body runs 2.08 m back from the first segment.
        EXPECT_NEAR((*m.segments)[16]->position().z - (*m.segments)[0]->position().z, 2.08f, EPS);
        EXPECT_GT((*m.segments)[0]->scale().y, (*m.segments)[16]->scale().y);
    }
}

TEST_F(Hazards, PlantMawHangsOpenAndGapesAtMidStrike) {
    AnimalModel m = QNHazards::create(zone, "carnivore");
    struct Row {
        const char* name;
        float t, attack, mouth, jaw;
    };
    // An attack of -1 means no strike; 0 to 1 is the progress through one. The mouth keeps its
    // idle sway at the start of a strike (0.12 * sin(PI / 4), about 0.085, in both rows at PI /
    // 2), but the jaw drops its flap: -0.82 idle against -0.7 striking. At t = 0 the half-way
    // point adds 0.42 to the mouth and -0.45 to the jaw, and the end adds nothing.
    for (const Row& r :
         {Row{"rest", 0.0f, -1.0f, 0.0f, -0.7f}, Row{"flap", PI / 2, -1.0f, 0.12f * std::sin(PI / 4), -0.82f},
          Row{"mid strike", 0.0f, 0.5f, 0.42f, -1.15f},
          Row{"strike start", PI / 2, 0.0f, 0.12f * std::sin(PI / 4), -0.7f},
          Row{"strike end", 0.0f, 1.0f, 0.0f, -0.7f}}) {
        // The rows pose one model in turn, so animate has to set the angles outright; adding to
        // those of the row before would fail here.
        QNHazards::animate(m, "carnivore", r.t, r.attack);
        EXPECT_NEAR(m.mouth->rotation().x, r.mouth, EPS) << r.name;
        EXPECT_NEAR(m.jaw->rotation().x, r.jaw, EPS) << r.name;
    }
}

TEST_F(Hazards, SnakeWavesSidewaysGrowingTowardTheTail) {
    AnimalModel m = QNHazards::create(zone, "snake");
    std::vector<glm::vec3> before;
    for (const auto& s : *m.segments) {
        before.push_back(s->position());
    }
    const float t = 0.7f;
    QNHazards::animate(m, "snake", t, -1.0f);
    for (size_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 p = (*m.segments)[i]->position();
        const float f = static_cast<float>(i);
        // Each segment lags the one before it by 0.63 rad, and the swing grows with the index: 0
        // at the first segment, 0.16 * 16 / 17, about 0.15 m, at the last. At t = 0.7 the last one
        // stands at sin(1.26 - 10.08) * 0.15, about -0.086.
        EXPECT_NEAR(p.x, std::sin(t * 1.8f - f * 0.63f) * 0.16f * f / 17.0f, EPS);
        EXPECT_FLOAT_EQ(p.y, before[i].y);
        EXPECT_FLOAT_EQ(p.z, before[i].z);
    }
    EXPECT_NEAR((*m.segments)[0]->position().x, 0.0f, EPS); // the head end stays on the line
}

// ---- re-texturing ----

std::shared_ptr<engine::Material> atlas(int tile, const char* tint) {
    // The result is compared by pointer, so these arguments have to select the very material that
    // texture_animal asks for. The metallic value follows from the tile, which spares the cases a
    // column.
    return QNMaterials::get_mat(tile, Color::hex(tint), 1.5f, false, QNMaterials::metallic_of(tile));
}

struct RetextureCase {
    // Also the suffix of the generated test's name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    const char* kind;
    const char* colour;
    glm::vec3 size;
    int tile; // -1: keeps its colour
    // Read only when tile is not negative.
    const char* tint;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RetextureCase& c, std::ostream* os) {
    *os << c.name;
}

class Retexture : public Hazards, public ::testing::WithParamInterface<RetextureCase> {};

TEST_P(Retexture, PlainMeshesTakeTheKindsAtlasUnlessPaleOrSmall) {
    const RetextureCase& c = GetParam();
    auto* pivot = zone->add_new<engine::Node3D>("pivot"); // reached through a pivot
    auto* mesh = QNVisual::ball(pivot, {0, 0, 0}, c.size, Color::hex(c.colour));
    // A shared pointer, so the old material stays alive and its address cannot be reused by the
    // new one, which would make the comparison meaningless.
    const auto before = mesh->material_override;
    QNHazards::texture_animal(zone, c.kind);
    if (c.tile < 0) {
        EXPECT_EQ(mesh->material_override, before);
    } else {
        EXPECT_EQ(mesh->material_override, atlas(c.tile, c.tint));
    }
    const auto after = mesh->material_override;
    QNHazards::texture_animal(zone, c.kind);
    EXPECT_EQ(mesh->material_override, after); // a second pass changes nothing
}

// The rows close in on two limits. A mesh is pale only if red and green are both high: f0c0a0
// stays, while f0a0a0 and a0f0a0, with one of the two at a0, change. A ball of 0.1 is small and
// stays, one of 0.11 changes. The white ball is 3 across, so its size cannot be what spares it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Retexture,
    ::testing::Values(RetextureCase{"robot", "robot", "556070", {1, 1, 1}, 12, "bbd8df"},
                      RetextureCase{"drone", "drone", "556070", {1, 1, 1}, 12, "bab9a0"},
                      RetextureCase{"wolf", "wolf", "605040", {1, 1, 1}, 10, "bab9a0"},
                      RetextureCase{"deer", "deer", "605040", {1, 1, 1}, 10, "bab9a0"},
                      RetextureCase{"boar", "boar", "605040", {1, 1, 1}, 10, "bab9a0"},
                      RetextureCase{"dragon", "dragon", "b85f44", {1, 1, 1}, 11, "d87c54"},
                      RetextureCase{"raptor", "raptor", "6b9554", {1, 1, 1}, 11, "bab9a0"},
                      RetextureCase{"white_stays", "wolf", "ffffff", {3, 3, 3}, -1, ""},
                      RetextureCase{"pale_stays", "wolf", "f0c0a0", {1, 1, 1}, -1, ""},
                      RetextureCase{"red_but_not_green_changes", "wolf", "f0a0a0", {1, 1, 1}, 10, "bab9a0"},
                      RetextureCase{"green_but_not_red_changes", "wolf", "a0f0a0", {1, 1, 1}, 10, "bab9a0"},
                      RetextureCase{"small_stays", "wolf", "603020", {0.1f, 0.1f, 0.1f}, -1, ""},
                      RetextureCase{
                          "just_large_enough_changes", "wolf", "603020", {0.11f, 0.11f, 0.11f}, 10, "bab9a0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hazards, RetexturingLeavesAtlasMeshesAndWhatLiesBelowAPlainMesh) {
    auto* textured = QNVisual::ball(zone, {0, 0, 0}, {1, 1, 1}, Color::white());
    // Replaces the plain colour that ball() gave it, so the pass meets a mesh it must leave alone
    // but still has to look beneath.
    textured->material_override = QNMaterials::get_mat(0);
    auto* under_textured = QNVisual::ball(textured, {0, 0, 0}, {1, 1, 1}, Color::hex("403020"));
    auto* plain = QNVisual::ball(zone, {0, 0, 0}, {1, 1, 1}, Color::hex("403020"));
    // Same colour and size arguments as under_textured, which does change; only its place below a
    // re-textured mesh keeps this one as it was.
    auto* under_plain = QNVisual::ball(plain, {0, 0, 0}, {1, 1, 1}, Color::hex("403020"));
    const auto kept = under_plain->material_override;
    QNHazards::texture_animal(zone, "wolf");
    EXPECT_EQ(textured->material_override, QNMaterials::get_mat(0));
    EXPECT_EQ(under_textured->material_override, atlas(10, "bab9a0")); // another material is looked into
    EXPECT_EQ(plain->material_override, atlas(10, "bab9a0"));
    EXPECT_EQ(under_plain->material_override, kept); // a re-textured mesh is not
}

TEST_F(Hazards, RetexturingThePlantChangesStemAndThroatButNotLeavesLeafletsOrTeeth) {
    AnimalModel m = QNHazards::create(zone, "carnivore");
    struct Piece {
        const char* colour;
        bool changes;
    };
    const std::vector<Piece> pieces = {
        {"3b7435", true}, {"441622", true}, {"cfdb8f", false}, {"f6e6bd", false}, {"faf0ce", false}};
    std::vector<std::pair<engine::MeshInstance3D*, std::shared_ptr<engine::Material>>> atlas_before;
    std::vector<std::pair<engine::MeshInstance3D*, const Piece*>> plain;
    for (auto* mesh : meshes_under(m.rig.get())) {
        if (const auto* colour = dynamic_cast<const engine::StandardMaterial*>(mesh->material_override.get())) {
            // Taken by reference because the address is kept in plain; a copy would be gone after
            // this turn of the loop. A plain colour missing from pieces lands in neither list, so
            // a new colour on the plant needs a row above.
            for (const Piece& p : pieces) {
                if (colour == QNVisual::mat(Color::hex(p.colour)).get()) {
                    plain.emplace_back(mesh, &p);
                }
            }
        } else {
            atlas_before.emplace_back(mesh, mesh->material_override);
        }
    }
    // The counts, 33 plain and 17 atlas meshes, are settled before the pass so that the loops
    // below cannot succeed on empty or partial lists.
    ASSERT_EQ(plain.size(), 5u + 1u + 10u + 10u + 7u);  // stem, throat, leaflets, tooth rings
    ASSERT_EQ(atlas_before.size(), 5u + 1u + 10u + 1u); // leaves, head, petals, lower lip
    QNHazards::texture_animal(m.rig.get(), "carnivore");
    for (const auto& [mesh, piece] : plain) {
        EXPECT_EQ(mesh->material_override == atlas(11, "bab9a0"), piece->changes) << piece->colour;
    }
    for (const auto& [mesh, material] : atlas_before) {
        EXPECT_EQ(mesh->material_override, material);
    }
}

TEST_F(Hazards, RetexturingTheSnakeChangesItsTongueButNotItsEyes) {
    AnimalModel m = QNHazards::create(zone, "snake");
    QNHazards::texture_animal(m.rig.get(), "snake");
    size_t tongue = 0, eyes = 0;
    for (auto* mesh : meshes_under(m.rig.get())) {
        eyes += mesh->material_override == QNVisual::mat(Color::hex("ffd44b")) ? 1 : 0;
        // Counted over the whole rig, so exactly one also shows that no body part wears this tile
        // and tint.
        tongue += mesh->material_override == atlas(11, "bab9a0") ? 1 : 0;
    }
    EXPECT_EQ(tongue, 1u);
    EXPECT_EQ(eyes, 2u);
}

} // namespace
