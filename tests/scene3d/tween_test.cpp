// Property tweens: tracks that run side by side from a start to an end value, tweens that go with their node,
// and tracks whose node or material went first, which are left alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/tween.h"

using namespace engine;

namespace {

// Steps a scene tree in fixed frames of 0.05 s and reads node, label and material values back to
// check how tweens change them. Values move only when the tree is stepped, so run() is the clock
// of these tests, and the figures expected follow from the sum of its calls. Tracks are added to a
// tween by chained calls, and the tween belongs to the node given to Tween::on, which need not be
// the node or material a track changes. Tests that outlive a node watch it through a NodeRef,
// since the raw pointer dangles once it is freed.
constexpr double FRAME = 0.05;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { box = tree.root()->add_new<Node3D>("box"); }
    // Frames of FRAME seconds.
    void run(double seconds) {
        // The margin keeps rounding in the summed t from adding a frame: run(0.25) is exactly 5
        // steps. A length that is no multiple of a frame is rounded up, so 0.12 would be 3 steps.
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME) {
            tree.step(FRAME);
        }
    }

    SceneTree tree;
    // Owned by the tree. A test that lets the box be freed must not touch this pointer again
    // before it puts a new node here.
    Node3D* box = nullptr;
};

// One track of each kind, read back as a single number: its start, its middle and its end.
struct TrackCase {
    const char* name;
    // Starts the case's track, 1 s long. The last argument is where the "value" case writes; the
    // other cases ignore it.
    std::function<void(Tween&, Node3D*, const std::shared_ptr<StandardMaterial>&,
                       const std::shared_ptr<ShaderMaterial>&, float*)>
        add;
    // Picks the one component that the track moves; the float is the test's own variable, read by
    // the "value" case alone.
    std::function<float(Node3D*, const StandardMaterial&, const ShaderMaterial&, float)> read;
    // Expected at 0 s, at 0.5 s and after the track's full second.
    float from, middle, to;
};

const TrackCase TRACK_CASES[] = {
    {"position",
     [](Tween& t, Node3D* n, auto&, auto&, float*) {
         t.position(n, {0, 0, 0}, {0, 4, 0}, 1.0);
     },
     [](Node3D* n, auto&, auto&, float) { return n->position().y; }, 0.0f, 2.0f, 4.0f},
    {"scale", [](Tween& t, Node3D* n, auto&, auto&, float*) { t.scale(n, glm::vec3(1), glm::vec3(0), 1.0); },
     [](Node3D* n, auto&, auto&, float) { return n->scale().x; }, 1.0f, 0.5f, 0.0f},
    {"rotation",
     [](Tween& t, Node3D* n, auto&, auto&, float*) {
         t.rotation(n, {0, 0, 0}, {0.4f, 0, 0}, 1.0);
     },
     [](Node3D* n, auto&, auto&, float) { return n->rotation().x; }, 0.0f, 0.2f, 0.4f},
    {"alpha", [](Tween& t, Node3D*, auto& m, auto&, float*) { t.alpha(m, 1.0f, 0.0f, 1.0); },
     [](Node3D*, const StandardMaterial& m, auto&, float) { return m.albedo_color.a; }, 1.0f, 0.5f, 0.0f},
    {"albedo",
     [](Tween& t, Node3D*, auto& m, auto&, float*) { t.albedo(m, Color(0, 0, 0, 1), Color(1, 0, 0, 1), 1.0); },
     [](Node3D*, const StandardMaterial& m, auto&, float) { return m.albedo_color.r; }, 0.0f, 0.5f, 1.0f},
    {"label alpha",
     [](Tween& t, Node3D* n, auto&, auto&, float*) {
         // The label is made here as a child of the case's node, and the read function finds it
         // again by type, because a case passes only the node from one to the other.
         auto* label = n->add_new<Label3D>("label");
         t.label_alpha(label, 1.0f, 0.0f, 1.0);
     },
     [](Node3D* n, auto&, auto&, float) {
         const auto* label = n->find_child_of_type<Label3D>();
         EXPECT_EQ(label->outline_modulate.a, label->modulate.a) << "the outline fades with the text";
         return label->modulate.a;
     },
     1.0f, 0.5f, 0.0f},
    {"shader float", [](Tween& t, Node3D*, auto&, auto& s, float*) { t.shader_parameter(s, "glow", 2.0f, 0.0f, 1.0); },
     [](Node3D*, auto&, const ShaderMaterial& s, float) { return std::get<float>(s.get_shader_parameter("glow")); },
     2.0f, 1.0f, 0.0f},
    {"shader colour",
     [](Tween& t, Node3D*, auto&, auto& s, float*) {
         t.shader_parameter(s, "tint", Color(0, 0, 1, 0), Color(0, 0, 1, 1), 1.0);
     },
     [](Node3D*, auto&, const ShaderMaterial& s, float) { return std::get<Color>(s.get_shader_parameter("tint")).a; },
     0.0f, 0.5f, 1.0f},
    {"value",
     [](Tween& t, Node3D* n, auto&, auto&, float* out) {
         // The callback writes through a pointer to a local of the test's loop body, so the track
         // has to be over before that iteration ends. The test runs 1.1 s for a 1 s track.
         t.value(
             n, [out](float v) { *out = v; }, 10.0f, 20.0f, 1.0);
     },
     [](Node3D*, auto&, auto&, float v) { return v; }, 10.0f, 15.0f, 20.0f},
};

} // namespace

