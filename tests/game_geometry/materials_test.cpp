// Atlas, face, garment and world-space materials, their caches, and the generated images behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"

using engine::Color;

namespace {

// Fixture with an otherwise empty scene tree whose one node, zone, is the parent for whatever a
// test builds. The materials under test come from static caches that belong to no fixture object,
// so they need a reset of their own.
class Materials : public ::testing::Test {
protected:
    // The caches outlive a test when several run in one process. Emptying all three first lets the
    // cache_size checks count from zero, whatever ran before.
    void SetUp() override {
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
        QNV14Materials::clear_cache();
    }
    engine::SceneTree tree;
    // Members are initialised in the order they are declared, so this line must stay below tree,
    // whose root it uses.
    engine::Node3D* zone = tree.root()->add_new<engine::Node3D>("zone");
};

// Reads one shader parameter as T. On a wrong material or type it records a failure and returns a
// default T, because gtest's fatal ASSERT macros cannot be used in a function that returns a
// value. The test therefore runs on, and a second mismatch may follow from the first.
template <typename T> T param(const engine::Material* material, const std::string& name) {
    const auto* m = dynamic_cast<const engine::ShaderMaterial*>(material);
    if (m == nullptr) {
        ADD_FAILURE() << "not a shader material";
        return T{};
    }
    // get_if matches the stored alternative exactly: a parameter held as an int and read as a
    // float gives null instead of a converted number, so these checks pin the type as well as the
    // value.
    const auto* value = std::get_if<T>(&m->get_shader_parameter(name));
    if (value == nullptr) {
        ADD_FAILURE() << "no " << name << " of that type";
        return T{};
    }
    return *value;
}

// Plain average of the channels as stored, without linear() and without weighting for brightness.
// It serves comparisons between pixels of one image, not measurements of light.
float mean_channel(const Color& c) {
    return (c.r + c.g + c.b) / 3.0f;
}

} // namespace

// Materials are compared by pointer, so equal means the same cached object, not merely equal
// parameters. Each variant below changes one argument of the base call and must come back as a
// different object.
TEST_F(Materials, AtlasMaterialsAreCachedByAllFiveValues) {
    const auto five = QNMaterials::get_mat(5);
    EXPECT_EQ(QNMaterials::get_mat(5), five);
    EXPECT_NE(QNMaterials::get_mat(5, Color::white(), 1.0f, true), five);
    EXPECT_NE(QNMaterials::get_mat(5, Color::hex("#c1a186")), five);
    EXPECT_NE(QNMaterials::get_mat(5, Color::white(), 2.0f), five);
    EXPECT_NE(QNMaterials::get_mat(5, Color::white(), 1.0f, false, 0.5f), five);
    EXPECT_NE(QNMaterials::get_mat(6), five);
    // The base material plus five variants makes 6; the repeated call for tile 5 must not add an
    // entry.
    EXPECT_EQ(QNMaterials::cache_size(), 6u);
    QNMaterials::clear_cache();
    // The old material is still held by five, so a rebuilt one cannot land on its address; a
    // different pointer therefore proves that the cache was emptied.
    EXPECT_NE(QNMaterials::get_mat(5), five);
}

TEST_F(Materials, AtlasMaterialNamesItsTileAndSharesOneShaderAndTexture) {
    for (int tile = 0; tile < 16; ++tile) {
        SCOPED_TRACE(tile);
        const auto m = QNMaterials::get_mat(tile, Color::hex("#b29370"), 0.6f, true, 0.0f);
        EXPECT_EQ(m->shader, QNMaterials::atlas_shader());
        EXPECT_EQ(m->cull(), engine::CullMode::Back);
        const glm::vec2 cell = param<glm::vec2>(m.get(), "tile");
        // Tiles are numbered row by row in a 4 by 4 grid, with the column first in the vector:
        // tile 6 gives 6 % 4 = 2 and 6 / 4 = 1, the cell (2, 1).
        EXPECT_EQ(cell, glm::vec2(static_cast<float>(tile % 4), static_cast<float>(tile / 4)));
        EXPECT_EQ(param<Color>(m.get(), "tint"), Color::hex("#b29370"));
        EXPECT_FLOAT_EQ(param<float>(m.get(), "uv_scale"), 0.6f);
        EXPECT_TRUE(param<bool>(m.get(), "world"));
        const auto atlas = param<engine::TextureParam>(m.get(), "atlas");
        EXPECT_EQ(atlas.texture, QNMaterials::atlas());
        EXPECT_FALSE(atlas.sampler.repeat) << "tiles must not wrap into each other";
        EXPECT_TRUE(atlas.sampler.mipmaps);
    }
}

