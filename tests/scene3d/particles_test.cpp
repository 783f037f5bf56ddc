// The CPU particle emitter: where particles start and how they fly, how many live, the run-ahead, one-shot
// bursts, the same particles for the same seed however the frames cut the time, and the instances drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/particles.h"
#include "engine/scene3d/render_scene.h"

using namespace engine;

namespace {

// Drives emitters by hand with fixed time steps and checks the particle slots, the live count and
// the instances they are drawn as. The emitter helper gives each test a particle source without
// gravity, so paths are straight unless a test sets a pull of its own. Tests set the remaining
// fields first, then start the emission and advance the time. Only the last test lets the scene
// tree move the particles.
class ParticlesTest : public ::testing::Test {
protected:
    Particles3D* emitter(int amount, double lifetime) {
        auto* p = tree.root()->add_new<Particles3D>();
        p->amount = amount;
        p->lifetime = lifetime;
        p->gravity = glm::vec3(0.0f);
        p->set_draw_mesh(Mesh::box(glm::vec3(0.1f)));
        return p;
    }
    // Skips dead slots and keeps slot order, so two lists of equal length can be compared entry by
    // entry.
    static std::vector<glm::vec3> alive_positions(const Particles3D& p) {
        std::vector<glm::vec3> out;
        for (const auto& q : p.particles()) {
            if (q.alive) {
                out.push_back(q.position);
            }
        }
        return out;
    }

    SceneTree tree;
};

} // namespace

TEST_F(ParticlesTest, ParticlesStartInsideTheBoxAroundTheEmitter) {
    Particles3D* p = emitter(64, 10.0);
    p->one_shot = true;
    p->emission_box_extents = {7.0f, 0.2f, 3.0f};
    p->set_position({100, 10, -50});
    p->set_emitting(true);
    p->advance(0.01);
    ASSERT_EQ(p->alive_count(), 64);
    // The limits start inside out, so the first particle replaces both.
    glm::vec3 lo(1e9f);
    glm::vec3 hi(-1e9f);
    for (const glm::vec3& q : alive_positions(*p)) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // The emitter's position plus and minus the extents, which are half sizes: 100 - 7 = 93 and
    // 100 + 7 = 107 in x, and likewise for y and z.
    EXPECT_GE(lo.x, 93.0f);
    EXPECT_LE(hi.x, 107.0f);
    EXPECT_GE(lo.y, 9.8f);
    EXPECT_LE(hi.y, 10.2f);
    EXPECT_GE(lo.z, -53.0f);
    EXPECT_LE(hi.z, -47.0f);
    EXPECT_GT(hi.x - lo.x, 10.0f) << "spread over the box, not heaped in its middle";
}

TEST_F(ParticlesTest, DirectionsStayWithinTheSpreadAndSpeedsWithinTheRange) {
    struct Case {
        float spread;
        float min_speed, max_speed;
    };
    const Case cases[] = {{0.0f, 5.0f, 5.0f}, {5.0f, 11.0f, 14.0f}, {45.0f, 1.0f, 2.0f}, {180.0f, 3.0f, 3.0f}};
    // The emitter gets the same direction unnormalised, so the test also shows that its length
    // does not change the speeds.
    const glm::vec3 direction = glm::normalize(glm::vec3(0.12f, -1.0f, 0.08f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread);
        Particles3D* p = emitter(200, 5.0);
        p->one_shot = true;
        p->direction = {0.12f, -1.0f, 0.08f};
        p->spread_degrees = c.spread;
        p->initial_velocity_min = c.min_speed;
        p->initial_velocity_max = c.max_speed;
        p->set_emitting(true);
        p->advance(0.01);
        float widest = 0.0f;
        for (const auto& q : p->particles()) {
            ASSERT_TRUE(q.alive);
            const float speed = glm::length(q.velocity);
            EXPECT_GE(speed, c.min_speed - 1e-3f);
            EXPECT_LE(speed, c.max_speed + 1e-3f);
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // gives NaN; the clamp prevents that.
            const float angle =
                glm::degrees(std::acos(std::clamp(glm::dot(q.velocity / speed, direction), -1.0f, 1.0f)));
            EXPECT_LE(angle, c.spread + 0.05f);
            widest = std::max(widest, angle);
        }
        // The upper limit alone would also pass if all particles flew straight ahead. Of 200
        // particles at a spread of 45 degrees, at least one must be 36 degrees or more off the
        // axis.
        EXPECT_GE(widest, c.spread * 0.8f) << "the whole cone is used";
        p->queue_free();
    }
}