// Gives each case a fresh node, fresh materials and its own tween, then samples the value three
// times. All cases share the fixture's tree, so nodes of earlier cases are still there while later
// ones run.
TEST_F(TweenTest, EachKindOfTrackRunsFromItsStartToItsEnd) {
    for (const TrackCase& c : TRACK_CASES) {
        SCOPED_TRACE(c.name);
        auto* node = tree.root()->add_new<Node3D>(c.name);
        auto standard = std::make_shared<StandardMaterial>();
        auto shader = std::make_shared<ShaderMaterial>();
        // Lies outside the 10 to 20 of the "value" case, so a callback that was not called shows.
        float value = -1.0f;
        Tween& t = Tween::on(*node);
        c.add(t, node, standard, shader, &value);
        // No frame has run yet: adding a track must itself apply the start value, or the target
        // would show its old value until the next step.
        EXPECT_NEAR(c.read(node, *standard, *shader, value), c.from, 1e-4f) << "the start value at once";
        run(0.5);
        EXPECT_NEAR(c.read(node, *standard, *shader, value), c.middle, 1e-3f) << "half way";
        // Goes to 1.1 s, past the end, so a value that overshoots its target would be caught.
        run(0.6);
        EXPECT_NEAR(c.read(node, *standard, *shader, value), c.to, 1e-5f) << "exactly the end value";
        EXPECT_FALSE(t.running());
    }
}

TEST_F(TweenTest, TracksRunSideBySideAndTheTweenEndsWithTheLongest) {
    Tween& t = Tween::on(*box);
    int finished = 0;
    t.finished.connect([&] { ++finished; });
    t.position(box, {0, 0, 0}, {1, 0, 0}, 0.5).scale(box, glm::vec3(1), glm::vec3(0), 1.0);
    // A quarter of a second is half of the position track and a quarter of the scale track: 0.5
    // and 1 - 0.25 = 0.75.
    run(0.25);
    EXPECT_NEAR(box->position().x, 0.5f, 1e-3f);
    EXPECT_NEAR(box->scale().x, 0.75f, 1e-3f) << "not waiting for the first track";
    // At 0.75 s the position track has been over for 0.25 s and must hold its end value while the
    // scale goes on.
    run(0.5);
    EXPECT_FLOAT_EQ(box->position().x, 1.0f);
    EXPECT_NEAR(box->scale().x, 0.25f, 1e-3f);
    EXPECT_TRUE(t.running());
    EXPECT_EQ(finished, 0);
    run(0.5);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(finished, 1);
    run(0.5);
    EXPECT_EQ(finished, 1) << "once";
}