TEST_F(Materials, ApplyPicksMetalForTheMetalTilesAndProjectsInWorldSpace) {
    struct Case {
        int tile;
        float metallic;
        float roughness;
    };
    // Both pairs of expected values fit roughness = 0.86 - 0.49 * metallic: at 0.65 that is 0.86 -
    // 0.3185 = 0.5415, and at 0 it stays 0.86.
    for (const Case& c : {Case{12, 0.65f, 0.5415f}, Case{7, 0.65f, 0.5415f}, Case{3, 0.0f, 0.86f}}) {
        SCOPED_TRACE(c.tile);
        auto* node = QNVisual::box(zone, {}, glm::vec3(1.0f), Color::white());
        EXPECT_EQ(QNMaterials::apply(node, c.tile), node);
        // Fetching the expected material with the same five values returns the cached object, so
        // this pins the arguments apply uses, world projection included, without adding an entry.
        EXPECT_EQ(node->material_override, QNMaterials::get_mat(c.tile, Color::white(), 1.0f, true, c.metallic));
        EXPECT_FLOAT_EQ(param<float>(node->material_override.get(), "metal"), c.metallic);
        EXPECT_NEAR(param<float>(node->material_override.get(), "roughness"), c.roughness, 1e-5f);
    }
    // A node that draws nothing is left alone.
    auto* group = zone->add_new<engine::Node3D>("group");
    EXPECT_EQ(QNMaterials::apply(group, 4), group);
    // One entry for each of the three tiles in the loop. Tile 4 was asked for on a node without a
    // mesh and must not leave a material behind.
    EXPECT_EQ(QNMaterials::cache_size(), 3u);
}

// Two nested cylinders pin the search: knot hangs below a cylinder and keeps its paint, while
// branch hangs below a ball and is still reached.
TEST_F(Materials, TreeBarksTheCylindersAndStopsBelowThem) {
    auto* tree_root = zone->add_new<engine::Node3D>("tree");
    auto* trunk = QNVisual::mesh(tree_root, "cylinder", {0, 2, 0}, {0.38f, 4, 0.38f}, Color::white());
    auto* knot = QNVisual::mesh(trunk, "cylinder", {}, glm::vec3(0.2f), Color::white());
    auto* crown = QNVisual::ball(tree_root, {0, 4, 0}, glm::vec3(2.0f), Color::hex("#4c8a3a"));
    auto* branch = QNVisual::mesh(crown, "cylinder", {}, glm::vec3(0.1f), Color::white());
    QNMaterials::tree(tree_root);
    // The scale of 0.65 and world projection are part of the cache key, so the comparisons below
    // would fail if tree used other values.
    const auto bark = QNMaterials::get_mat(3, Color::white(), 0.65f, true);
    EXPECT_EQ(trunk->material_override, bark);
    EXPECT_EQ(branch->material_override, bark) << "found below a non-cylinder";
    EXPECT_EQ(knot->material_override, QNVisual::mat(Color::white())) << "not searched below a trunk";
    EXPECT_EQ(crown->material_override, QNVisual::mat(Color::hex("#4c8a3a")));
}

