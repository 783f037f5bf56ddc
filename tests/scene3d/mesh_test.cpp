// Mesh resources: primitives, the surface builder, mesh merging, materials and textures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "engine/image/texture.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/surface_builder.h"

using namespace engine;

namespace {

// Builds meshes, materials, shaders and textures and checks their data without drawing a frame.
// The two corner helpers read a triangle corner's position and normal from indexed and plain
// arrays alike, so the winding checks can walk a surface three corners at a time. Builder and
// merge tests use small shapes whose vertex counts, bounds and normals can be worked out by hand,
// and the texture tests do the same with black and white images.
glm::vec3 corner(const MeshArrays& a, size_t i) {
    return a.positions[a.indexed() ? a.indices[i] : i];
}
// Uses the same index as the position lookup, so there must be one normal for each position;
// arrays without normals would be read past their end.
glm::vec3 corner_normal(const MeshArrays& a, size_t i) {
    return a.normals[a.indexed() ? a.indices[i] : i];
}

// Compares the lower corner and the size separately, each within eps. The checks are not fatal, so
// one call reports every axis that is off.
void expect_box(const AABB& box, const glm::vec3& lo, const glm::vec3& size, float eps = 1e-4f) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.position[i], lo[i], eps) << "axis " << i;
        EXPECT_NEAR(box.size[i], size[i], eps) << "axis " << i;
    }
}

} // namespace

// Every primitive is closed (or flat), its faces wind counter-clockwise seen from outside, and its vertex
// normals agree with the faces they belong to.
TEST(Primitives, BoundsWindingAndNormals) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        PrimitiveKind kind;
        glm::vec3 lo;
        glm::vec3 size;
        bool convex; // faces look away from the centre
        float eps;   // round shapes fall short of their extent between segments
    };
    // The expected bounds follow from the arguments. The torus has an inner radius of 0.86 and an
    // outer one of 1.0, so its tube is 0.14 thick and reaches from y -0.07 to 0.07. The capsule's
    // height of 2 includes its round ends, so it spans y -1 to 1.
    const Case cases[] = {
        {"box", [] { return Mesh::box(); }, PrimitiveKind::Box, glm::vec3(-0.5f), glm::vec3(1.0f), true, 1e-4f},
        {"sphere", [] { return Mesh::sphere(0.5f, 1.0f, 20, 12); }, PrimitiveKind::Sphere, glm::vec3(-0.5f),
         glm::vec3(1.0f), true, 0.02f},
        {"cylinder", [] { return Mesh::cylinder(0.5f, 0.5f, 1.0f, 14); }, PrimitiveKind::Cylinder, glm::vec3(-0.5f),
         glm::vec3(1.0f), true, 0.03f},
        {"cone", [] { return Mesh::cylinder(0.0f, 0.5f, 1.0f, 14); }, PrimitiveKind::Cylinder, glm::vec3(-0.5f),
         glm::vec3(1.0f), true, 0.03f},
        {"capsule",
         [] { return Mesh::capsule(0.5f, 2.0f); },
         PrimitiveKind::Capsule,
         {-0.5f, -1.0f, -0.5f},
         {1.0f, 2.0f, 1.0f},
         true,
         0.03f},
        {"prism", [] { return Mesh::prism(); }, PrimitiveKind::Prism, glm::vec3(-0.5f), glm::vec3(1.0f), true, 1e-4f},
        {"plane",
         [] {
             return Mesh::plane({2, 4}, 3, 1);
         },
         PrimitiveKind::Plane,
         {-1, 0, -2},
         {2, 0, 4},
         false,
         1e-4f},
        {"quad", [] { return Mesh::quad(); }, PrimitiveKind::Quad, {-0.5f, -0.5f, 0}, {1, 1, 0}, false, 1e-4f},
        {"torus",
         [] { return Mesh::torus(0.86f, 1.0f, 28, 6); },
         PrimitiveKind::Torus,
         {-1, -0.07f, -1},
         {2, 0.14f, 2},
         false,
         0.03f},
    };
    // An ASSERT that fails in this loop leaves the whole test, so the shapes after it are not
    // checked in that run; the trace names the shape that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = c.make();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->primitive(), c.kind);
        ASSERT_EQ(mesh->surface_count(), 1u);
        expect_box(mesh->aabb(), c.lo, c.size, c.eps);
        const MeshArrays& a = mesh->surface(0).arrays;
        EXPECT_EQ(a.check(), "");
        ASSERT_GT(a.triangle_count(), 0u);
        const size_t corners = a.indexed() ? a.indices.size() : a.positions.size();
        for (size_t i = 0; i < corners; i += 3) {
            const glm::vec3 p0 = corner(a, i);
            // The cross product of two edges points towards the side from which the corners run
            // counter-clockwise, and its length is twice the triangle's area. Zero length means
            // that corners coincide or lie on one line. That is ruled out first, since the
            // direction checks below would fail on such a triangle with a misleading message.
            const glm::vec3 n = glm::cross(corner(a, i + 1) - p0, corner(a, i + 2) - p0);
            ASSERT_GT(glm::length(n), 0.0f) << "degenerate triangle " << i / 3;
            // On round shapes the three vertex normals differ from the face's own, so only their
            // sum has to lie on the same side as the face.
            const glm::vec3 vn = corner_normal(a, i) + corner_normal(a, i + 1) + corner_normal(a, i + 2);
            ASSERT_GT(glm::dot(n, vn), 0.0f) << "triangle " << i / 3 << " faces against its normals";
            if (c.convex) {
                // The convex shapes are centred on the origin, so the triangle's centre is itself
                // an outward direction. This cannot serve for the torus, whose inner faces look
                // towards the middle, nor for the plane and quad, which pass through the origin
                // and would give 0.
                const glm::vec3 centre = (p0 + corner(a, i + 1) + corner(a, i + 2)) / 3.0f;
                ASSERT_GT(glm::dot(n, centre), 0.0f) << "triangle " << i / 3 << " faces inwards";
            }
        }
    }
}