TEST_F(TweenTest, EasingShapesTheFractionButKeepsTheEnds) {
    struct Case {
        Ease ease;
        float quarter;
    };
    // The figures are t, t*t, 1 - (1-t)*(1-t) and t*t*(3 - 2t) at t = 0.25. A quarter is used
    // because the middle would not tell Linear from InOut: both give 0.5 there.
    const Case cases[] = {{Ease::Linear, 0.25f}, {Ease::In, 0.0625f}, {Ease::Out, 0.4375f}, {Ease::InOut, 0.15625f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_FLOAT_EQ(ease(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(ease(c.ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(ease(c.ease, 0.25f), c.quarter);
        EXPECT_FLOAT_EQ(ease(c.ease, 2.0f), 1.0f) << "clamped past the end";
    }
}

TEST_F(TweenTest, ADelayedTrackWaitsThenRuns) {
    Tween& t = Tween::on(*box);
    // The last argument is the delay, so the track moves from 0.5 s to 1.0 s.
    t.position(box, {0, 0, 0}, {0, 0, 2}, 0.5, Ease::Linear, 0.5);
    run(0.25);
    EXPECT_FLOAT_EQ(box->position().z, 0.0f);
    // At 0.75 s it is 0.25 s into its 0.5 s, half way from 0 to 2.
    run(0.5);
    EXPECT_NEAR(box->position().z, 1.0f, 1e-3f);
    run(0.3);
    EXPECT_FLOAT_EQ(box->position().z, 2.0f);
}

TEST_F(TweenTest, ATweenGoesWithItsNode) {
    NodeRef<Tween> tween = &Tween::on(*box);
    tween->scale(box, glm::vec3(1), glm::vec3(0), 1.0);
    run(0.2);
    // The free is only queued here; it takes effect in the frame that follows.
    box->queue_free();
    run(FRAME);
    EXPECT_FALSE(tween) << "freed with the node it belongs to";
    // Frames go on after the free, when nothing may step the tween or write to the box any more.
    run(1.0);
}

TEST_F(TweenTest, ATrackWhoseTargetIsGoneDoesNothingAndTheOthersRunOn) {
    auto* other = tree.root()->add_new<Node3D>("other");
    auto material = std::make_shared<StandardMaterial>();
    auto gone_material = std::make_shared<StandardMaterial>();
    Tween& t = Tween::on(*box);
    // The tween sits on the box while its tracks change another node and two materials, so it
    // outlives the targets that go.
    t.position(other, {0, 0, 0}, {5, 0, 0}, 1.0).alpha(gone_material, 1.0f, 0.0f, 1.0).alpha(material, 1.0f, 0.0f, 1.0);
    run(0.2);
    other->queue_free();
    // Watches without owning: the test gives up its only strong reference next, so expiry then
    // shows that the track holds none.
    const std::weak_ptr<StandardMaterial> watch = gone_material;
    gone_material.reset();
    EXPECT_TRUE(watch.expired()) << "a tween never keeps a material alive";
    // Makes 0.5 s in all, half way for the track that is left.
    run(0.3);
    EXPECT_NEAR(material->albedo_color.a, 0.5f, 1e-3f);
    EXPECT_TRUE(t.running());
    run(0.6);
    EXPECT_FALSE(t.running());
    EXPECT_FLOAT_EQ(material->albedo_color.a, 0.0f);
}

// A track whose node or material went ends there: the tween does not wait out its length.
TEST_F(TweenTest, ATrackWhoseTargetIsGoneEndsWithoutWaitingOutItsLength) {
    auto* other = tree.root()->add_new<Node3D>("other");
    auto material = std::make_shared<StandardMaterial>();
    auto shader = std::make_shared<ShaderMaterial>();
    auto* label = tree.root()->add_new<Label3D>("label");
    Tween& t = Tween::on(*box);
    t.position(other, {0, 0, 0}, {5, 0, 0}, 10.0)
        .albedo(material, Color(0, 0, 0, 1), Color(1, 0, 0, 1), 10.0)
        .shader_parameter(shader, "glow", 2.0f, 0.0f, 10.0)
        .label_alpha(label, 1.0f, 0.0f, 10.0);
    run(0.2);
    other->queue_free();
    label->queue_free();
    material.reset();
    shader.reset();
    // Only 0.4 s of the 10 s have passed by the end of this run, so the tween can have stopped
    // only because its targets went.
    run(0.2);
    EXPECT_FALSE(t.running()) << "every target is gone";
}

TEST_F(TweenTest, FreeWhenDoneFreesTheTargetAtTheEndOnly) {
    NodeRef<Node3D> ref = box;
    Tween::on(*box).scale(box, glm::vec3(1), glm::vec3(0), 0.5).free_when_done(box);
    run(0.4);
    EXPECT_TRUE(ref);
    // The track ends at 0.5 s, inside this stretch; at 0.4 s the node still had to be there.
    run(0.2);
    tree.step(FRAME);
    EXPECT_FALSE(ref);
}

TEST_F(TweenTest, ATrackAddedAfterTheTweenEndedStillRuns) {
    // A tween that ran out of tracks, or that spent a frame with none, stops its frames; a new track wakes it.
    const struct {
        const char* what;
        // Zero or less means that no first track is added.
        double first_track;
    } cases[] = {{"after its tracks ended", 0.2}, {"after a frame with no tracks", -1.0}};
    for (const auto& c : cases) {
        Tween& t = Tween::on(*box);
        if (c.first_track > 0.0) {
            t.position(box, {0, 0, 0}, {0, 0, 1}, c.first_track);
        }
        // Outlasts the 0.2 s track in the first case; in the second the tween just spends its
        // frames with nothing to do.
        run(0.3);
        ASSERT_FALSE(t.running()) << c.what;
        NodeRef<Node3D> ref = box;
        t.position(box, {0, 0, 0}, {0, 0, 4}, 0.5).free_when_done(box);
        // Half of the new track's 0.5 s, counted from when it was added and not from the tween's
        // start: 4 / 2 = 2.
        run(0.25);
        EXPECT_NEAR(box->position().z, 2.0f, 1e-3f) << c.what;
        run(0.35);
        EXPECT_FALSE(ref) << c.what << ": freed when the new track ended";
        // The old box is freed, so the next case needs a new one to put its tween on.
        box = tree.root()->add_new<Node3D>("box");
    }
}

TEST_F(TweenTest, AValueTrackWhoseGuardIsGoneIsNotCalled) {
    auto* guard = tree.root()->add_new<Node>("guard");
    int calls = 0;
    // The guard is a different node from the box that owns the tween, so the tween itself survives
    // when the guard goes.
    Tween::on(*box).value(
        guard, [&](float) { ++calls; }, 0.0f, 1.0f, 1.0);
    run(0.2);
    EXPECT_GT(calls, 0);
    guard->queue_free();
    tree.step(FRAME); // freed at the end of this frame
    // Counted once the guard is gone; frames before that may still call.
    const int before = calls;
    run(0.5);
    EXPECT_EQ(calls, before);
}

// A sequence runs its steps one after the other with the waits between them, and the free comes after the
// last step, also when it is a wait.
TEST_F(TweenTest, ASequenceRunsItsStepsInTurnWithItsWaitsAndFreesAtTheEnd) {
    struct Sample {
        double at;
        float z;     // position, 0 -> 1 over the first 0.5 s
        float scale; // 1 -> 0 over 0.5 s after a 1 s wait
        bool alive;
    };
    // The steps fall at: position 0 to 0.5 s, wait to 1.5 s, scale to 2.0 s, wait to 2.5 s, then
    // the free. The samples at 2.4 and 2.6 lie on either side of it.
    const std::vector<Sample> samples = {
        {0.25, 0.5f, 1.0f, true}, {0.5, 1.0f, 1.0f, true}, {1.25, 1.0f, 1.0f, true}, {1.75, 1.0f, 0.5f, true},
        {2.0, 1.0f, 0.0f, true},  {2.4, 1.0f, 0.0f, true}, {2.6, 1.0f, 0.0f, false},
    };
    // A node other than the box, so the box can still be read after the free.
    auto* body = tree.root()->add_new<Node3D>("body");
    const NodeRef<Node3D> watch(body);
    Tween::on(*box)
        .sequence()
        .position(box, {0, 0, 0}, {0, 0, 1}, 0.5)
        .wait(1.0)
        .scale(box, glm::vec3(1), glm::vec3(0), 0.5)
        .wait(0.5)
        .free_when_done(body);
    double now = 0.0;
    for (const Sample& s : samples) {
        // Sample times are absolute, so only the difference from the last sample is run.
        run(s.at - now);
        now = s.at;
        EXPECT_NEAR(box->position().z, s.z, 1e-3f) << "at " << s.at;
        EXPECT_NEAR(box->scale().x, s.scale, 1e-3f) << "at " << s.at;
        EXPECT_EQ(watch.get() != nullptr, s.alive) << "at " << s.at;
    }
}

// Tracks added before the sequence keep running side by side with it; its first step starts at once, after
// its own delay.
TEST_F(TweenTest, TheFirstStepOfASequenceStartsAtOnceBesideTheTracksBeforeIt) {
    Tween& t = Tween::on(*box);
    t.position(box, {0, 0, 0}, {0, 0, 1}, 1.0)
        .sequence()
        .scale(box, glm::vec3(1), glm::vec3(3), 0.5, Ease::Linear, 0.5);
    // If the first step waited for the position track, the scale would start at 1.5 s. Beside it,
    // only its own 0.5 s delay counts, and it runs from 0.5 s to 1.0 s.
    run(0.5);
    EXPECT_NEAR(box->position().z, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(box->scale().x, 1.0f) << "the scale waits for its delay";
    run(0.25);
    // At 0.75 s the scale is half way from 1 to 3.
    EXPECT_NEAR(box->scale().x, 2.0f, 1e-3f);
    run(0.3);
    EXPECT_FLOAT_EQ(box->scale().x, 3.0f);
    EXPECT_NEAR(box->position().z, 1.0f, 1e-3f);
    EXPECT_FALSE(t.running());
}