TEST_F(Materials, FaceAndGarmentMaterialsAreCachedPerSexAndPerPartAndEra) {
    const auto male = QNMaterials::face(false);
    EXPECT_EQ(QNMaterials::face(false), male);
    const auto female = QNMaterials::face(true);
    EXPECT_NE(female, male);
    EXPECT_EQ(male->shader, female->shader);
    // Regions are fractions of the character sheet. On its 1222 by 1287 pixels the male face
    // starts near (556, 200) and spans about 111 by 142 pixels.
    EXPECT_EQ(param<glm::vec2>(male.get(), "region_offset"), glm::vec2(0.455f, 0.1554f));
    EXPECT_EQ(param<glm::vec2>(male.get(), "region_size"), glm::vec2(0.091f, 0.110f));
    EXPECT_EQ(param<glm::vec2>(female.get(), "region_offset"), glm::vec2(0.455f, 0.468f));
    EXPECT_EQ(param<glm::vec2>(female.get(), "region_size"), glm::vec2(0.090f, 0.112f));
    EXPECT_EQ(param<engine::TextureParam>(male.get(), "sheet").texture, QNMaterials::sheet());

    const auto tunic = QNMaterials::garment(1, 0);
    EXPECT_EQ(QNMaterials::garment(1, 0), tunic);
    EXPECT_NE(QNMaterials::garment(1, 1), tunic);
    EXPECT_NE(QNMaterials::garment(2, 0), tunic);
    // Part and era are given different numbers here, so swapping the two arguments would be
    // noticed.
    EXPECT_EQ(param<int>(QNMaterials::garment(3, 1).get(), "part"), 3);
    EXPECT_EQ(param<int>(QNMaterials::garment(3, 1).get(), "era"), 1);
    EXPECT_EQ(param<engine::TextureParam>(tunic.get(), "sheet").texture, QNMaterials::sheet());
    // Two faces and four garments, (1, 0), (1, 1), (2, 0) and (3, 1), make 6; the repeated
    // requests add nothing.
    EXPECT_EQ(QNMaterials::cache_size(), 6u);
}

TEST_F(Materials, AtlasImageKeepsEveryTilesMeanAtTheDeepestSampledLevel) {
    const auto atlas = QNMaterials::atlas();
    ASSERT_GE(atlas->width(), 256) << "a tile must still be a whole texel at level 6";
    ASSERT_EQ(atlas->width(), atlas->height());
    // Level 6 is read right below, so its absence has to end the test here.
    ASSERT_GT(atlas->mip_count(), 6u);
    const engine::Image& top = atlas->level(0);
    const engine::Image& deep = atlas->level(6);
    const int tile = top.width / 4;
    const int deep_tile = deep.width / 4;
    // Guards the integer divisions above. An atlas 1000 wide would have tiles of 250 but 15 / 4 =
    // 3 texels at level 6, and 3 * 64 = 192 does not match, so tile borders would fall inside
    // texels there.
    ASSERT_EQ(deep_tile * 64, tile);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const int col = i % 4;
        const int row = i / 4;
        glm::vec3 full(0.0f);
        for (int y = 0; y < tile; ++y) {
            for (int x = 0; x < tile; ++x) {
                // Converted to linear light before summing: averaging stored values would give a
                // different mean wherever a tile has contrast, and the comparison with level 6
                // would be off.
                full += glm::vec3(top.pixel(col * tile + x, row * tile + y).linear());
            }
        }
        full /= static_cast<float>(tile * tile); // in light, as the eye averages a distant tile
        glm::vec3 texels(0.0f);
        for (int y = 0; y < deep_tile; ++y) {
            for (int x = 0; x < deep_tile; ++x) {
                texels += glm::vec3(deep.pixel(col * deep_tile + x, row * deep_tile + y).linear());
            }
        }
        texels /= static_cast<float>(deep_tile * deep_tile);
        // A mean that drifts further than this would let a distant surface change colour, for
        // instance by taking in texels of the neighbouring tile.
        EXPECT_NEAR(texels.r, full.r, 2.0f / 255);
        EXPECT_NEAR(texels.g, full.g, 2.0f / 255);
        EXPECT_NEAR(texels.b, full.b, 2.0f / 255);
    }
}

