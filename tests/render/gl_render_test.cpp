// The GL renderer on the offscreen driver: colours at known pixels, alpha blending in depth order, fog,
// sky, lights and shadows, instancing counts, MSAA with render scale and its fallback, the driver's messages,
// screenshots, game shaders sampling textures at fixed mip levels, and the overlay pass.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"
#include "tests/support/render_harness.h"

using namespace engine;
using render_test::color_near;

namespace {

// Unshaded, so a probe should read back the albedo itself, whatever the lights do. An alpha below
// 1 also moves the material to blending and shows both faces; flat(c, 0.5f) gives such a layer,
// while plain flat(c) keeps the default transparency and culling.
std::shared_ptr<StandardMaterial> flat(const Color& c, float alpha = 1.0f) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = c.with_alpha(alpha);
    m->unshaded = true;
    if (alpha < 1.0f) {
        m->transparency = Transparency::Alpha;
        m->cull_mode = CullMode::Disabled;
    }
    return m;
}

// Stays shaded, so its brightness comes from the lights and the ambient colour. Full roughness
// keeps a highlight from upsetting the brightness comparisons.
std::shared_ptr<StandardMaterial> lit(const Color& c) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = c;
    m->roughness = 1.0f;
    return m;
}

// Everything the helpers build hangs under the fixture's own tree, so a test adds nodes, changes
// settings through what the helpers return, renders, and reads pixels or the renderer's statistics
// of that last frame.
class GLRender : public render_test::OffscreenRender {
protected:
    // Mesh and material are shared pointers: passing the same ones again makes nodes that the
    // renderer can batch, which the instancing test depends on. The raw pointer returned is for
    // further changes, such as turning or hiding the node.
    MeshInstance3D* add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, glm::vec3 position,
                        glm::vec3 scale = glm::vec3(1.0f)) {
        auto* m = tree->root()->add_new<MeshInstance3D>();
        m->mesh = std::move(mesh);
        m->material_override = std::move(material);
        m->set_position(position);
        m->set_scale(scale);
        return m;
    }
    // The reference points into the object the new node holds, so a test can go on changing it
    // between renders, and it must not be used after that node lets go of it. Every call adds
    // another WorldEnvironment, so call it once per test.
    Environment& environment(BackgroundMode mode = BackgroundMode::Color, Color background = Color::black()) {
        auto* we = tree->root()->add_new<WorldEnvironment>();
        we->environment = std::make_shared<Environment>();
        we->environment->background_mode = mode;
        we->environment->background_color = background;
        return *we->environment;
    }
    Color at(const Image& frame, glm::ivec2 p) const { return frame.pixel(p.x, p.y); }
};

// sRGB -> linear -> mixed -> sRGB, as the shaders mix fog.
Color mix_linear(const Color& a, const Color& b, float t) {
    // The standard sRGB curve, with its straight piece near black. Linear 0.5 comes out at about
    // 0.735, which is why a mix made directly on the stored values would miss the expected
    // colours. The clamp keeps pow away from negative input.
    auto to_srgb = [](float c) {
        c = std::clamp(c, 0.0f, 1.0f);
        return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    };
    const glm::vec4 la = a.linear();
    const glm::vec4 lb = b.linear();
    const glm::vec4 m = la + (lb - la) * t;
    // The mixed alpha is dropped, as the probes compare opaque colours.
    return {to_srgb(m.r), to_srgb(m.g), to_srgb(m.b)};
}

} // namespace

// Nine shapes stand on a 3 by 3 grid, 3 units apart, and each is probed at the pixel its own world
// position projects to. A wrong projection, winding or mesh therefore shows up as the wrong colour
// at a known place.
TEST_F(GLRender, PrimitivesShowTheirColoursWhereTheCameraProjectsThem) {
    environment(BackgroundMode::Color, Color::hex("#202020"));
    // One shape with its colour; probe is an offset from position, given in world axes and not
    // turned with the node.
    struct Case {
        std::shared_ptr<Mesh> mesh;
        Color color;
        glm::vec3 position;
        // A little below the centre by default, so that the cone's and the prism's narrow tops are not what
        // is probed; the torus is probed on its ring.
        glm::vec3 probe{0, -0.2f, 0};
        bool face_camera = false; // the plane and the torus lie flat until turned up
    };
    // The last row overrides the default probe. The torus has radii 0.5 and 1.0, so 0.75 along x
    // is the middle of its tube, and since the turn is about x that point stays where it is.
    const Case cases[] = {
        {Mesh::box(), Color::hex("#ff0000"), {-3, 3, 0}},
        {Mesh::sphere(0.5f, 1.0f, 20, 12), Color::hex("#00ff00"), {0, 3, 0}},
        {Mesh::cylinder(0.5f, 0.5f, 1.0f, 14), Color::hex("#0000ff"), {3, 3, 0}},
        {Mesh::cylinder(0.0f, 0.5f, 1.0f, 14), Color::hex("#667e4d"), {-3, 0, 0}},
        {Mesh::capsule(0.5f, 1.2f), Color::hex("#d38b52"), {0, 0, 0}},
        {Mesh::prism(), Color::hex("#ffffff"), {3, 0, 0}},
        {Mesh::plane({1, 1}), Color::hex("#ffff00"), {-3, -3, 0}, {0, 0, 0}, true},
        {Mesh::quad({1, 1}), Color::hex("#00ffff"), {0, -3, 0}, {0, 0, 0}},
        {Mesh::torus(0.5f, 1.0f, 32, 12), Color::hex("#ff00ff"), {3, -3, 0}, {0.75f, 0, 0}, true},
    };
    for (const Case& c : cases) {
        MeshInstance3D* node = add(c.mesh, flat(c.color), c.position);
        if (c.face_camera) {
            // A quarter turn about x takes the upward +y side to +z, towards the camera.
            node->set_rotation({glm::half_pi<float>(), 0, 0});
        }
    }
    const Image frame = render("primitives");
    ASSERT_EQ(frame.width, WIDTH);
    for (const Case& c : cases) {
        const glm::ivec2 p = pixel_of(c.position + c.probe);
        EXPECT_TRUE(color_near(at(frame, p), c.color, 2.0f)) << "at " << p.x << "," << p.y;
    }
    // Between the objects and in the torus's hole: the background.
    EXPECT_TRUE(color_near(at(frame, pixel_of({-1.5f, 1.5f, 0})), Color::hex("#202020"), 2.0f));
    // The torus's inner radius is 0.5, so its centre must let the background through.
    EXPECT_TRUE(color_near(at(frame, pixel_of({3, -3, 0})), Color::hex("#202020"), 2.0f));
    // Each case has a mesh and material of its own, so nothing can be merged: nine shapes, nine
    // calls.
    EXPECT_EQ(gl->stats().draw_calls, 9);
}

