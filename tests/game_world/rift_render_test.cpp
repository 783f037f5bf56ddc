// A rift portal up close on screen (SDL's offscreen driver): its core adds cyan light over what lies behind it,
// its jagged ring shows around the oval, and the frame is kept as an artefact.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/image/color.h"
#include "game/core/game.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/rift.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

using engine::Color;

namespace {

class RiftRender : public render_test::WorldRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        world->player->set_visible(false);
        camera->look_at_from_position({0.0f, 2.3f, 6.5f}, {0.0f, 2.3f, 0.0f});
    }

    // How far a pixel moved from the same pixel without the portal.
    static glm::vec3 gain(const engine::Image& with, const engine::Image& without, glm::ivec2 p) {
        return with.pixel(p.x, p.y).rgb() - without.pixel(p.x, p.y).rgb();
    }
};

} // namespace

TEST_F(RiftRender, ThePortalUpCloseAddsCyanLightInItsOvalAndItsRing) {
    const engine::Image empty = render();
    auto* rift = world->zone->add_new<QNRift>();
    tree->step(0.0);
    const engine::Image frame = render("rift_portal_close");
    ASSERT_EQ(rift->color(), QNRift::RIFT_COLOR);

    // Inside the oval, between its middle and the ring: the core's light only.
    for (const glm::vec3 at :
         {glm::vec3(0.0f, 2.3f, 0.0f), glm::vec3(0.6f, 3.0f, 0.0f), glm::vec3(-0.6f, 1.6f, 0.0f)}) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        const glm::vec3 added = gain(frame, empty, pixel_of(at));
        const glm::vec3 shown = frame.pixel(pixel_of(at).x, pixel_of(at).y).rgb();
        EXPECT_GT(added.r + added.g + added.b, 0.2f) << "the core adds light";
        EXPECT_GT(shown.g, shown.r + 0.1f)
            << "cyan, not white or orange: " << shown.r << " " << shown.g << " " << shown.b;
        EXPECT_GT(shown.b, shown.r + 0.1f);
        EXPECT_NEAR(shown.g, shown.b, 0.12f);
    }
    // The ring's rightmost segment crosses y = 2.3 near x = 1.5 (its radius factor lies within 0.89..1.11).
    float ring_green = 0.0f;
    for (float x = 1.25f; x <= 1.75f; x += 0.01f) {
        ring_green = std::max(ring_green, gain(frame, empty, pixel_of({x, 2.3f, 0.0f})).g);
    }
    EXPECT_GT(ring_green, 0.2f) << "the glowing ring shows";
    // Beside the portal and its shards the sky is as it was.
    const glm::vec3 beside = gain(frame, empty, pixel_of({-3.4f, 3.8f, 0.0f}));
    EXPECT_LT(std::abs(beside.r) + std::abs(beside.g) + std::abs(beside.b), 0.05f) << "the sky above is untouched";
}