// Surfaces repeat a tile through fract(), so its last column must run on into its first (and its last row
// into its first) as smoothly as any two neighbouring columns inside it; a jump there shows as a seam
// line at every repeat.
TEST_F(Materials, EveryAtlasTileRepeatsWithoutASeam) {
    const engine::Image& img = QNMaterials::atlas()->level(0);
    const int tile = img.width / 4;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const int x0 = (i % 4) * tile;
        const int y0 = (i / 4) * tile;
        // Coordinates are local to tile i, so the wrap is measured within one tile and not against
        // its neighbour in the atlas.
        const auto at = [&](int x, int y) { return mean_channel(img.pixel(x0 + x, y0 + y)); };
        // Mean step between column a and b (across) or row a and b (down).
        const auto step = [&](int a, int b, bool across) {
            float sum = 0.0f;
            for (int k = 0; k < tile; ++k) {
                sum += std::abs(across ? at(a, k) - at(b, k) : at(k, a) - at(k, b));
            }
            return sum / static_cast<float>(tile);
        };
        for (const bool across : {true, false}) {
            float inner = 0.0f;
            // The largest step between neighbours inside the tile sets the measure, so a coarse
            // pattern is allowed a larger jump at its edge than a smooth one.
            for (int a = 0; a + 1 < tile; ++a) {
                inner = std::max(inner, step(a, a + 1, across));
            }
            // The margin is 5 % plus one 8-bit level. With an inner step of 0.02 the wrap may
            // reach 0.021 + 0.0039, about 0.025; a flat tile still gets the 0.0039 for rounding.
            EXPECT_LE(step(tile - 1, 0, across), inner * 1.05f + 1.0f / 255) << (across ? "across" : "down");
        }
    }
}

TEST_F(Materials, CharacterSheetHoldsFacesAndTheFrontAndBackFigure) {
    const auto sheet = QNMaterials::sheet();
    // The exact size matters because the pixel positions below are worked out from it.
    ASSERT_EQ(sheet->width(), 1222);
    ASSERT_EQ(sheet->height(), 1287);
    const engine::Image& img = sheet->level(0);
    // The middle of each face region is skin: warm enough for the face material to keep it.
    for (const glm::vec4 region :
         {glm::vec4(0.455f, 0.1554f, 0.091f, 0.110f), glm::vec4(0.455f, 0.468f, 0.090f, 0.112f)}) {
        // Samples the middle across and 70 % of the way down. For the first region that is x =
        // 0.5005 * 1222, pixel 611, and y = 0.2324 * 1287, pixel 299.
        const Color c = img.pixel(static_cast<int>((region.x + region.z * 0.5f) * 1222),
                                  static_cast<int>((region.y + region.w * 0.7f) * 1287));
        EXPECT_GT(c.r - c.b, 0.07f);
    }
    // Garments read at 180 px per metre with the feet on row 522: cloth is dark, the paper around it light.
    const auto front = [&](float x, float y) {
        return img.pixel(static_cast<int>(80 + 180 * x), static_cast<int>(522 - 180 * y));
    };
    // The back figure is mirrored: x grows to the left from column 279, where the front one grows
    // to the right from column 80. At x 0.05 and y 1.2 the two read (270, 306) and (89, 306).
    const auto back = [&](float x, float y) {
        return img.pixel(static_cast<int>(279 - 180 * x), static_cast<int>(522 - 180 * y));
    };
    for (const float y : {0.5f, 1.2f, 1.4f}) {
        EXPECT_LT(mean_channel(front(0.05f, y)), 0.47f) << y;
        EXPECT_LT(mean_channel(back(0.05f, y)), 0.47f) << y;
    }
    // At 0.36 m from the axis the sample lies beside the figure, at pixel (144, 450), so it must
    // be paper.
    EXPECT_GT(mean_channel(front(0.36f, 0.4f)), 0.66f);
    EXPECT_GT(mean_channel(back(0.36f, 0.4f)), 0.66f);
}

