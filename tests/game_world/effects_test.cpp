// The world's short-lived effects under the null renderer (burst counts by quality profile, every effect
// freeing its nodes when it ends, a beam outliving its zone) and the shots it fires.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/projectile.h"
#include "game/geometry/v151_performance.h"
#include "tests/support/game_tree.h"

using engine::Color;

namespace {

// Calls the world's effect methods directly, finds the node each call put under the zone by its
// name, and checks it at once or after stepping the tree. SetUp builds an idle world for each
// test, named() and cubes() look into the zone, and run() moves time on. Because lookups go by
// name, the loops clear one case's nodes before the next, by removing them or by running past
// their end. The shot test checks the returned projectile instead of looking it up.
class EffectsTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function; the macro makes
        // this one return too, so no world is added to a half-built tree.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
    }

    // The zone's direct children of that name.
    std::vector<engine::Node*> named(const std::string& name) {
        std::vector<engine::Node*> out;
        for (const auto& child : world->zone->get_children()) {
            if (child->name == name) {
                out.push_back(child.get());
            }
        }
        return out;
    }
    // A burst's particles (its tween lies beside them).
    static std::vector<const engine::MeshInstance3D*> cubes(const engine::Node& burst) {
        std::vector<const engine::MeshInstance3D*> out;
        for (const auto& child : burst.get_children()) {
            if (const auto* cube = dynamic_cast<const engine::MeshInstance3D*>(child.get())) {
                out.push_back(cube);
            }
        }
        return out;
    }
    // Steps the frames in small slices so the effects' timers see their ends.
    void run(double seconds) {
        // The 1e-9 slack absorbs rounding in the summed t, so run(0.06) takes six slices and not a
        // seventh when the sum lands just under 0.06.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.01) {
            tree.step(0.01);
        }
    }
};

TEST_F(EffectsTest, ABurstShowsNoMoreParticlesThanTheProfileAllows) {
    struct Case {
        int requested;
        int profile;
        size_t shown;
    };
    // The profiles cap the count at 3, 5, 8 and 16 and leave a smaller request alone: 4 at profile
    // 3 stays 4, but at profile 0 it drops to 3. Zero and negative requests make nothing.
    const std::vector<Case> cases = {
        {18, 0, 3}, {18, 1, 5}, {18, 2, 8}, {18, 3, 16}, {4, 3, 4}, {4, 0, 3}, {0, 3, 0}, {-5, 3, 0},
    };
    for (const Case& c : cases) {
        QNV151Performance::set_current(tree, c.profile);
        world->burst({1.0f, 2.0f, 3.0f}, Color::hex("ff8040"), c.requested);
        const std::vector<engine::Node*> bursts = named("Burst");
        const size_t particles = bursts.empty() ? 0 : cubes(*bursts.back()).size();
        EXPECT_EQ(particles, c.shown) << c.requested << " at profile " << c.profile;
        // Counts the Burst nodes as well as the cubes, since an empty node left in the zone would
        // also show no particles.
        EXPECT_EQ(bursts.size(), c.shown == 0 ? 0u : 1u) << "an empty burst leaves nothing behind";
        for (engine::Node* burst : bursts) {
            // No frame is stepped here, so the burst would still be there to spoil the next case's
            // count. The loop walks the copy from named(), which removing a child does not
            // disturb.
            world->zone->remove_child(burst);
        }
    }
}

TEST_F(EffectsTest, BurstParticlesAreGlowingCubesOfTheColourAtThePosition) {
    QNV151Performance::set_current(tree, 3);
    world->burst({1.0f, 2.0f, 3.0f}, Color::hex("ff8040"), 16);
    const std::vector<const engine::MeshInstance3D*> shown = cubes(*named("Burst").at(0));
    ASSERT_EQ(shown.size(), 16u);
    for (const engine::MeshInstance3D* particle : shown) {
        const engine::MeshInstance3D& cube = *particle;
        const glm::vec3 edge = cube.scale();
        EXPECT_EQ(edge.x, edge.y);
        EXPECT_EQ(edge.x, edge.z);
        EXPECT_GE(edge.x, 0.06f);
        EXPECT_LE(edge.x, 0.14f);
        EXPECT_EQ(cube.position(), glm::vec3(1.0f, 2.0f, 3.0f));
        const auto* material = dynamic_cast<const engine::StandardMaterial*>(cube.material_override.get());
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->albedo_color, Color::hex("ff8040"));
        EXPECT_TRUE(material->emission_enabled);
    }
}