TEST(Primitives, ConeApexAtTopAndPlaneFacesUp) {
    const auto cone = Mesh::cylinder(0.0f, 0.5f, 1.0f, 14);
    // A top radius of 0 turns the cylinder into a cone. The start value lies below the lowest
    // vertex at -0.5, so the first vertex counts, and each one that raises the top must lie on the
    // axis.
    float top = -1.0f;
    for (const auto& p : cone->surface(0).arrays.positions) {
        if (p.y > top) {
            top = p.y;
            EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 0.0f, 1e-6f);
        }
    }
    EXPECT_FLOAT_EQ(top, 0.5f);
    const auto plane = Mesh::plane();
    for (const auto& n : plane->surface(0).arrays.normals) {
        EXPECT_EQ(n, glm::vec3(0, 1, 0));
    }
}

TEST(Mesh, FromArraysRejectsInconsistentArrays) {
    MeshArrays bad;
    bad.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 5 points past the three positions, so no mesh may be made from these arrays.
    bad.indices = {0, 1, 5};
    EXPECT_NE(bad.check(), "");
    EXPECT_EQ(Mesh::from_arrays(bad), nullptr);
    MeshArrays uneven;
    uneven.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // One normal for three positions: an attribute that is present must cover every vertex.
    uneven.normals = {{0, 0, 1}};
    EXPECT_EQ(Mesh::from_arrays(uneven), nullptr);
    MeshArrays good;
    // Positions alone are enough for a mesh. It is not one of the built-in shapes, so its kind is
    // None, and a flat triangle has bounds of zero depth.
    good.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const auto mesh = Mesh::from_arrays(good);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->primitive(), PrimitiveKind::None);
    expect_box(mesh->aabb(), {0, 0, 0}, {1, 1, 0});
}

