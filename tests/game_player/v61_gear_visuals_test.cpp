// Astral gear: the kit's primitives (triangles, finishes by alpha, the plate's darker sides, ribbons along z
// or of no length, filigree rows), the palettes and levels outside the five, the design cache and its keys,
// the sides of limb pairs, the blades' heights, the dressing of figures and sockets from rows and ids, and the
// player of a save that wears an astral set and blade in gear mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v61_gear.h"
#include "game/player/avatar.h"
#include "game/player/v61_gear_visuals.h"
#include "tests/game_player/player_fixture.h"
#include "tests/support/game_tree.h"

namespace {

namespace V = QNV61GearVisuals;
using engine::Color;
using engine::MeshArrays;
using engine::MeshInstance3D;
using engine::Node;
using engine::Node3D;
using engine::Variant;
using glm::vec3;

// These three are the metal, gold and gem of the level-60 palette in PALETTES below, so the
// primitives are tried with real gear colours. All three are opaque, which is why a lowered finish
// has to be asked for with with_alpha.
const Color STEEL = Color::hex("8593c6");
const Color GOLD = Color::hex("d9ac56");
const Color GEM = Color::hex("985aff");

// The arrays of one primitive drawn into a fresh builder.
MeshArrays drawn(const std::function<void(V::Builder&)>& draw) {
    // A new builder per call means the arrays hold just what the callback drew, so triangle counts
    // and vertex indices start from zero in each case.
    V::Builder b;
    draw(b);
    return b.take_arrays();
}

// Compares positions alone, by distance, so rounding in a computed corner does not matter. It says
// nothing of how many triangles share the vertex or of its colour.
bool has_vertex(const MeshArrays& a, const vec3& p, float tolerance = 1e-4f) {
    for (const vec3& q : a.positions) {
        if (glm::length(q - p) < tolerance) {
            return true;
        }
    }
    return false;
}

struct Primitive {
    const char* name;
    std::function<void(V::Builder&)> draw;
    // Counted in whole triangles of an unindexed list: a line has 2, so 6 vertices, and a plate
    // has 32, so 96.
    size_t triangles;
    float alpha; // of every vertex
};

// Alpha carries the finish of a vertex. Plates and lines keep the alpha of the colour they are
// given, so GEM stays at 1.0 unless it is lowered first. Stars, crystals and arcs set GLOW_ALPHA
// themselves, even in STEEL or GOLD. The arc and the full ring both come to 24 triangles, because
// the angle they span does not change the count.
const Primitive PRIMITIVES[] = {
    {"plate",
     [](V::Builder& b) {
         V::plate(b, vec3(0), {.4f, .5f, .1f}, STEEL);
     },
     32, 1.0f},
    {"plate in a gem colour",
     [](V::Builder& b) {
         V::plate(b, vec3(0), {.4f, .5f, .1f}, GEM);
     },
     32, 1.0f},
    {"plate in a lowered gem colour",
     [](V::Builder& b) {
         V::plate(b, vec3(0), {.4f, .5f, .1f}, GEM.with_alpha(V::GLOW_ALPHA));
     },
     32, V::GLOW_ALPHA},
    {"line",
     [](V::Builder& b) {
         V::line(b, vec3(0), {0, 1, 0}, .02f, GEM);
     },
     2, 1.0f},
    {"line in a lowered gem colour",
     [](V::Builder& b) {
         V::line(b, vec3(0), {0, 1, 0}, .02f, GEM.with_alpha(V::GLOW_ALPHA));
     },
     2, V::GLOW_ALPHA},
    {"star in metal", [](V::Builder& b) { V::star(b, vec3(0), .1f, STEEL); }, 8, V::GLOW_ALPHA},
    {"crystal in gold",
     [](V::Builder& b) {
         V::crystal(b, vec3(0), {.1f, .3f, .1f}, GOLD);
     },
     8, V::GLOW_ALPHA},
    {"arc in metal", [](V::Builder& b) { V::arc(b, vec3(0), .2f, -1.0f, 1.0f, .02f, STEEL); }, 24, V::GLOW_ALPHA},
    {"ring in gold", [](V::Builder& b) { V::arc(b, vec3(0), .2f, 0.0f, 6.2831853f, .02f, GOLD); }, 24, V::GLOW_ALPHA},
    {"spike", [](V::Builder& b) { V::spike(b, vec3(0), .2f, GOLD); }, 4, 1.0f},
    {"wing", [](V::Builder& b) { V::wing(b, vec3(0), 1.0f, GOLD); }, 4, 1.0f},
    {"tri",
     [](V::Builder& b) {
         V::tri(b, vec3(0), {1, 0, 0}, {0, 1, 0}, GOLD);
     },
     1, 1.0f},
    {"filigree",
     [](V::Builder& b) {
         // Each row of filigree is a chevron of 4 triangles, so a complexity of 3 gives 12.
         V::filigree(b, vec3(0), {.3f, .4f, .01f}, GOLD, 3);
     },
     12, 1.0f},
};

TEST(AstralKit, PrimitivesByTrianglesAndFinish) {
    for (const Primitive& p : PRIMITIVES) {
        SCOPED_TRACE(p.name);
        const MeshArrays a = drawn(p.draw);
        EXPECT_FALSE(a.indexed()) << "flat triangle lists";
        EXPECT_EQ(a.triangle_count(), p.triangles);
        // The colours and texture coordinates must run parallel to the positions, one entry per
        // vertex; a missing entry would shift the finish of all vertices after it.
        ASSERT_EQ(a.colors.size(), a.positions.size());
        ASSERT_EQ(a.uvs.size(), a.positions.size());
        for (const glm::vec4& c : a.colors) {
            // An assertion that stops at the first wrong vertex, so a wrong finish is reported
            // once and not for up to 96 vertices.
            ASSERT_FLOAT_EQ(c.a, p.alpha);
        }
    }
}

// The coordinates follow the order in which the corners are passed, not their places in space:
// first the lower left of the texture square, then the lower right, then the middle of the top
// edge.
TEST(AstralKit, TrianglesTakeTheThreeTextureCorners) {
    const MeshArrays a = drawn([](V::Builder& b) { V::tri(b, vec3(0), {1, 0, 0}, {0, 1, 0}, GOLD); });
    ASSERT_EQ(a.uvs.size(), 3u);
    EXPECT_EQ(a.uvs[0], glm::vec2(0, 0));
    EXPECT_EQ(a.uvs[1], glm::vec2(1, 0));
    EXPECT_EQ(a.uvs[2], glm::vec2(.5f, 1));
}

// The front of a plate faces -z. For a depth of .1 the raised point lies at z = -.064 and the back
// at z = .05, so the point rises further from the centre than the back does.
TEST(AstralKit, APlatesSidesAreTwelvePercentDarkerAndItsFrontRisesToAPoint) {
    const vec3 size{.4f, .5f, .1f};
    const MeshArrays a = drawn([&](V::Builder& b) { V::plate(b, vec3(0), size, STEEL); });
    // Vertex colours are stored in linear space, so the expected colours are converted before
    // comparing. Darkening comes first and conversion second; the other way round gives different
    // numbers.
    const glm::vec4 face = STEEL.linear();
    const glm::vec4 side = STEEL.darkened(.12f).linear();
    size_t faces = 0;
    size_t sides = 0;
    for (const glm::vec4& c : a.colors) {
        faces += glm::length(c - face) < 1e-6f ? 1 : 0;
        sides += glm::length(c - side) < 1e-6f ? 1 : 0;
    }
    // The two groups of 48 vertices add up to the 96 of a plate's 32 triangles, so no vertex is
    // left with a third colour.
    EXPECT_EQ(faces, 16u * 3u);
    EXPECT_EQ(sides, 16u * 3u);
    EXPECT_TRUE(has_vertex(a, {0, 0, -.64f * size.z})) << "the raised front point";
    EXPECT_TRUE(has_vertex(a, {0, 0, .5f * size.z})) << "the flat back";
    // With this size the corner is (.1224, -.23, .05): the front outline's .36 of the width and
    // half of the height, drawn in by .85 and .92.
    EXPECT_TRUE(has_vertex(a, {.85f * .36f * size.x, .92f * -.5f * size.y, .5f * size.z})) << "the narrower back rim";
}

struct Ribbon {
    const char* name;
    vec3 from;
    vec3 to;
    // Half the width of .02, turned a quarter from the line's direction in the xy plane: up (0, 1)
    // gives (-.01, 0) and right (1, 0) gives (0, .01). A line along z or of no length has no
    // direction in that plane, so +x is expected instead.
    vec3 half_across; // from the line to an edge
};

const Ribbon RIBBONS[] = {
    {"up", {0, 0, 0}, {0, 1, 0}, {-.01f, 0, 0}},
    {"to the right", {0, 0, 0}, {1, 0, 0}, {0, .01f, 0}},
    {"parallel to z", {0, 0, 0}, {0, 0, 1}, {.01f, 0, 0}},
    {"of no length", {.2f, .3f, .4f}, {.2f, .3f, .4f}, {.01f, 0, 0}},
};

// The case of no length matters because normalising a zero vector would put NaN into the
// positions. The result is a flat pair of triangles with finite corners.
TEST(AstralKit, ALineIsARibbonOfItsWidthEvenAlongZOrOfNoLength) {
    for (const Ribbon& r : RIBBONS) {
        SCOPED_TRACE(r.name);
        const MeshArrays a = drawn([&](V::Builder& b) { V::line(b, r.from, r.to, .02f, GOLD); });
        ASSERT_EQ(a.positions.size(), 6u);
        // Two triangles that share the diagonal from the first edge's start to the second edge's
        // end. The order of corners is checked too, as it decides the winding and which corner
        // gets which texture coordinate.
        const std::vector<vec3> want{r.from - r.half_across, r.from + r.half_across, r.to + r.half_across,
                                     r.from - r.half_across, r.to + r.half_across,   r.to - r.half_across};
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_LT(glm::length(a.positions[i] - want[i]), 1e-5f) << "corner " << i;
        }
    }
}

