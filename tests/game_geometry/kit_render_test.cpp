// The kit on screen (SDL's offscreen driver): every primitive where it was put, the atlas tiles near and far,
// and the world-space styles projected by the surface's facing. Frames are kept as artefacts for review.
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "tests/support/render_harness.h"

using engine::Color;
using render_test::color_near;

namespace {

float to_srgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color srgb_of_linear(const glm::vec3& c) {
    return {to_srgb(c.r), to_srgb(c.g), to_srgb(c.b)};
}

class KitRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
        QNV14Materials::clear_cache();
        // White ambient light and no sun: a lit surface shows its albedo as it is.
        plain_backdrop(BACKGROUND, Color::white());
        zone = tree->root()->add_new<engine::Node3D>("zone");
    }
    Color at(const engine::Image& frame, const glm::vec3& world) const {
        const glm::ivec2 p = pixel_of(world);
        return frame.pixel(std::clamp(p.x, 0, WIDTH - 1), std::clamp(p.y, 0, HEIGHT - 1));
    }
    // The mean of the frame over a square of pixels around a world point.
    Color mean_at(const engine::Image& frame, const glm::vec3& world, int half) const {
        const glm::ivec2 p = pixel_of(world);
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = p.y - half; y <= p.y + half; ++y) {
            for (int x = p.x - half; x <= p.x + half; ++x) {
                sum += frame.pixel(x, y).rgb();
                ++n;
            }
        }
        sum /= static_cast<float>(n);
        return {sum.r, sum.g, sum.b};
    }
    void look_from(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up = {0, 1, 0}) {
        camera->look_at_from_position(eye, target, up);
    }

    static constexpr Color BACKGROUND{0.1f, 0.1f, 0.1f};
    engine::Node3D* zone = nullptr;
};

// The atlas image's mean over a square of a tile (fractions of the tile), as sRGB.
glm::vec3 atlas_mean(int tile, float from, float to) {
    const engine::Image& img = QNMaterials::atlas()->level(0);
    const int size = img.width / 4;
    const int x0 = (tile % 4) * size;
    const int y0 = (tile / 4) * size;
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int y = static_cast<int>(from * size); y < static_cast<int>(to * size); ++y) {
        for (int x = static_cast<int>(from * size); x < static_cast<int>(to * size); ++x) {
            sum += glm::vec3(img.pixel(x0 + x, y0 + y).linear());
            ++n;
        }
    }
    return sum / static_cast<float>(n);
}

// What the atlas shader makes of a tile's linear colour: tiles 6 and 13 are pulled towards fixed colours.
glm::vec3 shaded_tile(int tile, const glm::vec3& linear) {
    if (tile == 6) {
        return glm::mix(glm::vec3(0.38f, 0.36f, 0.27f), linear, 0.17f);
    }
    if (tile == 13) {
        return glm::mix(glm::vec3(0.31f, 0.065f, 0.035f), linear, 0.32f);
    }
    return linear;
}

} // namespace