// The red box is added before the blue one on purpose: painted in that order without a depth test,
// blue would cover it.
TEST_F(GLRender, NearerOpaqueSurfaceHidesTheFartherOne) {
    environment();
    add(Mesh::box(), flat(Color(1, 0, 0)), {0, 0, 2}, glm::vec3(1.0f)); // near, added last would not matter
    add(Mesh::box(), flat(Color(0, 0, 1)), {0, 0, -2}, glm::vec3(4.0f));
    const Image frame = render();
    // A unit box centred at z = 2 has its front face at 2.5; probes are put on the visible face
    // because perspective would shift a point inside the box.
    EXPECT_TRUE(color_near(at(frame, pixel_of({0, 0, 2.5f})), Color(1, 0, 0), 2.0f));
    // The large box reaches 2 units from its centre, so its front face is at z = 0 and (1.5, 1.5)
    // lies on it, clear of the small box's half unit.
    EXPECT_TRUE(color_near(at(frame, pixel_of({1.5f, 1.5f, 0})), Color(0, 0, 1), 2.0f));
}

// The leak checker stops every thread at exit to scan it; under the sanitizers the software driver draws on
// the calling thread, so no thread of the driver's is there for it to stop.
TEST_F(GLRender, UnderTheSanitizersTheDriverDrawsWithoutThreadsOfItsOwn) {
#if !defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so in other builds the rest is compiled but not run.
    GTEST_SKIP() << "a sanitizer build's arrangement";
#endif
    environment();
    add(Mesh::box(), flat(Color(1, 0, 0)), {0, 0, 0});
    // Drawing comes before the count, so that threads the driver starts on its first draw would be
    // seen.
    const Image frame = render();
    EXPECT_TRUE(color_near(at(frame, pixel_of({0, 0, 0.5f})), Color(1, 0, 0), 2.0f));
    // Linux keeps one entry per thread in this directory, and the iterator leaves out the dot
    // entries, so the distance is the number of threads in the process.
    const auto threads =
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
    EXPECT_EQ(threads, 1);
}

// The order of the layers can be read from the result. Over white, green first gives (0.5, 1, 0.5)
// and blue on top gives (0.25, 0.5, 0.75); the other way round, green and blue would swap their
// values. The halves are taken on the stored values, not on linear ones as for fog.
TEST_F(GLRender, TransparentLayersBlendFarToNearOverTheOpaqueScene) {
    environment(BackgroundMode::Color, Color::white());
    // Six units wide around x = -3, so it ends at x = 0 and leaves the right half of the view
    // white behind the layers.
    add(Mesh::quad({6, 6}), flat(Color(1, 0, 0)), {-3, 0, -4}); // opaque, behind the left half
    // Added near first: the sorted pass must still draw the far layer first.
    add(Mesh::quad({12, 6}), flat(Color(0, 0, 1), 0.5f), {0, 0, 2});
    add(Mesh::quad({12, 6}), flat(Color(0, 1, 0), 0.5f), {0, 0, 0});
    const Image frame = render("transparent");
    // Over white: green then blue, each at half.
    EXPECT_TRUE(color_near(at(frame, pixel_of({2, 0, 2})), Color(63.75f / 255, 127.5f / 255, 191.25f / 255), 3.0f));
    // Over the opaque red quad.
    EXPECT_TRUE(color_near(at(frame, pixel_of({-2, 0, 2})), Color(63.75f / 255, 63.75f / 255, 127.5f / 255), 3.0f));
    // The opaque quad and the two layers, which have different materials and so cannot share a
    // call.
    EXPECT_EQ(gl->stats().draw_calls, 3);
}

// Checks the shader's fog against Environment::fog_amount, so the two formulas must be changed
// together. The last expectation does not go through that function and so also catches an error
// made in both.
TEST_F(GLRender, FogTurnsDistantSurfacesToTheFogColour) {
    Environment& env = environment(BackgroundMode::Color, Color::black());
    env.fog_enabled = true;
    env.fog_light_color = Color::hex("#cc8033");
    env.fog_density = 0.04f;
    // With the camera at the origin, the length of a surface point is its distance from the eye,
    // which the loop below uses.
    camera->set_position({0, 0, 0});
    // The farthest face is about 143 units away; the far plane has to lie beyond it or the box
    // would be clipped.
    camera->far = 500.0f;
    const Color white = Color::white();
    add(Mesh::box(), flat(white), {-2, 0, -5});
    add(Mesh::box(), flat(white), {0, 0, -30}, glm::vec3(6.0f));
    // Moved to x = 30 so that the nearer boxes do not stand in the line of sight to it. Its near
    // face is at -160 + 20 = -140.
    add(Mesh::box(), flat(white), {30, 0, -160}, glm::vec3(40.0f));
    const Image frame = render("fog");
    struct Probe {
        glm::vec3 surface; // the face seen by the camera
    };
    // The points lie on the near faces, for example -30 + 3 = -27 for the middle box. Using the
    // boxes' centres would compute fog for too great a distance.
    for (const Probe& p : {Probe{{-2, 0, -4.5f}}, Probe{{0, 0, -27}}, Probe{{30, 0, -140}}}) {
        const float f = env.fog_amount(glm::length(p.surface), p.surface.y);
        EXPECT_TRUE(color_near(at(frame, pixel_of(p.surface)), mix_linear(white, env.fog_light_color, f), 4.0f))
            << "at " << glm::length(p.surface) << " m";
    }
    EXPECT_TRUE(color_near(at(frame, pixel_of({30, 0, -140})), env.fog_light_color, 3.0f));
}

