// The effect pictures on the GL back end: additive blending, the portal, cloud and spot shaders, and the
// reflection probe's capture seen in a mirror.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/particles.h"
#include "engine/scene3d/reflection_probe.h"
#include "engine/scene3d/world_environment.h"
#include "tests/support/render_harness.h"

using namespace engine;
using render_test::color_near;

namespace {

// With unshaded set on the shader, what reaches the frame is paint itself, so a test picks colour
// and opacity through the "paint" parameter; left unset, it draws opaque white.
constexpr const char* PAINT_SHADER = R"(
uniform vec4 paint = vec4(1.0);

void surface(inout SurfaceData s) {
    s.albedo = paint.rgb;
    s.alpha = paint.a;
}
)";

// The shader time as a grey level: the fraction of a second.
constexpr const char* CLOCK_SHADER = R"(
void surface(inout SurfaceData s) {
    s.albedo = vec3(fract(u_time));
}
)";

class EffectsRender : public render_test::OffscreenRender {
protected:
    // The node is added under the root and the tree owns it, so the returned pointer is for
    // adjusting it or for passing to remove_child. A test that loops over cases must remove it, or
    // the next case draws on top of it.
    MeshInstance3D* add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, glm::vec3 position,
                        uint32_t layers = 1) {
        auto* m = tree->root()->add_new<MeshInstance3D>();
        m->mesh = std::move(mesh);
        m->material_override = std::move(material);
        m->set_position(position);
        m->layers = layers;
        return m;
    }
    // Ambient light is set to zero so that a pixel shows just the background, unshaded colours or
    // a reflection. Each call adds another WorldEnvironment, so call it once per test.
    void environment(Color background) {
        auto* we = tree->root()->add_new<WorldEnvironment>();
        we->environment = std::make_shared<Environment>();
        we->environment->background_mode = BackgroundMode::Color;
        we->environment->background_color = background;
        we->environment->ambient_light_energy = 0.0f;
    }
    // A game shader drawn as the effects draw theirs: unshaded, both faces, no depth written.
    static std::shared_ptr<Shader> effect_shader(const std::string& file, BlendMode blend) {
        std::string error;
        auto shader = Shader::load(file, &error);
        EXPECT_TRUE(shader) << error;
        if (!shader) {
            // An ASSERT can't be used in a function that returns a value, so a failed load is
            // recorded above and null is returned; callers stop on it with ASSERT_TRUE.
            return nullptr;
        }
        shader->unshaded = true;
        shader->cull_mode = CullMode::Disabled;
        // Additive shaders leave this flag off: their blend mode alone has to bring them into the
        // blended pass, which the first test checks through is_transparent().
        shader->transparent = blend == BlendMode::Mix;
        shader->blend_mode = blend;
        shader->depth_write = false;
        return shader;
    }
    // The lookup takes the world point but not the view, so the camera must still stand where it
    // stood when the frame was drawn. Move it before render(), as the portal test does.
    Color at(const Image& frame, glm::vec3 world) const {
        const glm::ivec2 p = pixel_of(world);
        return frame.pixel(p.x, p.y);
    }
    // Unshaded, because these scenes have no light: a shaded surface would come out black, while
    // this one shows its albedo as given.
    static std::shared_ptr<StandardMaterial> flat(Color c) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo_color = c;
        m->unshaded = true;
        return m;
    }
};

} // namespace

