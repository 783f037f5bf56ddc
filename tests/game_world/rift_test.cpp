// The rift portal under the null renderer: its colour rules, what it builds, how it sleeps beyond 80 m of the
// player, and how its hum follows the sound setting, the game's start and the pause.
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/scene3d/material.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/rift.h"
#include "tests/support/game_tree.h"

using engine::Color;

namespace {

// Portals are placed in a playing world, the tree is stepped by hand in tenths of a second, and
// the nodes they built are inspected. The player is held still at a chosen distance, since
// distance decides whether a portal is awake. Colour and sound conditions are set before a portal
// is added, because it takes its colour and starts its hum on entering the scene. The later
// fixture adds an audio device, so playback itself can be checked as well as volume.
constexpr double FRAME = 0.1;

class RiftTest : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        // Without this the player's physics could move it between steps and change the distance a
        // test has set.
        world->player->set_physics_process(false);
        stand_at(10.0f);
    }

    // The player this far from the portal's origin, along x.
    void stand_at(float distance) { world->player->set_global_position({distance, 0.0f, 0.0f}); }

    // Both fields are set while the rift is still outside the tree, since later changes do not
    // alter its colour. The zone takes ownership, and the returned pointer is only borrowed. The
    // default override has zero alpha, which counts as none.
    QNRift* place(bool error = false, Color override_color = Color(0.0f, 0.0f, 0.0f, 0.0f)) {
        auto rift = std::make_unique<QNRift>();
        rift->error_rift = error;
        rift->override_color = override_color;
        return world->zone->add(std::move(rift));
    }

    // Copies the positions out, so a snapshot taken before a step can be compared with the shards
    // after it.
    static std::vector<glm::vec3> shard_positions(const QNRift& rift) {
        std::vector<glm::vec3> out;
        for (const QNRift::Shard& shard : rift.shards) {
            out.push_back(shard.node->position());
        }
        return out;
    }
};

TEST_F(RiftTest, TheColourIsTheOverrideWhenItShowsElseByTheErrorFlag) {
    struct Case {
        const char* name;
        Color override_color;
        bool error;
        Color want;
    };
    const Color golden = Color::hex("ffca64");
    const Color clear{0.0f, 0.0f, 0.0f, 0.0f};
    // Alpha alone decides whether an override applies: 0.01 is enough to beat the error flag,
    // while zero alpha falls through to the flag.
    const std::vector<Case> cases = {
        {"golden override", golden, false, golden},
        {"golden override on an error rift", golden, true, golden},
        {"clear override on an error rift", clear, true, Color::hex("ff9b65")},
        {"ordinary", clear, false, Color::hex("6be6e8")},
        {"a faint override still counts", Color(0.2f, 0.4f, 0.6f, 0.01f), true, Color(0.2f, 0.4f, 0.6f, 0.01f)},
    };
    for (const Case& c : cases) {
        QNRift* rift = place(c.error, c.override_color);
        EXPECT_EQ(rift->color(), c.want) << c.name;
        EXPECT_EQ(rift->light->light_color, c.want) << c.name;
        const auto* core = dynamic_cast<const engine::ShaderMaterial*>(rift->core->material_override.get());
        ASSERT_NE(core, nullptr) << c.name;
        EXPECT_EQ(std::get<Color>(core->get_shader_parameter("tint")), c.want) << c.name;
        const auto& segment = *rift->rings.at(1)->get_children().front();
        const auto* ring = dynamic_cast<const engine::StandardMaterial*>(
            dynamic_cast<const engine::MeshInstance3D&>(segment).material_override.get());
        ASSERT_NE(ring, nullptr) << c.name;
        // Only red, green and blue are compared, so the ring material's alpha is left free.
        EXPECT_EQ(ring->albedo_color.rgb(), c.want.rgb()) << c.name << ": the rings glow in it too";
        rift->queue_free();
    }
}

TEST_F(RiftTest, TheColourIsReadOnceAsThePortalEntersTheScene) {
    QNRift* rift = place();
    // These changes come after the portal has entered the scene; read again on the step, they
    // would turn it golden.
    rift->error_rift = true;
    rift->override_color = Color::hex("ffca64");
    tree.step(FRAME);
    EXPECT_EQ(rift->color(), QNRift::RIFT_COLOR);
    EXPECT_EQ(rift->light->light_color, QNRift::RIFT_COLOR);
}