// Black boxes under white fog make a pixel's brightness a direct measure of the fog. The boxes sit
// at equal heights above and below the camera, so both probes are about 10.1 units away and height
// alone makes the difference.
TEST_F(GLRender, HeightFogIsThickerLowDown) {
    Environment& env = environment(BackgroundMode::Color, Color::black());
    env.fog_enabled = true;
    env.fog_light_color = Color::white();
    // No distance fog, so the height term acts by itself.
    env.fog_density = 0.0f;
    env.fog_height_enabled = true;
    env.fog_height_min = -4.0f;
    env.fog_height_max = 4.0f;
    env.fog_height_density = 0.1f;
    camera->set_position({0, 0, 10});
    add(Mesh::box(), flat(Color::black()), {0, 3.5f, 0});
    add(Mesh::box(), flat(Color::black()), {0, -3.5f, 0});
    const Image frame = render("height_fog");
    const Color high = at(frame, pixel_of({0, 3.5f, 0.5f}));
    const Color low = at(frame, pixel_of({0, -3.5f, 0.5f}));
    EXPECT_GT(low.r, high.r + 0.2f);
    const glm::vec3 surface(0, -3.5f, 0.5f);
    // Here the camera is not at the origin, so the distance is measured from its position.
    const float f = env.fog_amount(glm::distance(surface, camera->global_position()), surface.y);
    EXPECT_TRUE(color_near(low, mix_linear(Color::black(), Color::white(), f), 4.0f));
}

// The camera looks level, so the horizon falls between the two middle rows. Row 0 is the top of
// the image.
TEST_F(GLRender, GradientSkyFromGroundThroughHorizonToTop) {
    Environment& env = environment(BackgroundMode::Sky);
    env.sky_top_color = Color::hex("#1040c0");
    env.sky_horizon_color = Color::hex("#e0e0e0");
    env.ground_horizon_color = Color::hex("#c0a080");
    env.ground_bottom_color = Color::hex("#403020");
    env.sky_curve = 1.0f; // linear in the sine of the elevation, easy to predict
    camera->set_position({0, 0, 0});
    // A wide view, so the first and last rows look far enough up and down for the gradient to
    // show.
    camera->fov = 120.0f;
    const Image frame = render("sky");
    // The rows just above and just below the horizon.
    const Color horizon = frame.pixel(WIDTH / 2, HEIGHT / 2 - 1);
    // This is the first row below the middle. Sky and ground have different horizon colours, so
    // the step between neighbouring rows also shows that the two halves are not blended into each
    // other.
    const Color ground_horizon = frame.pixel(WIDTH / 2, HEIGHT / 2);
    const Color top = frame.pixel(WIDTH / 2, 0);
    const Color bottom = frame.pixel(WIDTH / 2, HEIGHT - 1);
    EXPECT_TRUE(color_near(horizon, env.sky_horizon_color, 3.0f));
    EXPECT_TRUE(color_near(ground_horizon, env.ground_horizon_color, 3.0f));
    // The horizon is a neutral grey with equal red and blue, so a surplus of blue can only come
    // from the top colour.
    EXPECT_GT(top.b, top.r + 0.2f); // towards the blue top
    EXPECT_GT(bottom.r, bottom.b);  // towards the brown ground
    EXPECT_LT(bottom.r, horizon.r);
}

TEST_F(GLRender, TheGroundHalfStartsFromItsOwnHorizonAndFogCoversTheSkyByItsShare) {
    Environment& env = environment(BackgroundMode::Sky);
    env.sky_top_color = Color::hex("#1040c0");
    env.sky_horizon_color = Color::hex("#e0e0e0");
    env.ground_horizon_color = Color::hex("#806040");
    env.ground_bottom_color = Color::hex("#403020");
    env.fog_light_color = Color::hex("#20c020");
    // Distance fog is off, yet the last case still expects a sky entirely in the fog colour: for
    // the sky it is fog_sky_affect that decides, not the density.
    env.fog_density = 0.0f;
    env.sky_curve = 1.0f;
    camera->set_position({0, 0, 0});
    camera->fov = 120.0f;
    // The top colour is a placeholder in the cases that do not read it.
    struct Case {
        const char* name;
        bool fog;
        float share;
        // The sky straight ahead just below and just above the horizon, and at the top of the view.
        Color below, above, top;
    };
    const Color fog = env.fog_light_color;
    for (const Case& c : {
             Case{"no fog", false, 1.0f, Color::hex("#806040"), Color::hex("#e0e0e0"), Color()},
             Case{"fog without a share", true, 0.0f, Color::hex("#806040"), Color::hex("#e0e0e0"), Color()},
             Case{"all fog", true, 1.0f, fog, fog, fog},
         }) {
        // The same environment is changed between renders, so the renderer has to take these
        // values afresh for each frame.
        env.fog_enabled = c.fog;
        env.fog_sky_affect = c.share;
        const Image frame = render(std::string("sky_fog_") + (c.fog ? "on" : "off"));
        // Both probes are the third row from the horizon on their side. The gradient has already
        // moved a little there, hence the wider tolerance.
        EXPECT_TRUE(color_near(frame.pixel(WIDTH / 2, HEIGHT / 2 + 2), c.below, 6.0f)) << c.name;
        EXPECT_TRUE(color_near(frame.pixel(WIDTH / 2, HEIGHT / 2 - 3), c.above, 6.0f)) << c.name;
        // Both conditions are needed, because the case without fog also has a share of 1.
        if (c.share == 1.0f && c.fog) {
            EXPECT_TRUE(color_near(frame.pixel(WIDTH / 2, 0), c.top, 3.0f)) << c.name;
        }
    }
}