TEST(SurfaceBuilder, IndexMergesIdenticalCornersOnly) {
    SurfaceBuilder b;
    // Two triangles of a quad given as six corners: two corners repeat.
    const glm::vec3 q[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& p : q) {
        b.add_vertex(p);
    }
    // The same position with another texture coordinate stays a vertex of its own (a seam).
    b.set_uv({0.5f, 0.5f});
    // The first two corners of this triangle lie where the quad already has vertices, but the
    // texture coordinate set above applies to them and keeps them apart.
    b.add_vertex({0, 0, 0});
    b.add_vertex({1, 0, 0});
    b.add_vertex({0, 0, 1});
    b.index();
    // The quad's six corners shrink to 4 vertices and the third triangle keeps its 3. Indexing
    // leaves the number of corners alone, so there are 9 indices.
    EXPECT_EQ(b.vertex_count(), 4u + 3u);
    EXPECT_EQ(b.index_count(), 9u);
    const MeshArrays& a = b.arrays();
    EXPECT_EQ(a.check(), "");
    // Corner 3 repeats corner 0 and corner 4 repeats corner 2, so each pair must share an index.
    // Corner 6 has corner 0's position but not its texture coordinate.
    EXPECT_EQ(a.indices[3], a.indices[0]);
    EXPECT_EQ(a.indices[4], a.indices[2]);
    EXPECT_NE(a.indices[6], a.indices[0]);
}

TEST(SurfaceBuilder, SmoothNormalsAverageFacesAtASharedPositionAcrossSeams) {
    // A roof: two faces meeting at the ridge, the ridge corners split by texture coordinates.
    SurfaceBuilder b;
    // The coordinate is set before the vertices because it applies to those added after it. A
    // different u for each slope stops the index step from joining the ridge corners, which leaves
    // the seam that the normals must be averaged across.
    auto tri = [&](glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, float u) {
        b.set_uv({u, 0});
        b.add_vertex(p0);
        b.add_vertex(p1);
        b.add_vertex(p2);
    };
    tri({-1, 0, 0}, {0, 1, 0}, {0, 1, -1}, 0.0f); // left slope
    tri({0, 1, 0}, {1, 0, 0}, {0, 1, -1}, 1.0f);  // right slope
    b.index();
    b.generate_normals();
    const MeshArrays& a = b.arrays();
    ASSERT_EQ(a.normals.size(), a.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        // The left face's normal points along (-1, 1, 0) and the right one's along (1, 1, 0).
        // Their sum is (0, 2, 0), which is straight up once normalised. An eave corner belongs to
        // one slope only and keeps an x of about 0.707 in size.
        if (a.positions[i].y == 1.0f) {
            EXPECT_NEAR(a.normals[i].x, 0.0f, 1e-5f); // the ridge: both slopes averaged, straight up
            EXPECT_NEAR(a.normals[i].y, 1.0f, 1e-5f);
        } else {
            EXPECT_NEAR(std::abs(a.normals[i].x), std::sqrt(0.5f), 1e-5f); // an eave: its own slope
        }
    }
    // A flat group keeps each face's own normal.
    SurfaceBuilder flat;
    flat.set_smooth_group(-1);
    for (auto p : {glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, -1), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0),
                   glm::vec3(0, 1, -1)}) {
        flat.add_vertex(p);
    }
    flat.generate_normals();
    // Vertex 1 is the ridge corner of the left slope. Smoothing would give it an x of 0; here it
    // keeps the left face's -0.707.
    EXPECT_NEAR(flat.arrays().normals[1].x, -std::sqrt(0.5f), 1e-5f);
}

TEST(SurfaceBuilder, DeindexThenIndexGivesBackTheSharedVertices) {
    const auto sphere = Mesh::sphere(0.5f, 1.0f, 16, 9);
    SurfaceBuilder b;
    b.create_from(*sphere);
    const size_t vertices = b.vertex_count();
    b.deindex();
    EXPECT_EQ(b.index_count(), 0u);
    // Without indices each triangle corner needs a vertex of its own, so there are now as many
    // vertices as there were indices.
    EXPECT_EQ(b.vertex_count(), sphere->surface(0).arrays.indices.size());
    b.index();
    // At most as many, not exactly as many: vertices that were already identical in the source
    // sphere are joined too.
    EXPECT_LE(b.vertex_count(), vertices);
    EXPECT_EQ(b.index_count(), sphere->surface(0).arrays.indices.size());
}

// The corners a trimesh collider takes: indexed surfaces unrolled in drawing order, plain ones as they are.
TEST(MeshArrays, CornersFollowTheIndicesOrTheVertices) {
    MeshArrays quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(quad.corners(),
              (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}}));
    quad.indices.clear();
    EXPECT_EQ(quad.corners(), quad.positions);
}