TEST_F(RiftTest, TheBreachIsAnErrorRiftAndARiftInteractableAnOrdinaryOne) {
    world->add_rift({5.0f, 0.0f, 5.0f}, 2, "Era 2", 0.5);
    const auto* ordinary = dynamic_cast<const QNRift*>(world->interactables.back().node.get());
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(ordinary->color(), QNRift::RIFT_COLOR);
    world->spawn_breach();
    const auto* breach = dynamic_cast<const QNRift*>(world->breach.get());
    ASSERT_NE(breach, nullptr);
    EXPECT_EQ(breach->color(), QNRift::ERROR_COLOR);
}

TEST_F(RiftTest, ThePortalBuildsTwoJaggedRingsTwelveShardsALightAndAHum) {
    QNRift* rift = place();
    ASSERT_EQ(rift->rings.size(), 2u);
    for (const auto& ring : rift->rings) {
        ASSERT_EQ(ring->get_children().size(), 24u);
        float widest = 0.0f;
        float tallest = 0.0f;
        for (const auto& child : ring->get_children()) {
            // A segment's position is its midpoint. The largest offsets must fall between 1.44 and
            // 1.665 across and between 2.277 and 2.553 upwards.
            const glm::vec3 p = dynamic_cast<const engine::Node3D&>(*child).position();
            widest = std::max(widest, std::abs(p.x));
            tallest = std::max(tallest, std::abs(p.y));
        }
        // Jagged: the segments' midpoints reach past the plain ellipse of 1.5 by 2.3 in places.
        EXPECT_GT(widest, 1.5f * 0.96f);
        EXPECT_LT(widest, 1.5f * 1.11f);
        EXPECT_GT(tallest, 2.3f * 0.99f);
        EXPECT_LT(tallest, 2.3f * 1.11f);
    }
    for (size_t layer = 0; layer < 2; ++layer) {
        for (const auto& child : rift->rings[layer]->get_children()) {
            // Layer 0 lies at z = 0 and layer 1 at 0.14.
            EXPECT_FLOAT_EQ(dynamic_cast<const engine::Node3D&>(*child).position().z, 0.14f * layer)
                << "the second ring stands in front of the first";
        }
    }
    ASSERT_EQ(rift->shards.size(), 12u);
    for (const QNRift::Shard& shard : rift->shards) {
        const float size = shard.node->scale().x;
        EXPECT_GE(size, 0.16f);
        EXPECT_LE(size, 0.39f);
        // This is the ellipse equation with its centre 2.2 up and half-axes of 2.2 and 2.6. A
        // shard at (2.2, 2.2) gives 1 + 0, and one at (0, 4.8) gives 0 + 1.
        EXPECT_NEAR((shard.base.x / 2.2f) * (shard.base.x / 2.2f) +
                        ((shard.base.y - 2.2f) / 2.6f) * ((shard.base.y - 2.2f) / 2.6f),
                    1.0f, 1e-4)
            << "on the ellipse around the oval";
    }
    EXPECT_FLOAT_EQ(rift->light->light_energy, 1.8f);
    EXPECT_FLOAT_EQ(rift->light->omni_range, 10.0f);
    ASSERT_NE(rift->hum.get(), nullptr);
    EXPECT_EQ(rift->hum->volume_db, -12.0);
    EXPECT_TRUE(rift->hum->positional);
    EXPECT_EQ(rift->hum->max_distance, 25.0) << "heard up to 25 m";
    EXPECT_EQ(rift->hum->unit_size, 4.0);
    EXPECT_EQ(rift->hum->source_position(), rift->global_position()) << "from the portal";
}