// The same scene is drawn twice with only the bias changed. At 1.5 texels the lookup moves about 3
// cm and still finds the box overhead; the huge bias carries it past the box, so the ground there
// counts as lit.
TEST_F(GLRender, TheSunsNormalBiasPushesTheShadowLookupOffTheSurface) {
    Environment& env = environment(BackgroundMode::Color, Color::black());
    env.ambient_light_color = Color(0.2f, 0.2f, 0.2f);
    auto* sun = tree->root()->add_new<DirectionalLight3D>();
    sun->set_rotation({-glm::half_pi<float>(), 0, 0}); // straight down
    sun->shadow_enabled = true;
    sun->directional_shadow_max_distance = 40.0f;
    // From this angle the line of sight to the probe passes in front of the box, so the ground
    // beneath it can be seen.
    camera->look_at_from_position({0, 8, 8}, {0, 0, 0});
    add(Mesh::plane({20, 20}), lit(Color::white()), {0, 0, 0});
    // The unit box spans heights 1 to 2, leaving a gap above the ground, and shades half a unit
    // each way from the origin.
    add(Mesh::box(), lit(Color::white()), {0, 1.5f, 0});
    // A texel is about 2 cm here: a bias of 1000 texels looks 20 m above the ground, over the box.
    for (const auto& [bias, shadowed] : {std::pair{1.5f, true}, std::pair{1000.0f, false}}) {
        sun->shadow_normal_bias = bias;
        const Color under = at(render("normal_bias"), pixel_of({0, 0, 0.2f}));
        // The 0.6 separates ground with ambient light alone from ground in the sun; comparing the
        // two booleans checks both directions with one line.
        EXPECT_EQ(under.r < 0.6f, shadowed) << "bias " << bias << ": " << under.r;
    }
}

// Compares open ground, ground under the box and the box's side within one frame, then draws again
// without shadows to show that the darkness under the box came from the shadow and not from the
// shading.
TEST_F(GLRender, SunLightsFacesTurnedTowardsItAndShadowsTheGround) {
    Environment& env = environment(BackgroundMode::Color, Color::black());
    env.ambient_light_color = Color(0.2f, 0.2f, 0.2f);
    auto* sun = tree->root()->add_new<DirectionalLight3D>();
    // A light shines along its own -z; this turn points that straight down.
    sun->set_rotation({-glm::half_pi<float>(), 0, 0}); // straight down
    sun->shadow_enabled = true;
    sun->directional_shadow_max_distance = 40.0f;
    camera->look_at_from_position({0, 8, 8}, {0, 0, 0});
    add(Mesh::plane({20, 20}), lit(Color::white()), {0, 0, 0});
    add(Mesh::box(), lit(Color::white()), {0, 1.5f, 0});
    const Image frame = render("sun_shadow");
    // Well outside the box's shadow, which ends half a unit from the origin.
    const Color sunny = at(frame, pixel_of({4, 0, 2}));
    const Color shaded = at(frame, pixel_of({0, 0, 0.2f}));  // under the box
    // This face's normal is +z, at right angles to the light, so the sun adds nothing and the
    // ambient light is all it gets.
    const Color side = at(frame, pixel_of({0, 1.5f, 0.5f})); // the box's side faces away from the sun
    EXPECT_GT(sunny.r, 0.9f);
    EXPECT_LT(shaded.r, sunny.r - 0.3f);
    EXPECT_LT(side.r, sunny.r - 0.3f);
    EXPECT_GT(side.r, 0.05f); // ambient light still reaches it
    // Read before the next render, since the statistics are those of the latest frame.
    EXPECT_GE(gl->stats().shadow_draw_calls, 1);
    // Without shadows the ground under the box is lit like the rest.
    sun->shadow_enabled = false;
    // The sun is as strong everywhere on the flat ground, so the spot under the box must now match
    // the sunny spot of the earlier frame.
    const Image unshadowed = render();
    EXPECT_TRUE(color_near(at(unshadowed, pixel_of({0, 0, 0.2f})), sunny, 3.0f));
}

// The lamp hangs 1 unit above the ground, so the three probes are 1, about 3.2 and about 7.1 units
// from it, the last beyond the range of 6.
TEST_F(GLRender, OmniLightFallsOffWithDistance) {
    environment(BackgroundMode::Color, Color::black());
    // The small z offset keeps the view from being exactly vertical, where a look-at with y as its
    // up direction has no defined sideways axis.
    camera->look_at_from_position({0, 10, 0.01f}, {0, 0, 0});
    add(Mesh::plane({20, 20}), lit(Color::white()), {0, 0, 0});
    auto* omni = tree->root()->add_new<OmniLight3D>();
    omni->set_position({-3, 1, 0});
    omni->omni_range = 6.0f;
    omni->light_color = Color::hex("#ff8000");
    omni->light_energy = 2.0f;
    const Image frame = render("omni");
    const Color near = at(frame, pixel_of({-3, 0, 0}));
    const Color mid = at(frame, pixel_of({0, 0, 0}));
    const Color out_of_range = at(frame, pixel_of({4, 0, 0}));
    EXPECT_GT(near.r, mid.r + 0.1f);
    EXPECT_GT(mid.r, 0.05f);
    EXPECT_GT(near.r, near.b + 0.5f); // its colour
    // Black outside the range means the light is really cut off there. It also relies on the
    // environment's default ambient colour adding nothing visible.
    EXPECT_TRUE(color_near(out_of_range, Color::black(), 1.0f));
}