TEST_F(ParticlesTest, GravityBendsTheFlight) {
    Particles3D* p = emitter(1, 5.0);
    p->one_shot = true;
    p->gravity = {0.0f, -8.0f, 0.0f};
    p->direction = {1, 0, 0};
    p->spread_degrees = 0.0f;
    p->initial_velocity_min = p->initial_velocity_max = 2.0f;
    p->set_emitting(true);
    // One single step of half a second: x is 2 * 0.5 = 1. The exact result in y shows that the
    // path is solved in closed form, since adding the new velocity of -4 over the step would give
    // -2.
    p->advance(0.5);
    const auto& q = p->particles()[0];
    EXPECT_NEAR(q.position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(q.position.y, -1.0f, 1e-4f) << "half of 8 m/s² times 0.5 s squared";
    EXPECT_NEAR(q.velocity.y, -4.0f, 1e-4f);
}

TEST_F(ParticlesTest, AContinuousEmitterKeepsItsAmountAliveAndStopsGently) {
    Particles3D* p = emitter(10, 1.0);
    p->set_emitting(true);
    p->advance(0.0);
    EXPECT_EQ(p->alive_count(), 1) << "spread over the lifetime: one particle at the start";
    // Ten particles over a lifetime of 1 s start 0.1 s apart, so after 0.45 s those of 0, 0.1,
    // 0.2, 0.3 and 0.4 s are alive.
    p->advance(0.45);
    EXPECT_EQ(p->alive_count(), 5);
    p->advance(1.0);
    EXPECT_EQ(p->alive_count(), 10);
    p->advance(3.7);
    EXPECT_EQ(p->alive_count(), 10) << "each dead particle is replaced";
    p->set_emitting(false);
    EXPECT_EQ(p->alive_count(), 10) << "stopping kills nothing";
    // No slot is refilled any more, and the particles run out in the order they started. The
    // youngest was born just before the stop, so all are gone once more than a full lifetime has
    // passed, here 0.55 + 0.5 s.
    p->advance(0.55);
    EXPECT_GT(p->alive_count(), 0);
    EXPECT_LT(p->alive_count(), 10);
    p->advance(0.5);
    EXPECT_EQ(p->alive_count(), 0);
}

TEST_F(ParticlesTest, TheRunAheadStartsAFullRain) {
    struct Case {
        double preprocess;
        int alive;
    };
    // A new particle starts every 1/96 s. A run-ahead of 0.6 s covers 57.6 of these gaps, and with
    // the one at time 0 that makes 58. After 5 s all 96 slots are in use.
    const Case cases[] = {{0.0, 1}, {0.6, 58}, {5.0, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preprocess);
        Particles3D* p = emitter(96, 1.0);
        p->preprocess = c.preprocess;
        // The run-ahead happens inside this call, so its length has to be set before, and the
        // count is right without any advance.
        p->set_emitting(true);
        EXPECT_EQ(p->alive_count(), c.alive);
        p->queue_free();
    }
}

TEST_F(ParticlesTest, AOneShotBurstLeavesAtOnceAndEndsOnce) {
    Particles3D* p = emitter(18, 0.6);
    p->one_shot = true;
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    p->set_emitting(true);
    p->advance(0.05);
    EXPECT_EQ(p->alive_count(), 18);
    // The total of 0.65 s is past the lifetime of 0.6 s, so the whole burst dies in this step,
    // emission ends by itself and the signal fires once.
    p->advance(0.6);
    EXPECT_EQ(p->alive_count(), 0);
    EXPECT_FALSE(p->is_emitting());
    EXPECT_EQ(finished, 1);
    p->advance(2.0);
    EXPECT_EQ(p->alive_count(), 0) << "no second round";
    EXPECT_EQ(finished, 1);
    // Emission had switched itself off, so the restart must turn it on again as well as reset the
    // time.
    p->restart();
    p->advance(0.05);
    EXPECT_EQ(p->alive_count(), 18) << "a restart bursts again";
}

TEST_F(ParticlesTest, TheSameSeedGivesTheSameParticlesHoweverTheFramesCutTheTime) {
    const int cuts[] = {1, 7, 60};
    std::vector<glm::vec3> first;
    for (int cut : cuts) {
        SCOPED_TRACE(cut);
        Particles3D* p = emitter(24, 1.3);
        p->seed = 77;
        p->emission_box_extents = {2, 2, 2};
        p->gravity = {0, -3, 0};
        p->initial_velocity_min = 1.0f;
        p->initial_velocity_max = 4.0f;
        p->set_emitting(true);
        for (int i = 0; i < cut; ++i) {
            // Each run covers the same 3 s, in 1, 7 or 60 steps. That is more than two lifetimes
            // of 1.3 s, so slots are reused on the way and their later rounds must agree too.
            p->advance(3.0 / cut);
        }
        const auto now = alive_positions(*p);
        if (first.empty()) {
            first = now;
        }
        // Fatal, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(now.size(), first.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(glm::distance(now[i], first[i]), 0.0f, 1e-3f);
        }
        p->queue_free();
    }
    Particles3D* other = emitter(24, 1.3);
    other->seed = 78;
    other->emission_box_extents = {2, 2, 2};
    other->set_emitting(true);
    other->advance(3.0);
    EXPECT_NE(alive_positions(*other)[0], first[0]) << "another seed, other particles";
}