struct Rows {
    int complexity;
    size_t triangles;
    float lowest_row;  // y of the lowest chevron's ends
    float highest_row; // y of the highest chevron's ends
};

// Rows are spread from .35 of the height below the centre to .35 above it. Here that is y = .86 to
// 1.14, and each peak stands .12 × .4 = .048 above its ends. A single row stays at the bottom, so
// its box ends near .908; with two or three rows the box ends near 1.188.
TEST(AstralKit, FiligreeStacksItsChevronsFromTheBottomOfItsBox) {
    const vec3 centre{0, 1, 0};
    const vec3 size{.3f, .4f, .01f};
    const float bottom = centre.y - .35f * size.y;
    const float top = centre.y + .35f * size.y;
    for (const Rows& r : {Rows{1, 4, bottom, bottom}, Rows{2, 8, bottom, top}, Rows{3, 12, bottom, top}}) {
        SCOPED_TRACE(r.complexity);
        const MeshArrays a = drawn([&](V::Builder& b) { V::filigree(b, centre, size, GOLD, r.complexity); });
        EXPECT_EQ(a.triangle_count(), r.triangles);
        const engine::AABB box = a.aabb();
        // The ribbons' edges stand at most half their width off the row and the peak.
        EXPECT_NEAR(box.position.y, r.lowest_row, .005f);
        EXPECT_NEAR(box.end().y, r.highest_row + .12f * size.y, .005f);
        EXPECT_NEAR(box.position.x, -.4f * size.x, .005f);
        EXPECT_NEAR(box.position.z, -.01f, .001f) << "the peak stands proud";
    }
}