// The albedo is black and the scene has no light, so whatever reaches the pixel is emission; a
// multiplier of 1 leaves the colour as given.
TEST_F(GLRender, EmissionGlowsWithoutLight) {
    environment(BackgroundMode::Color, Color::black());
    auto glow = lit(Color::black());
    glow->emission_enabled = true;
    glow->emission = Color::hex("#54dce9");
    glow->emission_energy_multiplier = 1.0f;
    add(Mesh::sphere(), glow, {0, 0, 0}, glm::vec3(3.0f));
    const Image frame = render();
    // The default sphere has a radius of 0.5, so scaled by 3 its nearest point is at z = 1.5.
    EXPECT_TRUE(color_near(at(frame, pixel_of({0, 0, 1.5f})), Color::hex("#54dce9"), 2.0f));
}

// 100 red boxes, 50 blue balls and one multi-mesh of 30 copies must come to three calls and 180
// instances. The batches form because the nodes hold the very same mesh and material objects, not
// merely equal ones.
TEST_F(GLRender, SharedMeshAndMaterialAreInstancedIntoFewCalls) {
    environment();
    camera->set_position({0, 0, 40});
    auto box = Mesh::box();
    auto ball = Mesh::sphere();
    auto red = flat(Color(1, 0, 0));
    auto blue = flat(Color(0, 0, 1));
    for (int i = 0; i < 100; ++i) {
        // Ten columns and ten rows, 2 units apart: node 0 is at (-9, -9) and node 99 at (9, 9),
        // the first and last of the batch.
        add(box, red, {(i % 10) * 2.0f - 9.0f, (i / 10) * 2.0f - 9.0f, 0}, glm::vec3(0.8f));
    }
    for (int i = 0; i < 50; ++i) {
        add(ball, blue, {(i % 10) * 2.0f - 9.0f, (i / 10) * 2.0f - 9.0f, 5}, glm::vec3(0.5f));
    }
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = box;
    mm->use_colors = true;
    // The count is set before the loop, so that every index used there lies within it.
    mm->set_instance_count(30);
    for (int i = 0; i < 30; ++i) {
        mm->set_instance_transform(i, Transform3D::translated({i * 0.6f - 9.0f, 12.0f, 0}));
        mm->set_instance_color(i, Color(0, 1, 0));
    }
    auto* node = tree->root()->add_new<MultiMeshInstance3D>();
    node->multimesh = mm;
    // White leaves the instance colours unchanged. The mesh is the red boxes' own, but the
    // material differs, so this stays a call of its own.
    node->material_override = flat(Color::white());
    const Image frame = render("instancing");
    EXPECT_EQ(gl->stats().draw_calls, 3);
    EXPECT_EQ(gl->stats().instances, 180);
    // A box has 12 triangles, and 100 node boxes plus 30 multi-mesh copies make 130.
    EXPECT_EQ(gl->stats().triangles, 130 * 12 + 50 * static_cast<int64_t>(ball->triangle_count()));
    // Every copy is drawn where its node is, the multi-mesh tinted by its instance colours.
    EXPECT_TRUE(color_near(at(frame, pixel_of({9, 9, 0.4f})), Color(1, 0, 0), 2.0f));
    EXPECT_TRUE(color_near(at(frame, pixel_of({-9, -9, 5.25f})), Color(0, 0, 1), 2.0f));
    // Copy 15 is the one probed: 15 * 0.6 - 9 = 0. The copies are not scaled, so the front face is
    // at 0.5.
    EXPECT_TRUE(color_near(at(frame, pixel_of({0.0f - 0.6f * 0, 12, 0.5f}) + glm::ivec2(0, 0)), Color(0, 1, 0), 2.0f));
}

// Black pixels alone could also come from drawing something unseen; the call count shows that both
// nodes were left out before drawing.
TEST_F(GLRender, HiddenAndOutOfRangeNodesAreNotDrawn) {
    environment(BackgroundMode::Color, Color::black());
    add(Mesh::box(), flat(Color::white()), {-2, 0, 0})->hide();
    // This works only while the fixture's camera stands more than 5 units from the box; moving it
    // closer would bring the box back.
    add(Mesh::box(), flat(Color::white()), {2, 0, 0})->visibility_range_end = 5.0f;
    const Image frame = render();
    EXPECT_TRUE(color_near(at(frame, pixel_of({-2, 0, 0.5f})), Color::black(), 1.0f));
    EXPECT_TRUE(color_near(at(frame, pixel_of({2, 0, 0.5f})), Color::black(), 1.0f));
    EXPECT_EQ(gl->stats().draw_calls, 0);
}

// The scene is drawn at half size and has to come back at the full output size, with the colours
// in flat areas untouched.
TEST_F(GLRender, MsaaAndRenderScaleKeepTheOutputSizeAndColours) {
    environment(BackgroundMode::Color, Color::black());
    add(Mesh::box(), flat(Color(1, 1, 0)), {0, 0, 0}, glm::vec3(3.0f));
    gl->settings.msaa = 4;
    gl->settings.scale = 0.5f;
    const Image frame = render("msaa_half_scale");
    EXPECT_EQ(frame.width, WIDTH);
    EXPECT_EQ(frame.height, HEIGHT);
    EXPECT_TRUE(color_near(at(frame, pixel_of({0, 0, 1.5f})), Color(1, 1, 0), 2.0f));
    EXPECT_TRUE(color_near(frame.pixel(2, 2), Color::black(), 1.0f));
    // The edge of the box is smoothed: some pixel along it lies between the two colours.
    bool blended = false;
    // The box is scaled by 3, so this is the right-hand edge of its front face.
    const glm::ivec2 edge = pixel_of({1.5f, 0, 1.5f});
    for (int dx = -3; dx <= 3 && !blended; ++dx) {
        const Color c = frame.pixel(edge.x + dx, edge.y);
        // Yellow has full red and black has none, so a value between them marks a smoothed pixel.
        // The window of three pixels each way allows for rounding in the projected edge.
        blended = c.r > 0.1f && c.r < 0.9f;
    }
    EXPECT_TRUE(blended);
}