TEST_F(KitRender, EveryPrimitiveShowsWhereItWasPut) {
    struct Case {
        const char* kind;
        glm::vec3 centre;
        const char* colour;
        std::vector<glm::vec3> inside;  // offsets from the centre that show the shape
        std::vector<glm::vec3> outside; // offsets that show the background
    };
    const std::vector<Case> cases = {
        {"box", {-4.5f, 1.5f, 0}, "#d04040", {{0, 0, 1}, {0.85f, 0.85f, 1}, {-0.85f, -0.85f, 1}}, {{0, 1.2f, 1}}},
        {"sphere", {-1.5f, 1.5f, 0}, "#40d040", {{0, 0, 1}, {0.6f, 0, 0.8f}}, {{0.85f, 0.85f, 0}}},
        {"cylinder", {1.5f, 1.5f, 0}, "#4040d0", {{0, 0, 1}, {0.8f, -0.85f, 0.5f}}, {{1.2f, 0, 0}}},
        {"cone", {4.5f, 1.5f, 0}, "#d0d040", {{0, -0.6f, 0.8f}}, {{0.8f, 0.8f, 0}, {-0.8f, 0.8f, 0}}},
        {"torus", {-4.8f, -1.9f, 0}, "#40d0d0", {{1.86f, 0, 0}, {0, 1.86f, 0}, {-1.86f, 0, 0}}, {{0, 0, 0}}},
        {"roof", {-1.5f, -1.5f, 0}, "#d040d0", {{0, -0.8f, 1}, {0, 0.6f, 1}}, {{0.8f, 0.8f, 1}, {-0.8f, 0.8f, 1}}},
        {"rock", {1.5f, -1.5f, 0}, "#c0a080", {{0, 0, 1}}, {{0.95f, 0.95f, 0}}},
    };
    for (const Case& c : cases) {
        auto* node = QNVisual::mesh(zone, c.kind, c.centre, glm::vec3(2.0f), Color::hex(c.colour));
        if (std::string(c.kind) == "torus") {
            node->set_rotation({glm::half_pi<float>(), 0, 0}); // its ring faces the camera, 2 m in radius
        }
    }
    const engine::Image frame = render("kit_primitives");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const glm::vec3& d : c.inside) {
            EXPECT_TRUE(color_near(at(frame, c.centre + d), Color::hex(c.colour), 3.0f)) << "at " << d.x << "," << d.y;
        }
        for (const glm::vec3& d : c.outside) {
            EXPECT_TRUE(color_near(at(frame, c.centre + d), BACKGROUND, 3.0f)) << "at " << d.x << "," << d.y;
        }
    }
}

TEST_F(KitRender, AtlasTilesShowTheirImageNearAndTheirMeanFar) {
    // Near: one tile per box face by the mesh's own coordinates; far: the same tile repeated so densely
    // that the shader settles to its mean colour.
    for (int tile = 0; tile < 16; ++tile) {
        const glm::vec3 centre(-5.25f + 3.5f * static_cast<float>(tile % 4), 3.9f - 2.6f * static_cast<float>(tile / 4),
                               0);
        auto* near_box = QNVisual::box(zone, centre + glm::vec3(-0.7f, 0, 0), {1.3f, 1.3f, 0.2f}, Color::white());
        near_box->material_override = QNMaterials::get_mat(tile);
        auto* far_box = QNVisual::box(zone, centre + glm::vec3(0.75f, 0, 0), {1.3f, 1.3f, 0.2f}, Color::white());
        far_box->material_override = QNMaterials::get_mat(tile, Color::white(), 80.0f);
    }
    const engine::Image frame = render("kit_atlas");
    for (int tile = 0; tile < 16; ++tile) {
        SCOPED_TRACE(tile);
        const glm::vec3 centre(-5.25f + 3.5f * static_cast<float>(tile % 4), 3.9f - 2.6f * static_cast<float>(tile / 4),
                               0.1f);
        // The middle quarter of the face against the middle quarter of the tile.
        const Color near_mean = mean_at(frame, centre + glm::vec3(-0.7f, 0, 0), 3);
        const Color near_want = srgb_of_linear(shaded_tile(tile, atlas_mean(tile, 0.35f, 0.65f)));
        EXPECT_TRUE(color_near(near_mean, near_want, 14.0f)) << "near";
        const Color far = at(frame, centre + glm::vec3(0.75f, 0, 0));
        const Color far_want = srgb_of_linear(shaded_tile(tile, atlas_mean(tile, 0.0f, 1.0f)));
        EXPECT_TRUE(color_near(far, far_want, 6.0f)) << "far";
        // The far face is flat: no detail left to shimmer.
        EXPECT_TRUE(color_near(at(frame, centre + glm::vec3(0.45f, 0.3f, 0)), far, 3.0f));
    }
}