TEST_F(EffectsRender, AnAdditiveSurfaceAddsItsColourWhereAMixedOneCoversIt) {
    struct Case {
        const char* name;
        BlendMode blend;
        glm::vec4 paint;
        Color over_blue, over_black;
    };
    // Additive blending adds colour times alpha to what is behind. Red at alpha 0.5 over blue
    // gives (0 + 1 * 0.5, 0, 1), and over black (0.5, 0, 0). The sums are on the stored sRGB
    // values: a linear 0.5 would read about 0.735.
    const Case cases[] = {
        {"added", BlendMode::Add, {1, 0, 0, 1}, Color(1, 0, 1), Color(1, 0, 0)},
        {"added at half strength", BlendMode::Add, {1, 0, 0, 0.5f}, Color(0.5f, 0, 1), Color(0.5f, 0, 0)},
        {"mixed", BlendMode::Mix, {1, 0, 0, 1}, Color(1, 0, 0), Color(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quads of the case before go with their holder, so colours don't pile up from case to
        // case. The environment hangs on the root instead, which is why it survives and is added
        // on the first pass alone.
        if (Node* old = tree->root()->find_child("effects", false)) {
            tree->root()->remove_child(old);
        }
        auto* holder = tree->root()->add_new<Node3D>("effects");
        if (tree->root()->find_child_of_type<WorldEnvironment>(false) == nullptr) {
            environment(Color::black());
        }
        auto* blue = holder->add_new<MeshInstance3D>();
        blue->mesh = Mesh::quad({2, 2});
        blue->material_override = flat(Color(0, 0, 1));
        // The blue quad spans x from 0 to 2 and the glow in front of it x from -2 to 2. So the
        // sample at 1.2 has blue behind it and the one at -1.2 has the black background.
        blue->set_position({1, 0, -1});
        auto shader = Shader::from_source("paint_test.glsl", PAINT_SHADER);
        shader->unshaded = true;
        shader->blend_mode = c.blend;
        shader->transparent = c.blend == BlendMode::Mix;
        auto material = std::make_shared<ShaderMaterial>(shader);
        material->set_shader_parameter("paint", c.paint);
        EXPECT_TRUE(material->is_transparent()) << "drawn in the blended pass";
        auto* glow = holder->add_new<MeshInstance3D>();
        glow->mesh = Mesh::quad({4, 2});
        glow->material_override = material;
        const Image frame = render(std::string("additive_") + (c.blend == BlendMode::Add ? "add" : "mix"));
        EXPECT_TRUE(color_near(at(frame, {1.2f, 0, 0}), c.over_blue, 4.0f));
        EXPECT_TRUE(color_near(at(frame, {-1.2f, 0, 0}), c.over_black, 4.0f));
    }
}

TEST_F(EffectsRender, FogFadesAnAdditiveSurfaceOutInsteadOfPaintingIt) {
    struct Case {
        BlendMode blend;
        Color seen;
    };
    // Fog this thick hides the surface's own red. A mixed surface turns into the fog's white, but
    // an additive one must fade to adding nothing: adding white would lay a bright patch over the
    // background. The expected black also relies on the background itself not being fogged.
    const Case cases[] = {{BlendMode::Add, Color::black()}, {BlendMode::Mix, Color(1, 1, 1)}};
    environment(Color::black());
    Environment& env = *tree->root()->find_child_of_type<WorldEnvironment>(false)->environment;
    env.fog_enabled = true;
    env.fog_density = 5.0f;
    env.fog_light_color = Color(1, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.blend));
        auto shader = Shader::from_source("paint_test.glsl", PAINT_SHADER);
        shader->unshaded = true;
        shader->blend_mode = c.blend;
        shader->transparent = c.blend == BlendMode::Mix;
        auto material = std::make_shared<ShaderMaterial>(shader);
        material->set_shader_parameter("paint", glm::vec4(1, 0, 0, 1));
        auto* glow = add(Mesh::quad({4, 4}), material, {0, 0, 0});
        const Image frame = render();
        EXPECT_TRUE(color_near(at(frame, {0, 0, 0}), c.seen, 4.0f)) << "10 m into thick white fog";
        // Both cases put their quad in the same place, so this one has to go before the next is
        // drawn.
        tree->root()->remove_child(glow);
    }
}