// An impossible sample count must not cost the picture. The test looks at the image, the log and
// the GL error state, since a fallback could succeed in one and still fail in another.
TEST_F(GLRender, ASampleCountTheDriverRefusesFallsBackToOneItTakes) {
    environment(BackgroundMode::Color, Color::black());
    add(Mesh::box(), flat(Color(1, 1, 0)), {0, 0, 0}, glm::vec3(3.0f));
    std::vector<std::string> warnings;
    // The failure message further down reads the first entry, which is fine with an empty list
    // because the message is evaluated only when the check has failed.
    std::vector<std::string> errors;
    // The sink holds references to the two local lists, so it has to be removed before they go out
    // of scope.
    set_log_sink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) {
            warnings.emplace_back(line);
        } else if (level == LogLevel::Error) {
            errors.emplace_back(line);
        }
    });
    gl->settings.msaa = 1000; // beyond any driver
    const Image frame = render("msaa_refused");
    set_log_sink({});
    EXPECT_TRUE(color_near(at(frame, pixel_of({0, 0, 1.5f})), Color(1, 1, 0), 2.0f)) << "the view is drawn";
    // With the most samples the driver really takes, so the edges are still smoothed.
    bool blended = false;
    const glm::ivec2 edge = pixel_of({1.5f, 0, 1.5f});
    for (int dx = -3; dx <= 3 && !blended; ++dx) {
        const Color c = frame.pixel(edge.x + dx, edge.y);
        blended = c.r > 0.1f && c.r < 0.9f;
    }
    EXPECT_TRUE(blended);
    // Looks for one matching line and lets other warnings pass.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find("1000 samples refused") != std::string::npos;
    })) << "and the log says with how many samples";
    // The count is held to the driver's limit before it is tried, so no call fails on the way.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // GL keeps an error until it is asked for, so this would also reveal a failed call that was
    // never logged.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

#ifdef QUARNEL_DEV_BUILD
TEST_F(GLRender, DevBuildsLogTheDriversMessages) {
    std::vector<std::string> errors;
    set_log_sink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) {
            errors.emplace_back(line);
        }
    });
    // The message has to arrive before the sink is taken away on the next line, so this also
    // requires that the driver reports during the call.
    glEnable(0x1234); // no such capability
    set_log_sink({});
    // Reading the error also clears it, so it is not left for a later check.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    // Has to stop the test on failure, since the next line indexes the list.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(errors[0].rfind("GL: ", 0), 0u) << errors[0];
}
#endif

TEST_F(GLRender, ScreenshotWritesThePngOfTheFrame) {
    environment(BackgroundMode::Color, Color::hex("#336699"));
    add(Mesh::box(), flat(Color::hex("#ffcc00")), {0, 0, 0}, glm::vec3(2.0f));
    const Image frame = render();
    const auto path = render_test::artefact_dir() / "screenshot.png";
    // Removes the file of an earlier run, so that finding one afterwards proves this call wrote
    // it. A missing file is no error here.
    std::filesystem::remove(path);
    // An empty string means success; otherwise the text of the error appears in the failure.
    ASSERT_EQ(gl->save_screenshot(path), "");
    ASSERT_TRUE(std::filesystem::exists(path));
    std::string error;
    const Image back = Image::load(path, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(back.width, WIDTH);
    ASSERT_EQ(back.height, HEIGHT);
    // PNG is lossless, so the buffers must agree byte for byte, which also catches a flipped row
    // order or a changed pixel format.
    EXPECT_EQ(back.pixels, frame.pixels);
    EXPECT_TRUE(color_near(back.pixel(WIDTH / 2, HEIGHT / 2), Color::hex("#ffcc00"), 1.0f));
    EXPECT_TRUE(color_near(back.pixel(1, 1), Color::hex("#336699"), 1.0f));
}

// The switch hides the view without touching the nodes: the same box returns once it is on again,
// and the background is drawn either way.
TEST_F(GLRender, SwitchedOff3DViewShowsOnlyTheBackground) {
    environment(BackgroundMode::Color, Color::hex("#102030"));
    add(Mesh::box(), flat(Color::white()), {0, 0, 0}, glm::vec3(4.0f));
    scene->set_3d_enabled(false);
    const Image frame = render();
    EXPECT_TRUE(color_near(frame.pixel(WIDTH / 2, HEIGHT / 2), Color::hex("#102030"), 1.0f));
    scene->set_3d_enabled(true);
    EXPECT_TRUE(color_near(render().pixel(WIDTH / 2, HEIGHT / 2), Color::white(), 1.0f));
}

TEST_F(GLRender, TheWindowDrawsTheTreesCurrentCameraEachFrame) {
    // Through the frame hooks, as the client runs: the window attaches its renderer on the first frame.
    engine::SceneTreeOptions options;
    options.headless = false;
    // A second tree next to the fixture's, so the box and the camera below are all it has to draw.
    // The options are moved from and not used again.
    SceneTree client(std::move(options));
    // The tree gets a plain pointer; the window belongs to the fixture and so outlives this local
    // tree.
    client.set_frame_hooks(window.get());
    auto* cam = client.root()->add_new<Camera3D>();
    cam->set_position({0, 0, 5});
    auto* box = client.root()->add_new<MeshInstance3D>();
    box->mesh = Mesh::box();
    box->material_override = flat(Color(0, 1, 0));
    box->set_scale(glm::vec3(3.0f));
    // One step is enough to attach the renderer and draw, so everything the frame needs must be in
    // the tree before it.
    client.step(1.0 / 60.0);
    RenderScene& rs = client.service<RenderScene>();
    EXPECT_EQ(rs.renderer().name(), "gl");
    EXPECT_EQ(rs.renderer().stats().draw_calls, 1);
    // A forced draw outside the frame loop goes through the window too.
    const uint64_t frames = rs.renderer().stats().frames;
    // The counter is compared before and after, so the check does not depend on how many frames
    // came earlier.
    force_draw(client);
    EXPECT_EQ(rs.renderer().stats().frames, frames + 1);
}

namespace {

// 64×64, 4×4 tiles of 16×16; tile (i, j) is a checker of its own colour and black, so its mean (what mip
// level 4 holds, one texel per tile) differs from either.
constexpr int ATLAS = 64;
// Tied to the level the tests sample: level 4 shrinks by 2^4 = 16, so one texel covers exactly one
// tile. Changing the size means changing that level too.
constexpr int TILE = 16;
// Red steps through 30, 90, 150 and 210 with the column and green does the same with the row, so a
// probe that lands on the wrong tile shows which one it hit.
Color tile_color(int i, int j) {
    return Color((i * 60 + 30) / 255.0f, (j * 60 + 30) / 255.0f, 200 / 255.0f);
}
std::shared_ptr<Texture2D> checker_atlas() {
    Image img = Image::filled(ATLAS, ATLAS, Color::black());
    for (int y = 0; y < ATLAS; ++y) {
        for (int x = 0; x < ATLAS; ++x) {
            // The even squares carry the colour, among them texel (0, 0), which the level 0 case
            // reads. Every 2 by 2 block is half colour and half black, so each level down to the
            // tile size holds the same mean.
            if ((x + y) % 2 == 0) {
                img.set_pixel(x, y, tile_color(x / TILE, y / TILE));
            }
        }
    }
    return Texture2D::from_image(std::move(img));
}

// Samples the atlas at an explicit level; gain keeps its declared default unless a material sets it.
constexpr const char* ATLAS_SHADER = R"(
uniform sampler2D atlas;
uniform vec2 atlas_uv;
uniform float level;
uniform float gain = 1.0;
uniform vec4 tint;
void surface(inout SurfaceData s) {
    s.albedo = textureLod(atlas, atlas_uv, level).rgb * gain * tint.rgb;
}
)";

} // namespace

