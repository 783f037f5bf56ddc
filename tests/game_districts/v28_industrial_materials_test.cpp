// The Industrial era's materials: one shared industrial material per kind and tint, the ordinary world-space
// material for the other kinds, and a cache the era load does not clear.
#include <set>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "game/districts/v25_industrial_town.h"
#include "game/districts/v28_industrial_materials.h"
#include "game/geometry/v14_materials.h"

using engine::Color;

// For every kind the test checks the shader, the two parameters that set it apart, and that a
// second request gives back the same object.
TEST(V28IndustrialMaterial, EachIndustrialKindHasItsOwnStyleSharedPerTint) {
    const struct {
        const char* kind;
        int style;
    } cases[] = {{"brick", 0}, {"paving", 1},    {"wood", 2},       {"paint", 3},
                 {"metal", 4}, {"limestone", 5}, {"white_stone", 6}};
    const Color tint = Color::hex("9c4f3a");
    for (const auto& c : cases) {
        auto m = QNV28Industrial::material(c.kind, tint);
        ASSERT_NE(m, nullptr) << c.kind;
        EXPECT_EQ(m->shader, QNV28Industrial::shader()) << c.kind;
        EXPECT_EQ(std::get<int>(m->get_shader_parameter("style")), c.style) << c.kind;
        EXPECT_EQ(std::get<Color>(m->get_shader_parameter("tint")), tint) << c.kind;
        // The comparison is between pointers, so an equal copy would fail: boxes of one kind and
        // tint must hold the very same material.
        EXPECT_EQ(QNV28Industrial::material(c.kind, tint), m) << c.kind << ": the same pair is one material";
        EXPECT_NE(QNV28Industrial::material(c.kind, Color::hex("2b2a2a")), m) << c.kind << ": another tint";
        // The ordinary materials' own test must not claim an industrial material as one of theirs.
        EXPECT_FALSE(QNV14Materials::uses_shader(m.get())) << c.kind;
    }
}

// For these kinds the industrial lookup must hand on the object of the ordinary cache, not build a
// second one like it.
TEST(V28IndustrialMaterial, OtherKindsTakeTheOrdinaryWorldMaterial) {
    for (const char* kind : {"glass", "marble", "gold", "sandstone", "asphalt"}) {
        const Color tint = Color::hex("bcd7e6");
        EXPECT_FALSE(QNV28Industrial::industrial_kind(kind)) << kind;
        EXPECT_EQ(QNV28Industrial::material(kind, tint), QNV14Materials::get_mat(kind, tint)) << kind;
    }
}

TEST(V28IndustrialMaterial, TheCacheOutlivesAnEraLoad) {
    // Holding this pointer keeps the first material alive, so a newly made one could not get the
    // same address and pass the check below by chance.
    auto brick = QNV28Industrial::material("brick", Color::hex("8a5a44"));
    const size_t made = QNV28Industrial::material_count();
    QNV14Materials::clear_cache();
    // The lookup comes after the other cache is cleared. The unchanged count then shows that
    // nothing was made again.
    EXPECT_EQ(QNV28Industrial::material("brick", Color::hex("8a5a44")), brick);
    EXPECT_EQ(QNV28Industrial::material_count(), made);
}

// The two boxes differ only in place and in the last argument, which decides about the collider.
// The collider is a child of the root beside the meshes, so the root's child count shows it.
TEST(V28IndustrialMaterial, TheErasBoxSharesItsMaterialAndIsSolidOnlyWhenAsked) {
    engine::Node3D root;
    auto* solid = QNV25Industrial::b(&root, {0, 1, 0}, {2, 2, 2}, "wood", Color::hex("7a5a3c"));
    auto* visual = QNV25Industrial::b(&root, {4, 1, 0}, {2, 2, 2}, "wood", Color::hex("7a5a3c"), false);
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(solid->material_override, visual->material_override);
    EXPECT_EQ(solid->material_override, QNV28Industrial::material("wood", Color::hex("7a5a3c")));
    // Two meshes and one collider.
    EXPECT_EQ(root.get_child_count(), 3);
}