TEST_F(KitRender, AtlasTintMultipliesTheTileColour) {
    auto* plain = QNVisual::box(zone, {-2, 0, 0}, {2.5f, 2.5f, 0.2f}, Color::white());
    plain->material_override = QNMaterials::get_mat(11, Color::white(), 80.0f);
    auto* tinted = QNVisual::box(zone, {2, 0, 0}, {2.5f, 2.5f, 0.2f}, Color::white());
    tinted->material_override = QNMaterials::get_mat(11, Color::hex("#ff8000"), 80.0f);
    const engine::Image frame = render("kit_atlas_tint");
    const glm::vec4 base = at(frame, {-2, 0, 0.1f}).linear();
    const glm::vec4 tint = Color::hex("#ff8000").linear();
    EXPECT_TRUE(color_near(at(frame, {2, 0, 0.1f}), srgb_of_linear(glm::vec3(base) * glm::vec3(tint)), 3.0f));
}

TEST_F(KitRender, WorldSpaceFloorsProjectOnXZ) {
    QNV14Materials::box(zone, {0, -0.1f, 0}, {6, 0.2f, 6}, "mosaic", Color::white(), false);
    look_from({0, 7, 0.01f}, {0, 0, 0}, {0, 0, -1});
    const engine::Image frame = render("kit_world_floor");
    for (int i = -4; i < 4; ++i) {
        for (int j = -4; j < 4; ++j) {
            const glm::vec3 p((static_cast<float>(i) + 0.5f) / 3.0f, 0, (static_cast<float>(j) + 0.5f) / 3.0f);
            const Color c = at(frame, p);
            const bool teal = ((i + j) % 2 + 2) % 2 == 1;
            EXPECT_EQ(c.b > c.r, teal) << "cell " << i << "," << j;
        }
    }
}

TEST_F(KitRender, WorldSpaceWallsProjectOnTheirDominantAxisPlane) {
    // A wall turned so that its face looks along (0.6, 0, 0.8): z dominates, so the pattern lies in x-y.
    const glm::vec3 n(0.6f, 0, 0.8f);
    const glm::vec3 along(0.8f, 0, -0.6f);
    auto* wall = QNV14Materials::box(zone, {}, {6, 6, 0.2f}, "mosaic", Color::white(), false);
    wall->set_rotation({0, std::atan2(0.6f, 0.8f), 0});
    look_from(n * 7.0f, {0, 0, 0});
    const engine::Image frame = render("kit_world_wall");
    int differs_from_zy = 0;
    for (int i = -3; i < 3; ++i) {
        for (int j = -3; j < 3; ++j) {
            const float x = (static_cast<float>(i) + 0.5f) / 3.0f;
            const float s = (x - 0.1f * n.x) / along.x;
            const glm::vec3 p = n * 0.1f + along * s + glm::vec3(0, (static_cast<float>(j) + 0.5f) / 3.0f, 0);
            const Color c = at(frame, p);
            const bool teal = ((i + j) % 2 + 2) % 2 == 1;
            EXPECT_EQ(c.b > c.r, teal) << "cell " << i << "," << j;
            const int zy = static_cast<int>(std::floor(3.0f * p.z)) + j;
            differs_from_zy += ((zy % 2 + 2) % 2 == 1) != teal;
        }
    }
    EXPECT_GT(differs_from_zy, 0) << "the points tell the two projections apart";
}

TEST_F(KitRender, EveryWorldSpaceStyleDraws) {
    const char* kinds[] = {"marble", "white_stone",     "limestone", "sandstone", "asphalt",
                           "paving", "glass",           "paint",     "wood",      "mosaic",
                           "linen",  "white_limestone", "gold",      "brick",     "medieval_stone"};
    for (int k = 0; k < 15; ++k) {
        const glm::vec3 centre(-5.4f + 2.7f * static_cast<float>(k % 5), 3.0f - 3.0f * static_cast<float>(k / 5), 0);
        QNV14Materials::box(zone, centre, {2.4f, 2.4f, 0.2f}, kinds[k], Color::white(), false);
    }
    const engine::Image frame = render("kit_world_styles");
    auto shade = [&](int k) {
        const glm::vec3 centre(-5.4f + 2.7f * static_cast<float>(k % 5), 3.0f - 3.0f * static_cast<float>(k / 5), 0.1f);
        const Color c = mean_at(frame, centre, 4);
        return (c.r + c.g + c.b) / 3.0f;
    };
    for (int k = 0; k < 15; ++k) {
        EXPECT_GT(shade(k), BACKGROUND.r + 0.02f) << kinds[k] << " drew";
    }
    EXPECT_LT(shade(4), shade(10)) << "asphalt is darker than linen";
    EXPECT_LT(shade(4), shade(0)) << "asphalt is darker than marble";
    const Color gold = mean_at(frame, {-5.4f + 2.7f * 2, -3.0f, 0.1f}, 4);
    EXPECT_GT(gold.r, gold.b + 0.2f) << "gold is yellow";
}