TEST(AstralKit, AGarmentIsAClothPanelWithGoldTrim) {
    const MeshArrays a = drawn([](V::Builder& b) { V::garment(b, {0, 0, 0}, .2f, .6f, GEM, GOLD); });
    // The cloth is 2 triangles and the trim 6 + 32, which makes 40 in all.
    EXPECT_EQ(a.triangle_count(), 2u + 3u * 2u + 4u * 4u * 2u);
    for (size_t i = 0; i < a.colors.size(); ++i) {
        // The cloth panel has to be drawn first: its 2 triangles are vertices 0 to 5 and have the
        // cloth finish, while all vertices after them are opaque trim.
        EXPECT_FLOAT_EQ(a.colors[i].a, i < 6 ? V::CLOTH_ALPHA : 1.0f) << i;
    }
    EXPECT_TRUE(has_vertex(a, {-.45f * .2f, -.6f, .08f})) << "the hem swings back";
    // For a length of .6 this point of the hem hangs at y = -.636, a little lower than the hem's
    // corner at -.6.
    EXPECT_TRUE(has_vertex(a, {.30f * .2f, -1.06f * .6f, .06f}));
}

TEST(AstralKit, AStarPointsUpAndAWingFansTowardItsSide) {
    const MeshArrays s = drawn([](V::Builder& b) { V::star(b, vec3(0), .1f, GEM); });
    EXPECT_TRUE(has_vertex(s, {0, .1f, 0}));
    EXPECT_TRUE(has_vertex(s, {.1f, 0, 0}));
    EXPECT_TRUE(has_vertex(s, {0, 0, -.032f})) << "the raised middle";
    // The side is a factor on x, so -1 mirrors the shape and leaves y and z alone. A spike of
    // height .2 leans by .48 × .2 = .096 and comes forward by .15 × .2 = .03.
    for (const float side : {-1.0f, 1.0f}) {
        const MeshArrays w = drawn([&](V::Builder& b) { V::wing(b, vec3(0), side, GOLD); });
        EXPECT_TRUE(has_vertex(w, {side * .28f, .24f, .025f})) << side;
        const MeshArrays k = drawn([&](V::Builder& b) { V::spike(b, vec3(0), .2f, GOLD, side); });
        EXPECT_TRUE(has_vertex(k, {side * .096f, .2f, -.03f})) << side;
    }
}