// Each case is a quad whose every pixel samples the same fixed coordinate and level, so the screen
// position plays no part in the lookup and any pixel of the quad can be probed.
TEST_F(GLRender, GameShaderSamplesFixedMipLevelsWithClampToEdge) {
    environment(BackgroundMode::Color, Color::black());
    auto shader = Shader::from_source("atlas_test.glsl", ATLAS_SHADER);
    // No lighting, so the albedo the shader writes is what the probe reads.
    shader->unshaded = true;
    const auto atlas = checker_atlas();
    // Sides of 64, 32, 16, 8, 4, 2 and 1: seven levels, which makes level 4 the one of 4 by 4
    // texels.
    ASSERT_EQ(atlas->mip_count(), 7u);
    struct Case {
        const char* what;
        glm::vec2 uv;
        float level;
        Sampler sampler;
        float gain; // < 0: left at the shader's default
        Color want;
    };
    // Nearest filtering, so a lookup returns one texel and not a blend with its neighbours. The
    // two samplers differ only in how they treat coordinates past the edge.
    const Sampler clamp{.linear = false, .mipmaps = true, .repeat = false};
    const Sampler wrap{.linear = false, .mipmaps = true, .repeat = true};
    const float centre = 0.5f / ATLAS; // of the first texel
    // A reference into the texture, which the local pointer keeps alive to the end of the test.
    const Image& means = atlas->level(4);
    // The coordinate 1.3 tells the samplers apart: clamped it lands in column 3, wrapped it
    // becomes 0.3, and 0.3 * 4 = 1.2 is column 1. The other coordinates are texel centres, to stay
    // clear of rounding.
    const Case cases[] = {
        {"a tile's mean at level 4", {1.5f / 4, 2.5f / 4}, 4.0f, clamp, 0.5f, means.pixel(1, 2)},
        {"one texel at level 0", {centre, centre}, 0.0f, clamp, -1.0f, tile_color(0, 0)},
        {"past the edge clamps to the last tile", {1.3f, 0.5f / 4}, 4.0f, clamp, -1.0f, means.pixel(3, 0)},
        {"past the edge wraps when repeating", {1.3f, 0.5f / 4}, 4.0f, wrap, -1.0f, means.pixel(1, 0)},
    };
    // Quads 2 wide and 3 apart leave a gap of 1. The checking loop must start and step the same
    // way to find the right quad.
    float x = -4.5f;
    for (const Case& c : cases) {
        auto material = std::make_shared<ShaderMaterial>(shader);
        material->set_shader_parameter("atlas", TextureParam{atlas, c.sampler});
        material->set_shader_parameter("atlas_uv", c.uv);
        material->set_shader_parameter("level", c.level);
        material->set_shader_parameter("tint", Color::white());
        // Leaving the parameter unset is the point here: the shader's declared 1.0 has to apply,
        // and a default lost as 0 would turn the quad black.
        if (c.gain >= 0.0f) {
            material->set_shader_parameter("gain", c.gain);
        }
        add(Mesh::quad({2, 2}), material, {x, 0, 0});
        x += 3.0f;
    }
    const Image frame = render("atlas_levels");
    x = -4.5f;
    for (const Case& c : cases) {
        Color want = c.want;
        if (c.gain >= 0.0f) {
            // The shader multiplies linear values, so a gain of 0.5 halves the light and not the
            // stored number. Mixing from black by the gain gives the same result.
            want = mix_linear(Color::black(), want, c.gain);
        }
        EXPECT_TRUE(color_near(at(frame, pixel_of({x, 0, 0})), want, 3.0f)) << c.what;
        x += 3.0f;
    }
    // The level-4 mean really is a mean: neither the tile's colour nor black.
    EXPECT_GT(means.pixel(3, 0).r, 0.05f);
    // The tile's red is 210/255, about 0.82, so the mean has to be below about 0.72; a level made
    // by picking single texels would give the full colour or black.
    EXPECT_LT(means.pixel(3, 0).r, tile_color(3, 0).r - 0.1f);
}