TEST_F(RiftTest, BeyondEightyMetresThePortalIsDarkSilentAndStill) {
    struct Case {
        float distance;
        bool awake;
    };
    // The two distances bracket the 80 m limit closely from either side; exactly 80 is not tested.
    for (const Case& c : {Case{79.0f, true}, Case{81.0f, false}}) {
        QNRift* rift = place();
        // The player is moved before the first step, so a portal that should sleep never gets a
        // step within range.
        stand_at(c.distance);
        tree.step(FRAME);
        // Snapshots follow one step, so the comparison measures ongoing movement and not the
        // change from the built pose to the first animated one.
        const std::vector<glm::vec3> before = shard_positions(*rift);
        const glm::vec3 spin = rift->shards[0].node->rotation();
        const float ring_sway = rift->rings[0]->rotation().z;
        for (int i = 0; i < 5; ++i) {
            tree.step(FRAME);
        }
        EXPECT_EQ(rift->light->is_visible(), c.awake) << c.distance;
        EXPECT_EQ(rift->hum->volume_db, c.awake ? -12.0 : -80.0) << c.distance;
        EXPECT_EQ(shard_positions(*rift) != before, c.awake) << c.distance << ": the shards bob";
        EXPECT_EQ(rift->shards[0].node->rotation() != spin, c.awake) << c.distance << ": and tumble";
        EXPECT_EQ(rift->rings[0]->rotation().z != ring_sway, c.awake) << c.distance << ": the rings sway";
        // One step before the snapshots and five after make 6 × 0.1 = 0.6 seconds when awake.
        // Asleep, the clock stays at zero, so it does not advance while the portal is out of
        // range.
        EXPECT_NEAR(rift->clock, c.awake ? 0.6 : 0.0, 1e-9) << c.distance;
        rift->queue_free();
    }
}

TEST_F(RiftTest, WhilePausedTheHumIsMutedButThePortalMoves) {
    QNRift* rift = place();
    tree.step(FRAME);
    game->paused = true;
    const std::vector<glm::vec3> before = shard_positions(*rift);
    tree.step(FRAME);
    EXPECT_EQ(rift->hum->volume_db, -80.0);
    EXPECT_NE(shard_positions(*rift), before);
    // The clock has run for two steps, one of them paused, so it stands at 0.2: 1.4 + 0.3 ×
    // sin(0.6) is about 1.569. Had the pause stopped it, the sine would be taken of 0.3.
    EXPECT_NEAR(rift->light->light_energy, 1.4 + 0.3 * std::sin(3.0 * 0.2), 1e-5) << "the light pulses";
    game->paused = false;
    tree.step(FRAME);
    EXPECT_EQ(rift->hum->volume_db, -12.0);
}

// With the dummy audio driver, so that the hum really plays.
class RiftHum : public RiftTest {
protected:
    std::shared_ptr<engine::AudioDevice> device;

    void SetUp() override {
        // The driver has to be chosen before the device is opened, and the final 1 replaces a
        // value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NO_FATAL_FAILURE(RiftTest::SetUp());
        device = engine::AudioDevice::open();
        if (!device) {
            GTEST_SKIP() << "no dummy audio driver";
        }
        // The sound is registered before a test places a portal, so the hum can find it when it is
        // built.
        game->sounds["RiftHum"] = engine::Sound::load(engine::asset_path("assets/audio/RiftHum.wav"));
        ASSERT_NE(game->sounds["RiftHum"], nullptr);
    }
};

TEST_F(RiftHum, TheHumPlaysAndStartsAgainOnlyWithSoundEffectsOnInAStartedGame) {
    struct Case {
        const char* name;
        bool sfx;
        bool started;
        bool plays;
    };
    const std::vector<Case> cases = {
        {"sound effects on", true, true, true},
        {"sound effects off", false, true, false},
        {"before the game starts", true, false, false},
    };
    for (const Case& c : cases) {
        game->settings["sfx"] = c.sfx;
        // Both conditions are in place before the portal is added, because playback is checked at
        // once, without a step.
        game->started = c.started;
        QNRift* rift = place();
        engine::AudioPlayer* hum = rift->hum.get();
        EXPECT_EQ(hum->sound(), game->sounds["RiftHum"]) << c.name;
        EXPECT_EQ(hum->playing(), c.plays) << c.name << ": at once";
        tree.step(FRAME);
        EXPECT_EQ(hum->volume_db, c.plays ? -12.0 : -80.0) << c.name;
        hum->stop();
        // The hum is stopped and its end signalled by hand, so the test need not wait for the
        // sound to run out. Playing again afterwards shows that the handler restarted it, and that
        // it checks the same conditions as the first start.
        hum->finished.emit();
        EXPECT_EQ(hum->playing(), c.plays) << c.name << ": again when it ends";
        rift->queue_free();
        tree.step(FRAME);
    }
}

TEST_F(RiftHum, LeavingTheSceneStopsTheHum) {
    QNRift* rift = place();
    engine::AudioPlayer* hum = rift->hum.get();
    ASSERT_TRUE(hum->playing());
    // The returned owner is kept in a local, so the portal outlives its removal and the hum can
    // still be read on the next line.
    std::unique_ptr<engine::Node> detached = world->zone->remove_child(rift);
    EXPECT_FALSE(hum->playing());
}

} // namespace