// The eight triangles are four above the waist and four below. With the centre at y = 1 and a
// height of .6 the apexes lie at 1.3 and .7, and the waist reaches half the width and half the
// depth from the centre.
TEST(AstralKit, ACrystalIsADoublePyramidDarkerBelow) {
    const MeshArrays a = drawn([](V::Builder& b) { V::crystal(b, {0, 1, 0}, {.2f, .6f, .1f}, GOLD); });
    ASSERT_EQ(a.positions.size(), 24u);
    const glm::vec4 upper = GOLD.with_alpha(V::GLOW_ALPHA).linear();
    // The darkening applies to the colour that already has the glow finish, so the lower half
    // glows as the upper one does and differs only in shade.
    const glm::vec4 lower = GOLD.with_alpha(V::GLOW_ALPHA).darkened(.15f).linear();
    for (size_t i = 0; i < a.positions.size(); i += 3) {
        // The first corner of each triangle is its apex.
        const bool top = a.positions[i].y > 1.0f;
        EXPECT_NEAR(a.positions[i].y, top ? 1.3f : .7f, 1e-6f);
        EXPECT_LT(glm::length(a.colors[i] - (top ? upper : lower)), 1e-6f) << i;
    }
    EXPECT_TRUE(has_vertex(a, {0, 1, -.05f}));
    EXPECT_TRUE(has_vertex(a, {.1f, 1, 0}));
}

struct Colours {
    int64_t level;
    bool siege;
    // The colours are written as hex text without a leading hash, the form that Color::hex is
    // given throughout these tests.
    const char* metal;
    const char* gold;
    const char* cloth;
    const char* gem;
};

// The siege rows share one gold and use two cloth colours between them. Among the plain tiers only
// level 90 has a gold of its own, so gold alone does not tell the tiers apart; metal and gem do.
const Colours PALETTES[] = {
    {50, false, "cad5e6", "d9ac56", "202e68", "438cff"}, {60, false, "8593c6", "d9ac56", "382364", "985aff"},
    {70, false, "30252b", "d9ac56", "68141c", "ff5d12"}, {80, false, "1c314c", "d9ac56", "081025", "cb72ff"},
    {90, false, "e1c57d", "edd6a0", "eee2d1", "ffd36e"}, {50, true, "35686d", "f5bf72", "173c49", "45ffe0"},
    {60, true, "4d4378", "f5bf72", "343056", "b484ff"},  {70, true, "50343d", "f5bf72", "343056", "fc477e"},
    {80, true, "304c63", "f5bf72", "173c49", "b484ff"},  {90, true, "8597a3", "f5bf72", "343056", "45ffe0"},
};

TEST(AstralKit, PalettesOfTheFiveTiersAndTheirSiegeVariants) {
    for (const Colours& c : PALETTES) {
        SCOPED_TRACE(std::to_string(c.level) + (c.siege ? " siege" : ""));
        const V::Palette p = V::palette(c.level, c.siege);
        EXPECT_EQ(p.metal, Color::hex(c.metal));
        EXPECT_EQ(p.gold, Color::hex(c.gold));
        EXPECT_EQ(p.cloth, Color::hex(c.cloth));
        EXPECT_EQ(p.gem, Color::hex(c.gem));
    }
}

// Levels go to the nearest ten with halves rounded up, then stay within 50 to 90: 54 gives 50, 55
// gives 60, 84 gives 80, -7 gives 50 and 1000 gives 90.
TEST(AstralKit, ALevelOutsideTheFiveTakesTheNearestTier) {
    const std::pair<int64_t, int64_t> cases[] = {{-7, 50}, {0, 50},  {1, 50},  {40, 50}, {54, 50},   {55, 60},
                                                 {64, 60}, {66, 70}, {84, 80}, {91, 90}, {1000, 90}, {90, 90}};
    for (const auto& [level, tier] : cases) {
        EXPECT_EQ(V::tier(level), tier) << level;
        EXPECT_EQ(V::palette(level).gem, V::palette(tier).gem) << level;
        // Compares pointers, so the cache has to be keyed by the tier and not by the raw level;
        // otherwise level 54 would build a second copy of the level-50 helmet.
        EXPECT_EQ(V::make("helmet", level), V::make("helmet", tier)) << level;
    }
}