TEST_F(Materials, WorldSpaceKindsMapToStylesAndUnknownKindsDrawAsWhiteStone) {
    // The last row is a kind without a style of its own; it shares style 1 with white_stone.
    const std::pair<const char*, int> kinds[] = {
        {"marble", 0},  {"white_stone", 1}, {"limestone", 2},       {"sandstone", 3},
        {"asphalt", 4}, {"paving", 5},      {"glass", 6},           {"paint", 7},
        {"wood", 8},    {"mosaic", 9},      {"linen", 10},          {"white_limestone", 11},
        {"gold", 12},   {"brick", 13},      {"medieval_stone", 14}, {"obsidian", 1},
    };
    for (const auto& [kind, style] : kinds) {
        SCOPED_TRACE(kind);
        const auto m = QNV14Materials::get_mat(kind);
        EXPECT_EQ(QNV14Materials::get_mat(kind), m);
        EXPECT_EQ(param<int>(m.get(), "style"), style);
        EXPECT_EQ(param<Color>(m.get(), "tint"), Color::white());
        EXPECT_TRUE(QNV14Materials::uses_shader(m.get()));
        // Converted to std::string because comparing two const char pointers would compare
        // addresses, not text.
        const bool both_sides = std::string(kind) == "white_limestone" || std::string(kind) == "gold";
        EXPECT_EQ(m->shader, both_sides ? QNV14Materials::two_sided_shader() : QNV14Materials::shader());
        EXPECT_EQ(m->cull(), both_sides ? engine::CullMode::Disabled : engine::CullMode::Back);
    }
    EXPECT_NE(QNV14Materials::get_mat("obsidian"), QNV14Materials::get_mat("white_stone")) << "cached under its text";
    EXPECT_NE(QNV14Materials::get_mat("marble", Color::hex("#ede1c0")), QNV14Materials::get_mat("marble"));
    // Leaving out the arguments must reach the same cache entry as naming marble, not a second
    // equal material.
    EXPECT_EQ(QNV14Materials::get_mat(), QNV14Materials::get_mat("marble"));
    EXPECT_FALSE(QNV14Materials::uses_shader(QNMaterials::get_mat(8).get()));
    EXPECT_FALSE(QNV14Materials::uses_shader(QNVisual::mat(Color::white()).get()));
}

TEST_F(Materials, WorldSpaceBoxCarriesItsMaterialAndOptionallyACollider) {
    auto* wall = QNV14Materials::box(zone, {1, 2, 3}, {4, 5, 0.3f}, "brick", Color::hex("#d0c0b0"));
    EXPECT_EQ(wall->mesh, QNVisual::shape("box"));
    EXPECT_EQ(wall->material_override, QNV14Materials::get_mat("brick", Color::hex("#d0c0b0")));
    // The mesh and its body are siblings under zone, added in that order, which is why the body is
    // looked up at index 1.
    ASSERT_EQ(zone->get_child_count(), 2u);
    const auto* body = dynamic_cast<const engine::StaticBody3D*>(zone->get_children()[1].get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->position(), glm::vec3(1, 2, 3));

    QNV14Materials::box(zone, {}, glm::vec3(1.0f), "glass", Color::white(), false);
    // Two children from the wall plus the glass mesh alone makes 3.
    EXPECT_EQ(zone->get_child_count(), 3u) << "no collider without collision";
}

// The root is a mesh itself, so the walk must include the node it starts from. Below it hang one
// mesh of each exception, and a plain box under the water shows that skipping a node does not skip
// its children.
TEST_F(Materials, ApplyTreeSkipsWaterAndWorldSpaceMeshesButDescendsBelowThem) {
    auto* root = zone->add_new<engine::MeshInstance3D>("root");
    root->mesh = QNVisual::shape("box");
    auto* water = QNVisual::box(root, {}, glm::vec3(1.0f), Color::hex("#368fa6"));
    water->set_meta("water_surface", true);
    auto* under_water = QNVisual::box(water, {}, glm::vec3(1.0f), Color::white());
    auto* glazing = QNV14Materials::box(root, {}, glm::vec3(1.0f), "glass", Color::white(), false);
    auto* empty = root->add_new<engine::MeshInstance3D>("empty");
    QNV14Materials::apply_tree(root, "white_stone");
    const auto stone = QNV14Materials::get_mat("white_stone");
    EXPECT_EQ(root->material_override, stone);
    EXPECT_EQ(under_water->material_override, stone);
    EXPECT_EQ(water->material_override, QNVisual::mat(Color::hex("#368fa6")));
    EXPECT_EQ(glazing->material_override, QNV14Materials::get_mat("glass"));
    // A mesh instance with no mesh set must stay without an override.
    EXPECT_EQ(empty->material_override, nullptr);
}