TEST(MergeMeshes, PartsKeepTheirPlacesAndFacesInOneIndexedSurface) {
    const auto box = Mesh::box();
    MeshArrays tri;
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const auto loose = Mesh::from_arrays(tri); // not indexed
    // The rows cover three cases: a box that is only moved, a box scaled by 2, and a plain
    // triangle mirrored in x. The mesh without indices has to be given some, since the result is
    // one indexed surface.
    const MeshPart parts[] = {
        {box, Transform3D::translated({10, 0, 0}), 0},
        {box, Transform3D::from({0, 0, 0}, glm::quat(1, 0, 0, 0), {2, 2, 2}), 0},
        {loose, Transform3D::from({0, 0, 5}, glm::quat(1, 0, 0, 0), {-1, 1, 1}), 0}, // mirrored
    };
    const auto merged = merge_meshes(parts);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->surface_count(), 1u);
    const MeshArrays& a = merged->surface(0).arrays;
    EXPECT_TRUE(a.indexed());
    EXPECT_EQ(a.triangle_count(), 12u + 12u + 1u);
    // In x the parts reach from -1 (the scaled box and the mirrored triangle) to 10.5 (the moved
    // box), which is 11.5. In z they reach from -1 to the triangle at 5, which is 6.
    expect_box(merged->aabb(), {-1, -1, -1}, {11.5f, 2, 6});
    // The mirrored triangle still faces its (mirrored) normal.
    const size_t last = a.indices.size() - 3;
    // Mirroring in x turns the triangle's winding round while its normal stays (0, 0, 1). Unless
    // the merge swaps two corners, this cross product points along -z and the face would be culled
    // from the side its normal faces.
    const glm::vec3 n = glm::cross(corner(a, last + 1) - corner(a, last), corner(a, last + 2) - corner(a, last));
    EXPECT_GT(glm::dot(n, corner_normal(a, last)), 0.0f);
    // The scaled box's normals stay unit length.
    for (const auto& v : a.normals) {
        EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
    }
    // With no parts there is nothing to build, so callers get null and not an empty mesh.
    EXPECT_EQ(merge_meshes({}), nullptr);
}

TEST(Materials, DuplicateIsAnEqualButSeparateMaterial) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = Color::hex("#d38b52");
    m->roughness = 0.85f;
    m->emission_enabled = true;
    m->emission_energy_multiplier = 1.3f;
    m->transparency = Transparency::Alpha;
    auto copy = std::dynamic_pointer_cast<StandardMaterial>(m->duplicate());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), m.get());
    // The id belongs to the object and not to its settings, so a copy must have one of its own.
    EXPECT_NE(copy->id(), m->id());
    EXPECT_EQ(copy->albedo_color, m->albedo_color);
    EXPECT_EQ(copy->roughness, 0.85f);
    EXPECT_TRUE(copy->emission_enabled);
    EXPECT_EQ(copy->emission_energy_multiplier, 1.3f);
    EXPECT_TRUE(copy->is_transparent());
    // Changing the copy after the comparison shows that the two share no state: the original keeps
    // its Back culling.
    copy->cull_mode = CullMode::Disabled;
    EXPECT_EQ(m->cull_mode, CullMode::Back);
}

TEST(Materials, ShaderUniformsInDeclarationOrderAndParametersPerMaterial) {
    const auto shader =
        Shader::from_source("test.glsl", "// uniform float commented;\n"
                                         "uniform vec4 tint = vec4(1.0);\n"
                                         "/* uniform int hidden; */ uniform sampler2D atlas;\n"
                                         "uniform highp float uv_scale;\n"
                                         "void surface(inout SurfaceData s) { s.albedo = tint.rgb; }\n");
    // Both commented-out uniforms are skipped, the sampler is found although a comment precedes it
    // on its line, and the precision word is not taken for the type or the name.
    ASSERT_EQ(shader->uniforms().size(), 3u);
    EXPECT_EQ(shader->uniforms()[0].name, "tint");
    EXPECT_EQ(shader->uniforms()[0].type, "vec4");
    EXPECT_EQ(shader->uniforms()[1].name, "atlas");
    EXPECT_EQ(shader->uniforms()[2].name, "uv_scale");
    auto a = std::make_shared<ShaderMaterial>(shader);
    a->set_shader_parameter("tint", Color::hex("#ff0000"));
    auto b = std::dynamic_pointer_cast<ShaderMaterial>(a->duplicate());
    // The duplicate has its own parameter values but points to the same shader, so setting white
    // here must leave the first material red.
    b->set_shader_parameter("tint", Color::white());
    EXPECT_EQ(std::get<Color>(a->get_shader_parameter("tint")), Color::hex("#ff0000"));
    EXPECT_EQ(b->shader, a->shader);
    // A parameter that was never set reads as the empty alternative of the variant; callers have
    // to test for it before they ask for a type.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(a->get_shader_parameter("missing")));
    // A two-sided variant is a shader of its own.
    const auto two_sided = shader->variant(CullMode::Disabled, false);
    EXPECT_NE(two_sided, shader);
    EXPECT_EQ(two_sided->uniforms().size(), 3u);
    // The material takes its culling from its shader, which is why another culling mode needs
    // another shader object.
    EXPECT_EQ(ShaderMaterial(two_sided).cull(), CullMode::Disabled);
}