// Equality here means the same mesh object, not equal geometry. Slot, tier, side and siege each
// take part in the key, with the side reduced to its sign so that -5 and -1 share an entry. A slot
// without a design yields null, which callers must expect.
TEST(AstralDesigns, OneKeyOneMeshAndTheSiegeVariantIsAnother) {
    const auto torso = V::make("torso", 60, 1, false);
    ASSERT_NE(torso, nullptr);
    EXPECT_EQ(V::make("torso", 60, 1, false), torso);
    EXPECT_NE(V::make("torso", 60, 1, true), torso);
    EXPECT_NE(V::make("pants", 60, -1), V::make("pants", 60, 1));
    EXPECT_EQ(V::make("pants", 60, -5), V::make("pants", 60, -1)) << "any negative side is the left";
    EXPECT_EQ(V::make("cape", 60), nullptr);
}

TEST(AstralDesigns, EveryDesignIsOneSurfaceWithTheSharedMaterial) {
    for (const std::string_view slot : V::SLOTS) {
        for (const int64_t level : V::LEVELS) {
            for (const int side : {-1, 1}) {
                for (const bool siege : {false, true}) {
                    SCOPED_TRACE(std::string(slot) + " " + std::to_string(level) + " " + std::to_string(side) +
                                 (siege ? " siege" : ""));
                    const auto mesh = V::make(slot, level, side, siege);
                    ASSERT_NE(mesh, nullptr);
                    ASSERT_EQ(mesh->surface_count(), 1u);
                    // One material serves all designs, so the differences between tiers, finishes
                    // and siege variants have to live in the vertex colours.
                    EXPECT_EQ(mesh->surface(0).material, V::mat());
                    EXPECT_GE(mesh->triangle_count(), 16u) << "two crystals at the least";
                    EXPECT_EQ(mesh->surface(0).arrays.normals.size(), mesh->surface(0).arrays.positions.size());
                }
            }
        }
    }
    // Ribbons are single flat strips and would vanish from behind if one face were culled.
    EXPECT_EQ(V::mat()->cull(), engine::CullMode::Disabled) << "both faces drawn";
    // The lowered alphas for glow and cloth are marks of finish, not opacity, so the material must
    // not blend by them.
    EXPECT_FALSE(V::mat()->is_transparent());
}

TEST(AstralDesigns, TheSiegeColoursReplaceTheTiers) {
    // The reference outlives the pointer that make returned, so it relies on the cache to keep the
    // design alive for the rest of the test.
    const MeshArrays& astral = V::make("helmet", 70)->surface(0).arrays;
    const MeshArrays& siege = V::make("helmet", 70, 1, true)->surface(0).arrays;
    ASSERT_EQ(astral.positions, siege.positions) << "the same design";
    const glm::vec4 metal = V::palette(70, true).metal.linear();
    // Exact equality is enough, since mesh and palette colours come from the same hex value by the
    // same conversion. Equal counts show that each metal vertex of the tier became a metal vertex
    // of the siege variant.
    EXPECT_EQ(std::count(siege.colors.begin(), siege.colors.end(), metal),
              std::count(astral.colors.begin(), astral.colors.end(), V::palette(70).metal.linear()));
    // Without this the comparison above would also hold if neither mesh had any metal vertex, as 0
    // equals 0.
    EXPECT_GT(std::count(siege.colors.begin(), siege.colors.end(), metal), 0);
}

// The middle of the pants' tabard top edge (cloth vertices at the top's height): x = side × 0.09.
float tabard_x(const MeshArrays& a, float top_y) {
    // The starting values are opposite, so if no vertex matches the result is (99 - 99) / 2 = 0,
    // which fails against the expected ±.09.
    float lowest = 99.0f;
    float highest = -99.0f;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        // The cloth finish picks out the tabard, as the trim along the same edge is opaque.
        if (a.colors[i].a == V::CLOTH_ALPHA && std::abs(a.positions[i].y - top_y) < 1e-5f) {
            lowest = std::min(lowest, a.positions[i].x);
            highest = std::max(highest, a.positions[i].x);
        }
    }
    return (lowest + highest) / 2.0f;
}

// Side -1 is the first bone of a pair and must come out on negative x. The tabard's top lies at y
// = -.04 in the level-50 design and at -.02 in the level-80 one, so each tier is looked up at its
// own height.
TEST(AstralDesigns, TheFirstBoneOfAPairLeansAndHangsToTheLeft) {
    for (const int side : {-1, 1}) {
        SCOPED_TRACE(side);
        const auto s = static_cast<float>(side);
        EXPECT_NEAR(tabard_x(V::make("pants", 50, side)->surface(0).arrays, -.04f), s * .09f, 1e-5f);
        EXPECT_NEAR(tabard_x(V::make("pants", 80, side)->surface(0).arrays, -.02f), s * .09f, 1e-5f);
        // The level-50 boot's spike from (side × .06, -.12, 0), .11 high.
        const MeshArrays& boot = V::make("boots", 50, side)->surface(0).arrays;
        EXPECT_TRUE(has_vertex(boot, {s * (.06f + .48f * .11f), -.12f + .11f, -.15f * .11f}));
        // The mirrored place must be empty. A boot with spikes on both sides would pass the check
        // above for either side and hide a lost sign.
        EXPECT_FALSE(has_vertex(boot, {-s * (.06f + .48f * .11f), -.12f + .11f, -.15f * .11f}));
    }
}