TEST_F(EffectsTest, EveryEffectFreesItsNodesWhenItEnds) {
    struct Case {
        const char* node;
        double seconds;
        std::function<void(QNWorld&)> make;
    };
    const glm::vec3 at{2.0f, 0.0f, -4.0f};
    const std::vector<Case> cases = {
        {"Burst", 0.6, [&](QNWorld& w) { w.burst(at, Color::white(), 6); }},
        {"FloatingText", 0.9, [&](QNWorld& w) { w.floating_text(at, "+3"); }},
        {"WarningRing", 0.42, [&](QNWorld& w) { w.warning_ring(at, 4.0); }},
        {"Beam", 0.16, [&](QNWorld& w) { w.beam(at, at + glm::vec3(0.0f, 0.0f, 6.0f)); }},
        {"Slash", 0.16, [&](QNWorld& w) { w.slash(at); }},
    };
    for (const Case& c : cases) {
        const size_t before = world->zone->get_children().size();
        c.make(*world);
        ASSERT_EQ(named(c.node).size(), 1u) << c.node;
        // Samples 0.03 s on either side of the end: the beam, at 0.16 s, must still be there at
        // 0.13 s and be gone at 0.19 s.
        run(c.seconds - 0.03);
        EXPECT_EQ(named(c.node).size(), 1u) << c.node << " still shows just before its end";
        run(0.06);
        EXPECT_TRUE(named(c.node).empty()) << c.node << " is freed at its end";
        // Compares the whole child count too, so a helper node left behind under another name is
        // caught.
        EXPECT_EQ(world->zone->get_children().size(), before) << c.node;
    }
}

TEST_F(EffectsTest, EachEffectIsHalfwayThroughItsAnimationAtHalfItsTime) {
    const glm::vec3 at{2.0f, 1.0f, -4.0f};
    const auto near = [](const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b) < 0.03f; };
    struct Case {
        const char* node;
        double half;
        std::function<void(QNWorld&)> make;
        std::function<void(engine::Node&)> check;
    };
    const std::vector<Case> cases = {
        {"FloatingText", 0.45, [&](QNWorld& w) { w.floating_text(at, "+3"); },
         [&](engine::Node& n) {
             auto& label = dynamic_cast<engine::Label3D&>(n);
             EXPECT_TRUE(near(label.position(), at + glm::vec3(0.0f, 0.6f, 0.0f))) << "rising 1.2 m";
             EXPECT_NEAR(label.modulate.a, 0.5f, 0.03f) << "fading out";
             EXPECT_NEAR(label.outline_modulate.a, 0.5f, 0.03f) << "its outline too";
         }},
        {"WarningRing", 0.21, [&](QNWorld& w) { w.warning_ring(at, 4.0); },
         [&](engine::Node& n) {
             auto& ring = dynamic_cast<engine::Node3D&>(n);
             EXPECT_EQ(ring.position(), at + glm::vec3(0.0f, 0.05f, 0.0f));
             // Halfway is the mean of the two ends: (4 + 4.8) / 2 = 4.4 across and (0.15 + 0.1) /
             // 2 = 0.125 high.
             EXPECT_TRUE(near(ring.scale(), {4.4f, 0.125f, 4.4f})) << "from 4 x 0.15 to 4.8 x 0.1";
         }},
        {"Slash", 0.08, [&](QNWorld& w) { w.slash(at); },
         [&](engine::Node& n) {
             auto& ring = dynamic_cast<engine::Node3D&>(n);
             EXPECT_NEAR(ring.rotation().x, 0.4f, 1e-5f);
             EXPECT_TRUE(near(ring.scale(), {1.6f, 0.035f, 1.6f})) << "from 1.2 x 0.05 to 2 x 0.02";
         }},
        {"Burst", 0.25, [&](QNWorld& w) { w.burst(at, Color::white(), 8); },
         [&](engine::Node& n) {
             // The bounds take 0.25 s as half of the cubes' flight, not of the 0.6 s after which
             // the node is freed. A rise of 0.5 to 1.6 m thus gives 0.25 to 0.8 m here, with 0.02
             // m of slack.
             for (const engine::MeshInstance3D* cube : cubes(n)) {
                 const glm::vec3 moved = cube->position() - at;
                 EXPECT_LE(std::abs(moved.x), 0.5f + 0.02f);
                 EXPECT_GE(moved.y, 0.25f - 0.02f) << "half of a rise of 0.5 to 1.6 m";
                 EXPECT_LE(moved.y, 0.8f + 0.02f);
                 // Shrinking evenly over 0.6 s would leave 1 - 0.25 / 0.6 = 0.58 of the size by
                 // now. The bound reckons with 0.2 s instead, so it allows 0.67 of the largest
                 // edge, about 0.093.
                 EXPECT_LE(cube->scale().x, 0.14f * (1.0f - 0.2f / 0.6f)) << "shrinking";
             }
         }},
    };
    for (const Case& c : cases) {
        c.make(*world);
        run(c.half);
        engine::Node* node = named(c.node).at(0);
        SCOPED_TRACE(c.node);
        c.check(*node);
        // One more second outlasts the longest effect, 0.9 s, so no case leaves its nodes to the
        // next.
        run(1.0);
    }
}