TEST_F(KitRender, CreaturesAndTheRobotForReview) {
    auto* dragon = QNVisual::creature(zone, "dragon").rig.get();
    dragon->set_position({-2.5f, -1.2f, 0});
    dragon->set_rotation({0, -glm::half_pi<float>(), 0});
    auto* robot = QNVisual::creature(zone, "robot").rig.get();
    robot->set_position({2.5f, -1.2f, 0});
    robot->set_rotation({0, glm::pi<float>(), 0}); // facing the camera
    const engine::Image frame = render("kit_creatures");
    // The lathed trunk below the chest plate, and the glowing visor in front of the head.
    EXPECT_TRUE(color_near(at(frame, {2.5f, 0.85f - 1.2f, 0.25f}), Color::hex("#879da3"), 6.0f));
    const Color visor = at(frame, {2.5f, 2.02f - 1.2f, 0.40f});
    EXPECT_GT(visor.b, 0.95f);
}

namespace {

// A quad in x-y facing +z, or -z when flipped. The texture set its material reads (the second one, or the
// first) runs 0..1 from its top-left corner as seen from the side it faces; the other set covers only the
// middle of that range, so that reading the wrong set shows.
std::shared_ptr<engine::Mesh> sheet_quad(glm::vec2 size, bool flipped, bool second_set) {
    engine::MeshArrays a;
    const float side = flipped ? -1.0f : 1.0f;
    for (const glm::vec2 uv : {glm::vec2(0, 1), glm::vec2(1, 1), glm::vec2(1, 0), glm::vec2(0, 0)}) {
        a.positions.emplace_back(side * (uv.x - 0.5f) * size.x, (0.5f - uv.y) * size.y, 0.0f);
        a.normals.emplace_back(0.0f, 0.0f, side);
        const glm::vec2 middle = 0.25f + 0.5f * uv;
        a.uvs.push_back(second_set ? middle : uv);
        a.uv2s.push_back(second_set ? uv : middle);
    }
    a.indices = {0, 1, 2, 0, 2, 3};
    return engine::Mesh::from_arrays(std::move(a));
}

// Where a garment point falls on the character sheet: the drawings are 180 px per metre with the feet at row
// 522; the figure's 0.74 m by 1.82 m spans the second texture set, the front drawing centred on column 80,
// the back one on column 279 and mirrored, as it is seen from behind.
glm::vec2 garment_sheet_pixel(glm::vec2 uv2, bool back) {
    const float x = (uv2.x - 0.5f) * 0.74f;
    const float height = 1.82f - uv2.y * 1.82f;
    return {back ? 279.0f - 180.0f * x : 80.0f + 180.0f * x, 522.0f - 180.0f * height};
}

// The male face's region of the sheet, over the first texture set.
glm::vec2 face_sheet_pixel(glm::vec2 uv, glm::vec2 sheet_size) {
    return (glm::vec2(0.455f, 0.1554f) + uv * glm::vec2(0.091f, 0.110f)) * sheet_size;
}

// Whether the sheet is one colour over a square around a pixel: a sample there does not depend on filtering.
bool flat_patch(const engine::Image& sheet, glm::vec2 at, int half) {
    const Color c = sheet.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            if (!color_near(sheet.pixel(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy), c, 4.0f)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST_F(KitRender, FaceAndGarmentMaterialsDrawTheirPartOfTheCharacterSheet) {
    // Three quads with both texture sets: the garment seen from the front (its surface facing -z, turned to
    // the camera) and from behind, and the face.
    camera->set_position({0, 0, 3.2f});
    const glm::vec2 garment_size(1.2f, 2.95f);
    const glm::vec2 face_size(1.2f, 1.53f);
    struct Quad {
        const char* name;
        glm::vec3 centre;
        glm::vec2 size;
        bool flipped;
        bool second_set;
        std::shared_ptr<engine::Material> material;
    };
    const Quad quads[] = {
        {"garment front", {-1.6f, 0, 0}, garment_size, true, true, QNMaterials::garment(1, 0)},
        {"garment back", {0, 0, 0}, garment_size, false, true, QNMaterials::garment(1, 0)},
        {"face", {1.6f, 0, 0}, face_size, false, false, QNMaterials::face(false)},
    };
    for (const Quad& q : quads) {
        auto* node = zone->add_new<engine::MeshInstance3D>(q.name);
        node->mesh = sheet_quad(q.size, q.flipped, q.second_set);
        node->material_override = q.material;
        node->set_position(q.centre);
        if (q.flipped) {
            node->set_rotation({0, glm::pi<float>(), 0});
        }
    }
    const engine::Image frame = render("kit_face_garment");
    const engine::Image& sheet = QNMaterials::sheet()->level(0);
    const glm::vec2 sheet_size(static_cast<float>(sheet.width), static_cast<float>(sheet.height));
    // The screen point of a texture point of a quad, seen from the side it faces.
    auto seen = [&](const Quad& q, glm::vec2 uv) {
        const glm::vec3 offset((uv.x - 0.5f) * q.size.x, (0.5f - uv.y) * q.size.y, 0.0f);
        return mean_at(frame, q.centre + offset, 1);
    };

    struct Point {
        const char* name;
        int quad;
        glm::vec2 uv;
    };
    // Points on the drawn clothes: there the garment shows the drawing as it is.
    const Point cloth[] = {
        {"tunic, front", 0, {0.35f, 0.26f}},   {"trousers, front", 0, {0.37f, 0.67f}},
        {"boot, front", 0, {0.33f, 0.91f}},    {"back panel of the tunic", 1, {0.5f, 0.26f}},
        {"trousers, back", 1, {0.37f, 0.67f}}, {"boot, back", 1, {0.67f, 0.91f}},
        {"sleeve, front", 0, {0.12f, 0.33f}},  {"sleeve, back", 1, {0.88f, 0.33f}},
    };
    std::vector<Color> drawn;
    for (const Point& p : cloth) {
        SCOPED_TRACE(p.name);
        const glm::vec2 at = garment_sheet_pixel(p.uv, p.quad == 1);
        ASSERT_TRUE(flat_patch(sheet, at, 4)) << "a point inside one drawn patch";
        const Color want = sheet.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_TRUE(color_near(seen(quads[p.quad], p.uv), want, 8.0f));
        drawn.push_back(want);
    }
    // The points tell a flipped, narrowed or swapped drawing apart: the front's tunic is not the back's panel,
    // the trousers or the sleeve beside it.
    EXPECT_FALSE(color_near(drawn[0], drawn[3], 12.0f));
    EXPECT_FALSE(color_near(drawn[0], drawn[1], 12.0f));
    EXPECT_FALSE(color_near(drawn[0], drawn[6], 12.0f));
    // Where the sheet shows paper, the tunic's earthy base shows, not the paper.
    const Color paper_point = seen(quads[0], {0.05f, 0.05f});
    EXPECT_LT(paper_point.r, 0.75f);
    EXPECT_GT(paper_point.r, paper_point.b);

    // The face: the region of the male face, skin and features as drawn.
    const Point face_points[] = {
        {"forehead", 2, {0.5f, 0.33f}},
        {"lips", 2, {0.5f, 0.765f}},
        {"chin", 2, {0.5f, 0.93f}},
    };
    for (const Point& p : face_points) {
        SCOPED_TRACE(p.name);
        const glm::vec2 at = face_sheet_pixel(p.uv, sheet_size);
        ASSERT_TRUE(flat_patch(sheet, at, 2)) << "a point inside one drawn patch";
        const Color want = sheet.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_TRUE(color_near(seen(quads[2], p.uv), want, 8.0f));
    }
}
