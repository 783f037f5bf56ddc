// Surface shaders beyond the fragment: a vertex function that moves the surface (and the world position the
// fragment stage reads), the shading normal a surface function sets, and blended surfaces that write depth.
#include <memory>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"
#include "tests/support/render_harness.h"

using namespace engine;
using render_test::color_near;

namespace {

// Red below y = 1, green above it, so the colour tells where the fragment stage thinks it is.
constexpr const char* LIFT_SHADER = R"(
uniform float lift = 0.0;

void vertex(inout VertexData v) {
    v.position.y += lift;
}

#ifndef VERTEX_STAGE
void surface(inout SurfaceData s) {
    s.albedo = v_world_position.y > 1.0 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
}
#endif
)";

constexpr const char* PAINT_SHADER = R"(
uniform vec4 paint = vec4(1.0);
uniform bool turn_away = false;

void surface(inout SurfaceData s) {
    s.albedo = paint.rgb;
    s.alpha = paint.a;
    s.roughness = 1.0;
    if (turn_away) {
        s.normal = -s.normal;
    }
}
)";

class SurfaceVertexRender : public render_test::OffscreenRender {
protected:
    MeshInstance3D* add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, glm::vec3 position) {
        auto* m = tree->root()->add_new<MeshInstance3D>();
        m->mesh = std::move(mesh);
        m->material_override = std::move(material);
        m->set_position(position);
        return m;
    }
    Environment& environment() {
        auto* we = tree->root()->add_new<WorldEnvironment>();
        we->environment = std::make_shared<Environment>();
        we->environment->background_mode = BackgroundMode::Color;
        we->environment->background_color = Color::black();
        return *we->environment;
    }
    static std::shared_ptr<ShaderMaterial> paint(const std::shared_ptr<Shader>& shader, glm::vec4 color) {
        auto m = std::make_shared<ShaderMaterial>(shader);
        m->set_shader_parameter("paint", color);
        return m;
    }
    Color at(const Image& frame, glm::vec3 world) const {
        const glm::ivec2 p = pixel_of(world);
        return frame.pixel(p.x, p.y);
    }
};

} // namespace

TEST_F(SurfaceVertexRender, AVertexFunctionLiftsTheSurfaceAndTheWorldPositionWithIt) {
    environment();
    auto shader = Shader::from_source("lift_test.glsl", LIFT_SHADER);
    shader->unshaded = true;
    ASSERT_TRUE(shader->has_vertex());
    auto flat = std::make_shared<ShaderMaterial>(shader);
    auto lifted = std::make_shared<ShaderMaterial>(shader);
    lifted->set_shader_parameter("lift", 2.0f);
    add(Mesh::quad({1, 1}), flat, {-2, 0, 0});
    add(Mesh::quad({1, 1}), lifted, {2, 0, 0});
    const Image frame = render("vertex_lift");
    EXPECT_TRUE(color_near(at(frame, {-2, 0, 0}), Color(1, 0, 0), 2.0f)) << "left where it is";
    EXPECT_TRUE(color_near(at(frame, {2, 2, 0}), Color(0, 1, 0), 2.0f)) << "drawn 2 m higher, and seen there";
    EXPECT_TRUE(color_near(at(frame, {2, 0, 0}), Color::black(), 2.0f)) << "nothing left at its place";
}

TEST_F(SurfaceVertexRender, TheNormalASurfaceSetsIsTheOneLit) {
    Environment& env = environment();
    env.ambient_light_color = Color(0.1f, 0.1f, 0.1f);
    auto* sun = tree->root()->add_new<DirectionalLight3D>();
    sun->set_rotation({0, 0, 0}); // shining along -z, onto the quads' fronts
    auto shader = Shader::from_source("paint_test.glsl", PAINT_SHADER);
    ASSERT_FALSE(shader->has_vertex());
    auto facing = paint(shader, glm::vec4(1.0f));
    auto turned = paint(shader, glm::vec4(1.0f));
    turned->set_shader_parameter("turn_away", true);
    add(Mesh::quad({2, 2}), facing, {-2, 0, 0});
    add(Mesh::quad({2, 2}), turned, {2, 0, 0});
    const Image frame = render("surface_normal");
    EXPECT_GT(at(frame, {-2, 0, 0}).r, 0.8f);
    EXPECT_LT(at(frame, {2, 0, 0}).r, 0.45f) << "turned away from the sun: ambient light only";
}

// The blue quad's centre lies nearer the camera than the red one's, so the sorted pass draws the red quad last,
// although where the quads overlap at the origin the red one lies 1 m behind the blue one.
TEST_F(SurfaceVertexRender, ABlendedSurfaceThatWritesDepthHidesWhatIsDrawnBehindItLater) {
    struct Case {
        const char* name;
        bool depth_write;
        Color seen;
    };
    const Case cases[] = {
        {.name = "writing depth", .depth_write = true, .seen = Color(0, 0, 1)},
        {.name = "not writing depth", .depth_write = false, .seen = Color(1, 0, 0)},
    };
    environment();
    auto base = Shader::from_source("paint_test.glsl", PAINT_SHADER);
    base->unshaded = true;
    for (const Case& c : cases) {
        auto blended = base->variant(CullMode::Disabled, true);
        blended->depth_write = c.depth_write;
        auto* front = add(Mesh::quad({12, 6}), paint(blended, {0, 0, 1, 1}), {0, 0, 0});
        // Turned 45 degrees about y, centred in front of the blue quad: at x = 0 it lies at z = -1.
        auto* back = add(Mesh::quad({9, 6}), paint(blended, {1, 0, 0, 1}), {2, 0, 1});
        back->set_rotation({0, -glm::quarter_pi<float>(), 0});
        const Image frame = render();
        EXPECT_TRUE(color_near(at(frame, {0, 0, 0}), c.seen, 2.0f)) << c.name;
        EXPECT_TRUE(color_near(at(frame, {-5, 0, 0}), Color(0, 0, 1), 2.0f)) << c.name;
        front->queue_free();
        back->queue_free();
        tree->step(0.0);
    }
}