TEST_F(EffectsRender, ShaderTimeIsTheTreesTimeInSecondsWhateverTheFrames) {
    struct Case {
        int frames;
        double each;
    };
    // The clock isn't reset between cases: one step of 0.25 s brings it to 0.25, then fifteen
    // steps of 1/60 s bring it to 0.5. A time that counted frames would tell the two apart.
    const Case cases[] = {{1, 0.25}, {15, 0.25 / 15.0}};
    environment(Color::black());
    auto shader = Shader::from_source("clock_test.glsl", CLOCK_SHADER);
    shader->unshaded = true;
    add(Mesh::quad({4, 4}), std::make_shared<ShaderMaterial>(shader), {0, 0, 0});
    double total = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        for (int i = 0; i < c.frames; ++i) {
            tree->step(c.each);
        }
        total += c.frames * c.each;
        // The same fraction the shader takes, so the check would still hold if the cases added up
        // to more than a second.
        const float linear = static_cast<float>(total - std::floor(total));
        // The shader writes a linear value and the frame holds sRGB, so the expected grey goes
        // through the sRGB curve: 0.25 becomes about 0.537 and 0.5 about 0.735.
        const float srgb = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
        EXPECT_TRUE(color_near(at(render(), {0, 0, 0}), Color(srgb, srgb, srgb), 3.0f));
    }
}

TEST_F(EffectsRender, ThePortalGlowsInItsTintBrighterAtTheRim) {
    environment(Color::black());
    auto shader = effect_shader("portal.glsl", BlendMode::Add);
    ASSERT_TRUE(shader);
    ASSERT_TRUE(shader->has_vertex()) << "the surface ripples";
    auto material = std::make_shared<ShaderMaterial>(shader);
    material->set_shader_parameter("tint", Color::hex("6be6e8"));
    auto* core = add(Mesh::sphere(0.5f, 1.0f), material, {0, 0, 0});
    // The ball of radius 0.5 becomes a flat oval reaching 1.4 m to the sides and 2.25 m up and
    // down. The rim scan and the empty sample at x = 2.2 depend on this width.
    core->set_scale({2.8f, 4.5f, 0.3f});
    camera->set_position({0, 0, 6});
    const Image frame = render("portal_core");
    const Color centre = at(frame, {0, 0.3f, 0});
    EXPECT_GT(centre.g, 0.1f) << "it glows";
    // The tint has 0x6b red against 0xe6 green, a ratio of about 0.47, so 0.75 leaves room for
    // some whitening. Its green and blue differ by just 2 in 255, hence the narrow margin below.
    EXPECT_LT(centre.r, centre.g * 0.75f) << "cyan, not white";
    EXPECT_NEAR(centre.g, centre.b, 0.05f);
    float rim = 0.0f;
    // The ripple can shift the edge, so the brightest sample across a band around x = 1.4 is taken
    // instead of one fixed point. Samples that fall past the edge are black and can't raise the
    // maximum.
    for (float x = 1.0f; x < 1.45f; x += 0.02f) {
        rim = std::max(rim, at(frame, {x, 0, 0}).g);
    }
    EXPECT_GT(rim, centre.g) << "the rim outshines the middle";
    EXPECT_TRUE(color_near(at(frame, {2.2f, 0, 0}), Color::black(), 2.0f)) << "nothing beyond the oval";
}

TEST_F(EffectsRender, ACloudPlaneShowsCloudsInItsTintAndFadesAtItsBorder) {
    environment(Color(0, 0, 0.5f));
    auto shader = effect_shader("clouds.glsl", BlendMode::Mix);
    ASSERT_TRUE(shader);
    auto material = std::make_shared<ShaderMaterial>(shader);
    material->set_shader_parameter("tint", glm::vec4(1, 1, 1, 1));
    material->set_shader_parameter("layer", 0.0f);
    add(Mesh::quad({8, 6}), material, {0, 0, 0});
    const Image frame = render("cloud_plane");
    // The quad is 8 m wide, so this point lies 3 cm inside its left edge: the plane still covers
    // it, and the plain background shows that its opacity has dropped to nearly nothing.
    EXPECT_TRUE(color_near(at(frame, {-3.97f, 0, 0}), Color(0, 0, 0.5f), 2.0f)) << "faded out at the border";
    float brightest = 0.0f;
    float darkest = 1.0f;
    for (float x = -2.0f; x <= 2.0f; x += 0.05f) {
        // The background has no red and the tint is white, so red alone measures how much cloud
        // covers a point: near 0 for open sky, near 1 for thick cloud.
        const float r = at(frame, {x, 0, 0}).r;
        brightest = std::max(brightest, r);
        darkest = std::min(darkest, r);
    }
    EXPECT_GT(brightest, 0.9f) << "thick cloud in the tint";
    EXPECT_LT(darkest, 0.1f) << "clear sky between clouds";
}