TEST_F(GLRender, OverlayPassDrawsOverTheSceneEveryFrameWithThe3DViewOnOrOff) {
    environment(BackgroundMode::Color, Color::black());
    add(Mesh::box(), flat(Color(0, 1, 0)), {0, 0, 0}, glm::vec3(4.0f));
    glm::ivec2 seen{0};
    int calls = 0;
    // The callback refers to local variables, while the renderer belongs to the fixture and
    // outlives them, so it has to be removed before the test ends.
    gl->set_overlay_pass([&](int width, int height) {
        seen = {width, height};
        ++calls;
        // A magenta block in the lower left quarter, as a 2D pass would draw it, leaving its clip rectangle on.
        glEnable(GL_SCISSOR_TEST);
        // Clearing respects the scissor, so only this rectangle turns magenta. GL counts y from
        // the bottom, while image rows count from the top, which is why the probes use HEIGHT - 3.
        glScissor(0, 0, width / 4, height / 4);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    const Image frame = render("overlay");
    EXPECT_EQ(seen, glm::ivec2(WIDTH, HEIGHT));
    EXPECT_TRUE(color_near(frame.pixel(2, HEIGHT - 3), Color(1, 0, 1), 1.0f));
    EXPECT_TRUE(color_near(frame.pixel(WIDTH / 2, HEIGHT / 2), Color(0, 1, 0), 1.0f));
    scene->set_3d_enabled(false);
    const Image loading = render();
    // One call per render, the second with the 3D view off, as when a loading screen is shown.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(color_near(loading.pixel(2, HEIGHT - 3), Color(1, 0, 1), 1.0f));
    EXPECT_TRUE(color_near(loading.pixel(WIDTH / 2, HEIGHT / 2), Color::black(), 1.0f));
    // The clip rectangle the overlay left on does not clip the next frame's 3D view.
    scene->set_3d_enabled(true);
    // Without the overlay, nothing sets the scissor again, so the next render depends on the
    // renderer resetting the state left behind.
    gl->set_overlay_pass(nullptr);
    EXPECT_TRUE(color_near(render().pixel(WIDTH / 2 - 30, HEIGHT / 2 + 30), Color(0, 1, 0), 1.0f));
}

TEST_F(GLRender, StandardMaterialMultipliesItsTextureAndVertexColours) {
    environment(BackgroundMode::Color, Color::black());
    // 2×2: red, green above blue, white; drawn upright on the quad.
    Image img = Image::filled(2, 2, Color::white());
    // Row 0 is the top of the picture. Four different corners reveal a texture that is flipped or
    // mirrored on either axis; the corner not set here stays white.
    img.set_pixel(0, 0, Color(1, 0, 0));
    img.set_pixel(1, 0, Color(0, 1, 0));
    img.set_pixel(0, 1, Color(0, 0, 1));
    auto textured = flat(Color::white());
    textured->albedo_texture = Texture2D::from_image(img, false);
    // Nearest filtering keeps the four texels as flat blocks without blends between them.
    textured->albedo_sampler = {.linear = false, .mipmaps = false, .repeat = false};
    // The quad covers x from -4.5 to -0.5 and y from -2 to 2, so the texel centres fall at x =
    // -3.5 and -1.5 and y = 1 and -1, where the probes are.
    add(Mesh::quad({4, 4}), textured, {-2.5f, 0, 0});

    // A copy of the quad's arrays, so adding colours does not touch the mesh they came from.
    MeshArrays arrays = Mesh::quad({2, 2})->surface(0).arrays;
    // One colour for each vertex; the length has to follow the positions.
    arrays.colors.assign(arrays.positions.size(), glm::vec4(1, 0, 1, 1));
    const auto tinted = Mesh::from_arrays(arrays);
    auto with_colours = flat(Color::white());
    // Vertex colours count only when the material asks for them. The next node uses the same mesh
    // without this flag and has to stay white.
    with_colours->vertex_color_use_as_albedo = true;
    add(tinted, with_colours, {2.5f, 1.2f, 0});
    add(tinted, flat(Color::white()), {2.5f, -1.2f, 0}); // the vertex colours left unused

    const Image frame = render("standard_material");
    struct Probe {
        glm::vec3 at;
        Color want;
    };
    const Probe probes[] = {
        {{-3.5f, 1, 0}, Color(1, 0, 0)},  {{-1.5f, 1, 0}, Color(0, 1, 0)},   {{-3.5f, -1, 0}, Color(0, 0, 1)},
        {{-1.5f, -1, 0}, Color::white()}, {{2.5f, 1.2f, 0}, Color(1, 0, 1)}, {{2.5f, -1.2f, 0}, Color::white()},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(color_near(at(frame, pixel_of(p.at)), p.want, 2.0f)) << p.at.x << "," << p.at.y;
    }
}

// With the default tone mapping white passes through unchanged. Filmic with a white point of 6
// must bring the same input of 1 down into the middle range, since full white is now reserved for
// brighter light.
TEST_F(GLRender, FilmicToneMappingCompressesTowardsItsWhitePoint) {
    Environment& env = environment(BackgroundMode::Color, Color::black());
    add(Mesh::box(), flat(Color::white()), {0, 0, 0}, glm::vec3(4.0f));
    const glm::ivec2 centre(WIDTH / 2, HEIGHT / 2);
    EXPECT_TRUE(color_near(render().pixel(centre.x, centre.y), Color::white(), 1.0f)) << "linear";
    env.tonemap_mode = ToneMapper::Filmic;
    env.tonemap_white = 6.0f;
    const Color filmic = render("filmic").pixel(centre.x, centre.y);
    EXPECT_LT(filmic.r, 0.9f);
    EXPECT_GT(filmic.r, 0.3f);
    // Equal channels must stay equal, so the curve does not tint a grey.
    EXPECT_NEAR(filmic.g, filmic.r, 0.01f);
    env.tonemap_exposure = 3.0f;
    // More exposure moves the input up the curve towards the white point, so the pixel must get
    // brighter again.
    EXPECT_GT(render().pixel(centre.x, centre.y).r, filmic.r + 0.1f);
}