// The limit is 1.85: the level-70 blade is drawn 1.93 high and shrinks by 1.85 / 1.93, about .959,
// while one of 1.825 is left as it is.
struct Blade {
    int64_t level;
    float drawn;  // from the lowest to the highest vertex
    float height; // as held
};

TEST(AstralDesigns, BladesTallerThanTheHandCarriesAreScaledDown) {
    for (const Blade& b : {Blade{50, 1.795f, 1.795f}, Blade{60, 1.79f, 1.79f}, Blade{70, 1.93f, 1.85f},
                           Blade{80, 1.9475f, 1.85f}, Blade{90, 1.825f, 1.825f}}) {
        SCOPED_TRACE(b.level);
        const auto mesh = V::make("weapon", b.level);
        EXPECT_NEAR(mesh->aabb().size.y, b.height, 2e-3f);
        EXPECT_EQ(mesh->surface(0).material, V::mat());
        const MeshArrays& a = mesh->surface(0).arrays;
        ASSERT_EQ(a.normals.size(), a.positions.size()) << "the normals are kept";
        for (const vec3& n : a.normals) {
            // Scaling the positions must not scale the normals; at .959 of their length the
            // lighting would be off.
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
        }
        // The grip's lowest point, scaled about the origin as the rest.
        EXPECT_NEAR(mesh->aabb().position.y, -.09f * b.height / b.drawn, 2e-3f);
    }
    // The double axe's spike tip at 1.84 m drawn.
    const float k = 1.85f / 1.93f;
    // A spike .16 high with its base at (.10, 1.68, 0) has its tip at (.1768, 1.84, -.024).
    // Scaled, that is about (.169, 1.764, -.023).
    EXPECT_TRUE(has_vertex(V::make("weapon", 70)->surface(0).arrays, vec3(.10f + .48f * .16f, 1.84f, -.024f) * k));
}

// A figure with every bone, in a tree with the game.
class AstralFigure : public testing_env::GameTreeTest {
protected:
    AvatarModel m;
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. This wrapper stops
        // here as well, so no figure is built on a tree that is not there.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"));
        // The tests index both legs and use the shield bone directly, so a figure without them has
        // to stop the test here.
        ASSERT_EQ(m.legs.size(), 2u);
        ASSERT_NE(m.shield.get(), nullptr);
    }

public:
    // Static and public so that the player's tests can use it on their own model. It gives null
    // for a null bone, a bone without a holder, a holder without that slot's piece, or a node that
    // is not a mesh instance.
    static const MeshInstance3D* piece(const Node* bone, std::string_view slot) {
        const Node* holder = bone != nullptr ? bone->find_child("V15Gear", false) : nullptr;
        return holder != nullptr
                   ? dynamic_cast<const MeshInstance3D*>(holder->find_child("Astral_" + std::string(slot), false))
                   : nullptr;
    }
};

Variant row(int64_t level, bool siege) {
    Variant r{{"required_level", level}};
    if (siege) {
        // The key is added only for siege rows, so plain rows also show that a missing key counts
        // as not siege.
        r["v83_siege"] = true;
    }
    return r;
}

struct Dressed {
    const char* slot;
    // A function, because the bones exist only once a test has built its figure. The order
    // matters: for pairs, index 0 is compared with the mesh of side -1.
    std::function<std::vector<Node3D*>(const AvatarModel&)> bones; // a pair: the first is side -1
};

const Dressed DRESSED[] = {
    {"helmet", [](const AvatarModel& m) { return std::vector<Node3D*>{m.head.get()}; }},
    {"torso", [](const AvatarModel& m) { return std::vector<Node3D*>{m.torso.get()}; }},
    {"shield", [](const AvatarModel& m) { return std::vector<Node3D*>{m.shield.get()}; }},
    {"pants",
     [](const AvatarModel& m) {
         return std::vector<Node3D*>{m.legs[0].get(), m.legs[1].get()};
     }},
    {"boots",
     [](const AvatarModel& m) {
         return std::vector<Node3D*>{m.knees[0].get(), m.knees[1].get()};
     }},
    {"elbows",
     [](const AvatarModel& m) {
         return std::vector<Node3D*>{m.elbows[0].get(), m.elbows[1].get()};
     }},
    {"gloves",
     [](const AvatarModel& m) {
         return std::vector<Node3D*>{m.hands[0].get(), m.hands[1].get()};
     }},
};

