// Astral gear on screen (SDL's offscreen driver): the shared material's finishes side by side, every slot at
// every level on a figure and the siege variants, and the five blades in the hand. Each frame is kept as an
// artefact for review; the checks are that glowing parts outshine metal of the same colour and that the gear
// changes what each figure draws.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "game/player/avatar.h"
#include "game/player/v61_gear_visuals.h"
#include "tests/support/render_harness.h"

namespace {

namespace V = QNV61GearVisuals;
using engine::Color;
using engine::Node3D;
using engine::Variant;
using render_test::color_near;

constexpr Color BACKGROUND{0.12f, 0.14f, 0.16f};
constexpr float SPACING = 1.1f;

class AstralRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        plain_backdrop(BACKGROUND, Color(0.5f, 0.5f, 0.5f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.7f, 0.5f, 0.0f});
        zone = tree->root()->add_new<Node3D>("zone");
    }

    // count figures in a row along x, facing the camera, shields on.
    std::vector<AvatarModel> row(size_t count) {
        std::vector<AvatarModel> out;
        for (size_t i = 0; i < count; ++i) {
            auto* spot = zone->add_new<Node3D>("spot");
            spot->set_position({x_of(i, count), 0, 0});
            spot->set_rotation({0, 3.1415927f, 0});
            out.push_back(QNAvatar::create(spot, false, i % 2 == 1));
            QNHumanoid::outfit(out.back(), "explorer", true, 0);
        }
        const float width = static_cast<float>(count) * SPACING;
        camera->look_at_from_position({0, 1.1f, width * 0.95f + 1.0f}, {0, 0.95f, 0});
        tree->step(0.0);
        return out;
    }
    static float x_of(size_t index, size_t count) {
        return (static_cast<float>(index) - static_cast<float>(count - 1) / 2.0f) * SPACING;
    }

    // The pixels of a figure's column that differ between two frames.
    int changed_in(const engine::Image& frame, const engine::Image& before, size_t index, size_t count) const {
        const int left = pixel_of({x_of(index, count) - SPACING / 2.0f, 1, 0}).x;
        const int right = pixel_of({x_of(index, count) + SPACING / 2.0f, 1, 0}).x;
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int px = std::max(0, left); px < std::min(WIDTH, right); ++px) {
                n += color_near(frame.pixel(px, y), before.pixel(px, y), 0.03f) ? 0 : 1;
            }
        }
        return n;
    }

    // Every piece of one level on a figure.
    static void dress(AvatarModel& m, int64_t level, bool siege) {
        Variant r{{"required_level", level}, {"v83_siege", siege}};
        for (const char* slot : {"torso", "helmet", "shield", "pants", "boots", "elbows", "gloves"}) {
            V::apply_slot(m, slot, r);
        }
    }

    // The mean brightness of a square of pixels around where a world point lands.
    float brightness(const engine::Image& frame, const glm::vec3& world) const {
        const glm::ivec2 p = pixel_of(world);
        float sum = 0.0f;
        int n = 0;
        for (int y = p.y - 10; y <= p.y + 10; ++y) {
            for (int x = p.x - 10; x <= p.x + 10; ++x) {
                const Color c = frame.pixel(std::clamp(x, 0, WIDTH - 1), std::clamp(y, 0, HEIGHT - 1));
                sum += c.r + c.g + c.b;
                ++n;
            }
        }
        return sum / static_cast<float>(n);
    }

    void free_all(std::vector<AvatarModel>& figures) {
        for (auto& f : figures) {
            f.rig->get_parent()->queue_free();
        }
        tree->step(0.0);
    }

    Node3D* zone = nullptr;
};

TEST_F(AstralRender, GlowingPartsOutshineMetalAndClothOfTheirColour) {
    // Plates side by side facing the camera, in one gem colour: as metal, as cloth and lowered to glow.
    const Color gem = V::palette(60).gem;
    const float alphas[] = {1.0f, V::CLOTH_ALPHA, V::GLOW_ALPHA};
    V::Builder b;
    for (int i = 0; i < 3; ++i) {
        V::plate(b, {static_cast<float>(i - 1) * 0.6f, 0, 0}, {0.5f, 0.5f, 0.1f}, gem.with_alpha(alphas[i]));
    }
    b.generate_normals();
    auto* plates = zone->add_new<engine::MeshInstance3D>("plates");
    plates->mesh = b.commit(V::mat());
    plates->set_rotation({0, 3.1415927f, 0}); // the fronts, drawn toward -z, face the camera
    camera->look_at_from_position({0, 0, 2.2f}, {0, 0, 0});
    tree->step(0.0);
    const engine::Image frame = render("astral_finishes");
    const float metal = brightness(frame, {0.6f, 0, 0});
    const float cloth = brightness(frame, {0, 0, 0});
    const float glow = brightness(frame, {-0.6f, 0, 0});
    EXPECT_GT(metal, 0.1f) << "the metal plate draws";
    EXPECT_GT(glow, metal * 1.3f) << "metal " << metal << ", glow " << glow;
    EXPECT_GT(glow, cloth) << "cloth " << cloth << ", glow " << glow;
}

TEST_F(AstralRender, EverySlotAtEveryLevelOnAFigureAndTheSiegeVariants) {
    for (const bool siege : {false, true}) {
        SCOPED_TRACE(siege ? "siege" : "astral");
        std::vector<AvatarModel> figures = row(V::LEVELS.size());
        const engine::Image bare = render();
        for (size_t i = 0; i < figures.size(); ++i) {
            dress(figures[i], V::LEVELS[i], siege);
        }
        tree->step(0.0);
        const engine::Image dressed = render(siege ? "astral_gear_siege" : "astral_gear_levels");
        for (size_t i = 0; i < figures.size(); ++i) {
            EXPECT_GT(changed_in(dressed, bare, i, figures.size()), 600) << V::LEVELS[i];
        }
        free_all(figures);
    }
}

TEST_F(AstralRender, TheFiveBladesInTheHand) {
    std::vector<AvatarModel> figures = row(V::LEVELS.size());
    for (auto& f : figures) {
        QNAvatar::weapon(f, "");
        // Arms forward, so the blade stands clear of the body.
        f.arms[0]->set_rotation({1.2f, 0, 0});
        f.arms[1]->set_rotation({1.2f, 0, 0});
        QNHumanoid::sync(f);
    }
    tree->step(0.0);
    const engine::Image bare = render();
    for (size_t i = 0; i < figures.size(); ++i) {
        QNAvatar::weapon(figures[i], "v61_astral_blade_" + std::to_string(V::LEVELS[i]));
    }
    tree->step(0.0);
    const engine::Image armed = render("astral_blades");
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_GT(changed_in(armed, bare, i, figures.size()), 150) << V::LEVELS[i];
    }
    free_all(figures);
}

} // namespace
