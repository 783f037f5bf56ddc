// The rift items on screen (SDL's offscreen driver): an explorer with the Rift Aura on, the upright ring behind
// the shoulders, and the Temporal Weapon Skin tinting the sword in hand. The frames are kept as artefacts; the
// checks are that the ring draws behind the figure and that the weapon takes the cyan tint only with the skin.
#include <string>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/items/v38_items.h"
#include "game/player/avatar.h"
#include "tests/support/render_harness.h"

using engine::Color;
using engine::Variant;

namespace {

constexpr Color BACKGROUND{0.12f, 0.14f, 0.16f};

class RiftItemsRender : public render_test::OffscreenRender {
protected:
    AvatarModel figure;

    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        plain_backdrop(BACKGROUND, Color(0.5f, 0.5f, 0.5f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.7f, 0.5f, 0.0f});
        figure = QNAvatar::create(tree->root()->add_new<engine::Node3D>("spot"), false, false);
        QNAvatar::weapon(figure, "sword");
        // From behind and a little to the side, so the ring and the sword both show.
        camera->look_at_from_position({1.0f, 1.7f, 2.4f}, {0.0f, 1.2f, 0.0f});
        tree->step(0.0);
    }

    // Pixels within a loose distance of the rift's weapon cyan.
    static int cyan(const engine::Image& frame) {
        const Color tint = Color::hex(QNV38Items::WEAPON_TINT);
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const Color c = frame.pixel(x, y);
                n += render_test::color_near(c, tint, 70.0f) && c.b > c.r + 0.2f ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(RiftItemsRender, TheAuraStandsBehindTheShouldersAndTheSkinTintsTheWeapon) {
    const engine::Image plain = render("rift_items_plain");
    EXPECT_LT(cyan(plain), 5) << "the sword is not cyan by itself";

    QNV38Items::visuals(figure, Variant{{"v38_cosmetic", true}, {"v38_skin", true}});
    tree->step(0.0);
    const engine::Image dressed = render("rift_items_aura_skin");
    auto* aura = dynamic_cast<engine::MeshInstance3D*>(figure.rig->find_child(QNV38Items::AURA_NODE, false));
    ASSERT_NE(aura, nullptr);
    EXPECT_GT(pixels_of({aura}, dressed), 150) << "the ring draws";
    EXPECT_GT(cyan(dressed), 20) << "the weapon wears the tint";

    // The ring sits about the shoulders: its centre lands between the head and the hips on screen.
    const glm::ivec2 ring = pixel_of(aura->global_position());
    const glm::ivec2 head = pixel_of(figure.head->global_position());
    const glm::ivec2 hips = pixel_of(figure.hips->global_position());
    EXPECT_GT(ring.y, head.y);
    EXPECT_LT(ring.y, hips.y);

    QNV38Items::visuals(figure, Variant{{"v38_cosmetic", false}, {"v38_skin", true}});
    tree->step(0.0);
    const engine::Image hidden = render("rift_items_skin_only");
    EXPECT_LT(changed(hidden, plain), changed(dressed, plain)) << "switching the aura off hides the ring";
}

} // namespace