TEST_F(EffectsRender, ASpotIsSoftAndRoundLeavesStrongerThanDust) {
    struct Case {
        bool dust;
        Color centre;
    };
    // The spot's colour over black at the centre's opacity (0.8 for a leaf, 0.12 for dust), in sRGB.
    const Case cases[] = {{false, Color(0.514f, 0.578f, 0.359f)}, {true, Color(0.099f, 0.091f, 0.077f)}};
    environment(Color::black());
    auto shader = effect_shader("spots.glsl", BlendMode::Mix);
    ASSERT_TRUE(shader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dust);
        auto material = std::make_shared<ShaderMaterial>(shader);
        material->set_shader_parameter("dust", c.dust);
        auto* spot = add(Mesh::quad({4, 4}), material, {0, 0, 0});
        const Image frame = render(c.dust ? "spot_dust" : "spot_leaf");
        EXPECT_TRUE(color_near(at(frame, {0, 0, 0}), c.centre, 8.0f));
        // The quad reaches 2 m from its middle along each axis, but this point is about 2.7 m away
        // on the diagonal, outside a round spot that fits the quad.
        EXPECT_TRUE(color_near(at(frame, {1.9f, 1.9f, 0}), Color::black(), 2.0f)) << "the corner is clear";
        EXPECT_LT(at(frame, {1.2f, 0, 0}).g, at(frame, {0, 0, 0}).g) << "fading outwards";
        tree->root()->remove_child(spot);
    }
}

TEST_F(EffectsRender, ParticlesAreDrawnWhereTheyFlyNotWhereTheEmitterWent) {
    environment(Color::black());
    auto* emitter = tree->root()->add_new<Particles3D>();
    emitter->amount = 1;
    emitter->lifetime = 10.0;
    emitter->one_shot = true;
    emitter->direction = {0, 1, 0};
    emitter->spread_degrees = 0.0f;
    emitter->gravity = glm::vec3(0.0f);
    // Equal limits, no spread and no gravity take chance out of the flight: the particle goes
    // straight up at 2 m/s, and its 10 s lifetime outlasts the test.
    emitter->initial_velocity_min = emitter->initial_velocity_max = 2.0f;
    emitter->set_draw_mesh(Mesh::box(glm::vec3(0.6f)));
    emitter->material_override = flat(Color(1, 0, 0));
    emitter->set_position({-2, -1, 0});
    emitter->set_emitting(true);
    // Half a second lifts the particle from y = -1 to y = 0 before the emitter jumps away; the
    // second half takes it to y = 1, still at x = -2. The 0.6 m box then spans y from 0.7 to 1.3,
    // clear of its starting point.
    emitter->advance(0.5);
    emitter->set_position({3, 0, 0}); // the particle flies on from where it left
    emitter->advance(0.5);
    const Image frame = render("particles");
    EXPECT_TRUE(color_near(at(frame, {-2, 1, 0}), Color(1, 0, 0), 4.0f)) << "2 m above its start after 1 s";
    EXPECT_TRUE(color_near(at(frame, {3, 0, 0}), Color::black(), 2.0f));
    EXPECT_TRUE(color_near(at(frame, {-2, -1, 0}), Color::black(), 2.0f));
}

namespace {

// A white mirror facing the camera on layer 2, a red box behind the camera and to the right on layer 1,
// a green sky; no light, so the mirror shows only what it reflects.
class ProbeRender : public EffectsRender {
protected:
    void SetUp() override {
        EffectsRender::SetUp();
        // A skip in the base SetUp returns here like a normal call, so without this check the code
        // below would go on to build a scene on a fixture that isn't ready.
        if (IsSkipped()) {
            return;
        }
        environment(Color(0, 1, 0));
        mirror_material = std::make_shared<StandardMaterial>();
        mirror_material->metallic = 1.0f;
        mirror_material->roughness = 0.0f;
        // The mirror's layer bit 2 isn't in the probe's mask of 1, so the capture doesn't contain
        // the mirror, while the red box on layer 1 is seen.
        add(Mesh::quad({16, 12}), mirror_material, {0, 0, 0}, 2);
        add(Mesh::box({2, 6, 2}), flat(Color(1, 0, 0)), {8, 0, 20}, 1);
        probe = tree->root()->add_new<ReflectionProbe>("WaterReflection");
        probe->size = {40, 40, 40};
        probe->cull_mask = 1;
        probe->place({0, 0, 5});
    }
    ReflectionProbe* probe = nullptr;
    std::shared_ptr<StandardMaterial> mirror_material;
};

} // namespace