TEST_F(AstralFigure, EachSlotHangsItsMeshUnderItsBonesHolder) {
    for (const Dressed& d : DRESSED) {
        SCOPED_TRACE(d.slot);
        V::apply_slot(m, d.slot, row(80, false));
        const std::vector<Node3D*> bones = d.bones(m);
        for (size_t i = 0; i < bones.size(); ++i) {
            const MeshInstance3D* mesh = piece(bones[i], d.slot);
            ASSERT_NE(mesh, nullptr) << i;
            // Single bones use side 1, and so does the second bone of a pair; only the first of
            // two is the left.
            const int side = bones.size() == 2 && i == 0 ? -1 : 1;
            EXPECT_EQ(mesh->mesh, V::make(d.slot, 80, side)) << i;
            EXPECT_FLOAT_EQ(mesh->visibility_range_end, 55.0f);
            EXPECT_EQ(mesh->cast_shadow, engine::ShadowCasting::Off);
        }
    }
}

// Two rules meet here: level 40 is below the lowest tier and is raised to 50, and the siege mark
// from the row survives that step.
TEST_F(AstralFigure, ALevelFortySiegePieceIsDrawnAsLevelFiftyInSiegeColours) {
    V::apply_slot(m, "helmet", row(40, true));
    ASSERT_NE(piece(m.head.get(), "helmet"), nullptr);
    EXPECT_EQ(piece(m.head.get(), "helmet")->mesh, V::make("helmet", 50, 1, true));
}

// Rows are loose data, so the level may be text, null, a fraction or beyond the range of an
// integer. Text and null end at the lowest tier, 66.9 rounds to 70, and 1e300 must reach 90 and
// not wrap to some other value.
TEST_F(AstralFigure, BadLevelsInRowsDrawTheNearestTier) {
    const std::pair<Variant, int64_t> cases[] = {{Variant(1000), 90}, {Variant(-30), 50},  {Variant("seventy"), 50},
                                                 {Variant(), 50},     {Variant(66.9), 70}, {Variant(1e300), 90}};
    for (const auto& [level, tier] : cases) {
        SCOPED_TRACE(level.dump());
        V::apply_slot(m, "torso", Variant{{"required_level", level}});
        ASSERT_NE(piece(m.torso.get(), "torso"), nullptr);
        EXPECT_EQ(piece(m.torso.get(), "torso")->mesh, V::make("torso", tier));
        // Taking the holder off returns the torso to bare, so the next round cannot find the mesh
        // of the row before and pass by mistake.
        m.torso->remove_child(m.torso->find_child("V15Gear", false));
    }
}

TEST_F(AstralFigure, TheTorsoHidesThePackAndAFigureWithoutOneIsDressedAlike) {
    ASSERT_NE(m.pack.get(), nullptr);
    // Shown explicitly first, so that the hidden pack below is surely the work of apply_slot.
    m.pack->set_visible(true);
    V::apply_slot(m, "torso", row(60, false));
    EXPECT_FALSE(m.pack->is_visible());
    AvatarModel bare = QNAvatar::create(tree.root()->add_new<Node3D>("other"));
    // Clears the model's handle to the pack, so dressing the torso has to cope with a null pack
    // and still hang the same cached mesh.
    bare.pack = nullptr;
    V::apply_slot(bare, "torso", row(60, false));
    ASSERT_NE(piece(bare.torso.get(), "torso"), nullptr);
    EXPECT_EQ(piece(bare.torso.get(), "torso")->mesh, piece(m.torso.get(), "torso")->mesh);
}

// A weapon does have a design, but it belongs in the hand's socket and not on a bone, so
// apply_slot leaves it alone just as it does an unknown or empty slot.
TEST_F(AstralFigure, OtherSlotsDoNothing) {
    for (const char* slot : {"weapon", "cape", ""}) {
        V::apply_slot(m, slot, row(70, false));
    }
    for (const Dressed& d : DRESSED) {
        for (Node3D* bone : d.bones(m)) {
            EXPECT_EQ(bone->find_child("V15Gear", false), nullptr) << d.slot;
        }
    }
    EXPECT_TRUE(m.pack->is_visible());
}