TEST_F(ParticlesTest, EachRoundOfASlotStartsSomewhereElse) {
    Particles3D* p = emitter(1, 1.0);
    p->emission_box_extents = {5, 5, 5};
    p->set_emitting(true);
    std::vector<glm::vec3> starts;
    for (int round = 0; round < 4; ++round) {
        starts.push_back(p->particles()[0].position);
        // One step is exactly one lifetime, so the only slot has just begun its next round when
        // its position is read again.
        p->advance(1.0);
    }
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GT(glm::distance(starts[i], starts[i - 1]), 0.01f) << "round " << i;
    }
}

TEST_F(ParticlesTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesFollowIt) {
    struct Case {
        bool local;
        float x_after_move;
    };
    const Case cases[] = {{false, 0.0f}, {true, 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        Particles3D* p = emitter(1, 5.0);
        p->one_shot = true;
        p->local_coords = c.local;
        p->set_emitting(true);
        p->advance(0.1);
        p->set_position({10, 0, 0});
        p->advance(0.1);
        // Instance transforms are relative to the emitter, so its own transform is applied to get
        // the drawn place. A world particle born at 0 needs an instance x of -10 after the move to
        // stay at 0; a local one keeps 0 and is drawn at 10.
        const glm::vec3 drawn = p->global_transform().xform(p->multimesh->instance_transform(0).origin);
        EXPECT_NEAR(drawn.x, c.x_after_move, 1e-4f);
        p->queue_free();
    }
}

TEST_F(ParticlesTest, TheRendererDrawsTheLiveParticlesAsInstancesOfOneMesh) {
    auto* camera = tree.root()->add_new<Camera3D>();
    camera->set_position({0, 0, 20});
    Particles3D* p = emitter(30, 1.0);
    p->set_emitting(true);
    // Here the tree's frame step advances the emitter, with no direct call.
    tree.step(0.5);
    const int alive = p->alive_count();
    ASSERT_GT(alive, 0);
    EXPECT_EQ(p->multimesh->drawn_count(), alive);
    const RenderStats& stats = tree.service<RenderScene>().draw();
    // The live particles share one draw call, and dead slots must not be counted as instances.
    EXPECT_EQ(stats.draw_calls, 1);
    EXPECT_EQ(stats.instances, alive);
}