TEST_F(ProbeRender, TheMirrorReflectsWhatTheCaptureSawAndOnlyThat) {
    struct Case {
        const char* name;
        bool box_projection;
        uint32_t mask;
        float intensity;
        bool shown;
        Color at_3, at_5_5, at_left; // on the mirror, 3 m and 5.5 m right of the middle, and 5 m left
    };
    const Color red(1, 0, 0), green(0, 1, 0), black = Color::black();
    // From the camera 10 m away, the view reflected at x = 5.5 runs along (5.5, 0, 10). Looked up
    // straight from the probe at z = 5, it is at x = 7.7 by z = 19, the box's near face: red. With
    // box projection, the ray from x = 3 leaves the 40 m volume at (10.5, 0, 25); seen from the
    // probe, that direction passes x = 7.35 at z = 19, so red moves to 3 m.
    const Case cases[] = {
        {"straight lookup", false, 1, 1.0f, true, green, red, green},
        {"box projected", true, 1, 1.0f, true, red, green, green},
        {"the box on a layer not captured", false, 4, 1.0f, true, green, green, green},
        {"no intensity", false, 1, 0.0f, true, black, black, black},
        {"hidden", false, 1, 1.0f, false, black, black, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->box_projection = c.box_projection;
        probe->cull_mask = c.mask;
        probe->intensity = c.intensity;
        // A capture is kept until the probe is placed again, so this must follow the new mask;
        // otherwise the case would show the capture of the one before.
        probe->place({0, 0, 5});
        probe->set_visible(c.shown);
        const Image frame = render(std::string("probe_") + (c.box_projection ? "box" : "plain"));
        EXPECT_TRUE(color_near(at(frame, {3.0f, 0, 0}), c.at_3, 24.0f));
        EXPECT_TRUE(color_near(at(frame, {5.5f, 0, 0}), c.at_5_5, 24.0f));
        EXPECT_TRUE(color_near(at(frame, {-5.0f, 0, 0}), c.at_left, 24.0f));
    }
}

TEST_F(ProbeRender, ACaptureIsDrawnOncePerPlacing) {
    // SetUp placed the probe but drew nothing, so its capture is still due and falls in this first
    // draw. A render before this line would use it up.
    EXPECT_EQ(scene->draw().probe_renders, 1);
    EXPECT_EQ(scene->draw().probe_renders, 0);
    EXPECT_EQ(probe->rendered_count(), 1u);
    probe->place({0, 0, 4});
    EXPECT_EQ(scene->draw().probe_renders, 1);
    // In this mode the capture is redrawn with no new place() call, so both draws below count one.
    probe->update_mode = ProbeUpdate::Always;
    EXPECT_EQ(scene->draw().probe_renders, 1);
    EXPECT_EQ(scene->draw().probe_renders, 1);
}

TEST_F(ProbeRender, ARougherMirrorReflectsABlurredCapture) {
    struct Case {
        float roughness;
        bool sharp;
    };
    const Case cases[] = {{0.0f, true}, {0.7f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roughness);
        // Roughness belongs to the mirror and not to the capture, so the probe needn't be placed
        // again: both cases read the same capture, sharply or blurred. The sample at 5.5 m is
        // where the straight lookup meets the red box.
        mirror_material->roughness = c.roughness;
        const Color seen = at(render(c.sharp ? "probe_sharp" : "probe_rough"), {5.5f, 0, 0});
        if (c.sharp) {
            EXPECT_TRUE(color_near(seen, Color(1, 0, 0), 24.0f));
        } else {
            EXPECT_GT(seen.g, 0.2f) << "the green sky blurred into the red box";
            EXPECT_GT(seen.r, 0.2f);
        }
    }
}