// The id decides the look: gear_v61_70_torso is drawn as level 70, gear_v83_40_boots as level 50
// in siege colours, and gear_2_helmet_epic gets no astral piece. Leaving gear mode must undo it
// all, holders and hidden pack alike, with the same items still worn.
TEST_F(AstralFigure, TheDresserDrawsWornAstralRowsInGearModeOnlyAndStartsFromBareBones) {
    const Variant worn{
        {"torso", "gear_v61_70_torso"}, {"boots", "gear_v83_40_boots"}, {"helmet", "gear_2_helmet_epic"}};
    // Dressing twice with the same items shows that look clears the previous pieces first;
    // otherwise the holder would have two children after the second pass.
    for (int again = 0; again < 2; ++again) {
        QNV15Equipment::look(m, worn, Variant::object(), true);
        EXPECT_EQ(m.torso->find_child("V15Gear", false)->get_child_count(), 1u) << "nothing piles up";
    }
    EXPECT_EQ(piece(m.torso.get(), "torso")->mesh, V::make("torso", 70));
    EXPECT_EQ(piece(m.knees[0].get(), "boots")->mesh, V::make("boots", 50, -1, true));
    EXPECT_EQ(piece(m.head.get(), "helmet"), nullptr) << "not an astral row";
    QNV15Equipment::look(m, worn, Variant::object(), false);
    EXPECT_EQ(m.torso->find_child("V15Gear", false), nullptr);
    EXPECT_EQ(m.knees[0]->find_child("V15Gear", false), nullptr);
    EXPECT_TRUE(m.pack->is_visible());
}

// The level is read from the end of the id and then goes to a tier: 65 gives 70, 84 gives 80 and
// 999 gives 90. An id with no number, or with a letter in its place, still gets a blade, that of
// level 50.
TEST_F(AstralFigure, TheBladeInTheHandFollowsTheLevelOfItsId) {
    const std::pair<const char*, int64_t> cases[] = {{"v61_astral_blade_70", 70},  {"v61_astral_blade_90", 90},
                                                     {"v61_astral_blade_7", 50},   {"v61_astral_blade_", 50},
                                                     {"v61_astral_blade_x", 50},   {"v61_astral_blade_65", 70},
                                                     {"v61_astral_blade_999", 90}, {"v61_astral_blade_84", 80}};
    for (const auto& [id, tier] : cases) {
        SCOPED_TRACE(id);
        QNAvatar::weapon(m, id);
        const auto* blade = dynamic_cast<const MeshInstance3D*>(m.socket->find_child("AstralBlade", false));
        ASSERT_NE(blade, nullptr);
        EXPECT_EQ(blade->mesh, V::make("weapon", tier));
        EXPECT_FLOAT_EQ(blade->visibility_range_end, 55.0f);
        EXPECT_EQ(blade->cast_shadow, engine::ShadowCasting::Off);
        // The same figure goes through all the ids, so a single child shows that each new blade
        // replaces the one before it.
        EXPECT_EQ(m.socket->get_child_count(), 1u);
    }
}

class AstralPlayer : public testing_env::PlayerTest {};

// Runs the whole path from saved state to meshes. Ownership, equipped ids, weapon and gear mode
// are written first, because refresh_cosmetics is the step that turns them into a dressed model;
// changing the state alone is not expected to show.
TEST_F(AstralPlayer, ASaveWearingAnAstralSetAndBladeInGearModeShowsThem) {
    stand();
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        const std::string id = QNV61Gear::gear_id(80, slot);
        // Each piece is entered both as owned gear and as the item worn in its slot, under the
        // same id.
        game->state["v15_gear"][id] = 0;
        game->state["v15_equipped"][std::string(slot)] = id;
    }
    game->state["weapon"] = QNV61Gear::weapon_id(80);
    game->state["v15_gear_mode"] = true;
    player->refresh_cosmetics();
    const AvatarModel& m = player->model;
    EXPECT_EQ(AstralFigure::piece(m.torso.get(), "torso")->mesh, V::make("torso", 80));
    EXPECT_EQ(AstralFigure::piece(m.hands[0].get(), "gloves")->mesh, V::make("gloves", 80, -1));
    EXPECT_EQ(AstralFigure::piece(m.shield.get(), "shield")->mesh, V::make("shield", 80));
    EXPECT_FALSE(m.pack->is_visible());
    const auto* blade = dynamic_cast<const MeshInstance3D*>(m.socket->find_child("AstralBlade", false));
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->mesh, V::make("weapon", 80));
    // Only the mode changes; the set stays equipped in the state, so the missing torso piece below
    // is due to the mode alone.
    game->state["v15_gear_mode"] = false;
    player->refresh_cosmetics();
    EXPECT_EQ(AstralFigure::piece(player->model.torso.get(), "torso"), nullptr) << "the outfit shows outside gear mode";
}

} // namespace