TEST_F(EffectsTest, ABeamWhoseZoneEndedFirstDoesNothingAtItsTimer) {
    world->beam({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 5.0f});
    const engine::NodeRef<engine::Node> beam(named("Beam").at(0));
    engine::Node3D* old_zone = world->zone.get();
    old_zone->queue_free();
    // Carries out the queued free while the beam's 0.16 s timer is still pending, which is the
    // order this test is about.
    tree.step(0.05);
    EXPECT_EQ(beam.get(), nullptr) << "gone with its zone";
    auto* next = world->add_new<engine::Node3D>("NextZone");
    world->zone = next;
    // With the 0.05 s above this reaches 0.35 s, well past the beam's end, so a timer that still
    // touched the zone would have done so.
    run(0.3);
    EXPECT_EQ(world->zone.get(), next) << "the timer leaves the new zone alone";
}

TEST_F(EffectsTest, WithoutAZoneNothingIsMade) {
    world->zone->queue_free();
    // A step of no time still carries out the queued free, so the zone reference is null before
    // the effects are asked for.
    tree.step(0.0);
    ASSERT_EQ(world->zone.get(), nullptr);
    // Counts the world's own children, to catch an effect that attaches itself to the world when
    // there is no zone.
    const size_t children = world->get_children().size();
    world->burst({}, Color::white(), 5);
    world->floating_text({}, "x");
    world->warning_ring({}, 2.0);
    world->beam({}, {1.0f, 0.0f, 0.0f});
    world->slash({});
    EXPECT_EQ(world->shoot({}, {0.0f, 0.0f, 1.0f}, "bow", 5.0, 30.0, 40.0, false, nullptr), nullptr);
    EXPECT_EQ(world->get_children().size(), children);
}

TEST_F(EffectsTest, AShotCarriesItsWeaponDamageAndRangeAndIgnoresItsOwner) {
    auto* owner = world->zone->add_new<engine::StaticBody3D>("Shooter");
    struct Case {
        glm::vec3 direction;
        bool hostile;
        glm::vec3 flies;
    };
    // Directions are brought to length one: (0, 0, 4) becomes (0, 0, 1), and (3, 4, 0), of length
    // 5, becomes (0.6, 0.8, 0).
    const std::vector<Case> cases = {
        {{0.0f, 0.0f, 4.0f}, false, {0.0f, 0.0f, 1.0f}},
        {{3.0f, 4.0f, 0.0f}, true, {0.6f, 0.8f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, true, {0.0f, 0.0f, -1.0f}}, // no direction: straight ahead, never NaN
    };
    for (const Case& c : cases) {
        QNProjectile* shot =
            world->shoot({1.0f, 1.5f, 2.0f}, c.direction, "crossbow", 14.0, 38.0, 55.0, c.hostile, owner);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->get_parent(), world->zone.get());
        EXPECT_EQ(shot->global_position(), glm::vec3(1.0f, 1.5f, 2.0f));
        EXPECT_NEAR(glm::distance(shot->direction, c.flies), 0.0f, 1e-6f);
        EXPECT_EQ(shot->weapon, "crossbow");
        EXPECT_EQ(shot->damage, 14.0);
        EXPECT_EQ(shot->speed, 38.0);
        EXPECT_EQ(shot->remaining, 55.0);
        EXPECT_EQ(shot->hostile, c.hostile);
        EXPECT_EQ(shot->owner_rid.get(), owner);
    }
}

TEST_F(EffectsTest, ARisingTextShowsTheTextInItsColourAndAtMostItsFontSizeOnScreen) {
    world->floating_text({0.0f, 3.0f, 2.0f}, "+2 Piatră");
    const auto* label = dynamic_cast<const engine::Label3D*>(named("FloatingText").at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "+2 Piatră");
    EXPECT_EQ(label->font_size, 32);
    // Leaves alpha out, as that is the channel the text fades by.
    EXPECT_EQ(label->modulate.rgb(), Color::hex("fff1af").rgb());
    EXPECT_EQ(label->position(), glm::vec3(0.0f, 3.0f, 2.0f));
    EXPECT_EQ(label->max_screen_scale, 1.0f) << "close up it keeps its font size instead of covering the view";
}

} // namespace