TEST(Materials, ShaderFilesLoadFromTheShadersFolder) {
    std::string error;
    const auto shader = Shader::load("standard.glsl", &error);
    ASSERT_TRUE(shader) << error;
    EXPECT_EQ(shader->name(), "standard.glsl");
    ASSERT_NE(shader->uniform("u_albedo_texture"), nullptr);
    EXPECT_EQ(shader->uniform("u_albedo_texture")->type, "sampler2D");
    EXPECT_EQ(Shader::load("no_such_shader.glsl", &error), nullptr);
    // A failed load returns null and names the file in the message.
    EXPECT_NE(error.find("no_such_shader.glsl"), std::string::npos);
}

TEST(Texture2D, ColourLevelsAverageTheLightAndDataLevelsTheValues) {
    // A colour texture's far level must look as bright as the near one does on average, or distant tiles
    // darken; a mask's level is the mean of its values.
    Image checker = Image::filled(2, 2, Color::black());
    checker.set_pixel(0, 0, Color::white());
    checker.set_pixel(1, 1, Color::white());
    struct Case {
        const char* name;
        std::shared_ptr<Texture2D> texture;
        bool srgb;
        int mean;
    };
    // Two of the four pixels are white, so the mean is one half. As light, 0.5 is stored in sRGB
    // as about 0.735, and 0.735 times 255 rounds to 188. As plain values, the mean of 0 and 255 is
    // 127.5, which rounds to 128.
    const Case cases[] = {
        {.name = "colour", .texture = Texture2D::from_image(checker), .srgb = true, .mean = 188},
        {.name = "data", .texture = Texture2D::from_data(checker), .srgb = false, .mean = 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.texture);
        EXPECT_EQ(c.texture->srgb(), c.srgb);
        ASSERT_EQ(c.texture->mip_count(), 2u);
        const Image& next = c.texture->level(1);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(next.pixels[channel], c.mean);
        }
        EXPECT_EQ(next.pixels[3], 255) << "alpha is a coverage, averaged as it is";
    }
}

TEST(Texture2D, MipmapsDownToOnePixelAveragingBlocks) {
    Image img = Image::filled(8, 4, Color::black());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            img.set_pixel(x, y, Color::white()); // left half white
        }
    }
    // The white half is 4 pixels wide, so white and black stay in separate blocks down to the 2x1
    // level. They first mix in the last one, which is why level 1 is still pure white at the left.
    const auto tex = Texture2D::from_image(img);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->mip_count(), 4u); // 8x4, 4x2, 2x1, 1x1
    EXPECT_EQ(tex->level(3).width, 1);
    EXPECT_EQ(tex->level(3).height, 1);
    // Half white, half black: half the light, which sRGB stores as 188 of 255.
    EXPECT_NEAR(tex->level(3).pixel(0, 0).r, 188.0f / 255.0f, 0.6f / 255.0f);
    EXPECT_EQ(tex->level(1).pixel(0, 0), Color::white());
    // With the second argument false no smaller levels are built, and only the full image remains.
    EXPECT_EQ(Texture2D::from_image(img, false)->mip_count(), 1u);
    std::string error;
    EXPECT_EQ(Texture2D::load("/nonexistent/x.png", &error), nullptr);
    EXPECT_NE(error, "");
}
