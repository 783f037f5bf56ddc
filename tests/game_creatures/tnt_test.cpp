// Thrown charges on a flat floor with still raptors and the player: the blast by distance and behind walls, a
// charge that only shows its blast, one explosion per charge, the arc and where it sticks, the fuse's readout and
// its pause, and starts that are not numbers.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/tnt.h"
#include "game/geometry/v151_performance.h"
#include "tests/game_creatures/creature_fixture.h"

namespace {

using creature_test::STEP;

class TntTest : public creature_test::CreatureWorld {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CreatureWorld::SetUp());
        // The raptors stand still and never bite, so whatever changes is the blast's doing.
        engine::Variant& raptor_row = game->data["creatures"]["raptor"];
        raptor_row["speed"] = 0.0;
        raptor_row["damage"] = 0.0;
        raptor_row["disposition"] = "defensive";
        QNV151Performance::set_current(tree, 3);
        // Out of every blast unless a case brings the player near.
        stand_at({80.0f, 0.0f, 80.0f});
    }

    // A charge resting where it is put, its look built.
    QNTNT* resting(const glm::vec3& at, bool can_damage = true) {
        QNTNT* charge = QNTNT::spawn(*world, at, glm::vec3(0.0f), can_damage);
        EXPECT_NE(charge, nullptr);
        if (charge != nullptr) {
            charge->landed = true;
        }
        return charge;
    }
    QNCreature* sturdy_raptor(const std::string& id, const glm::vec3& at) {
        QNCreature* c = spawn("raptor", id, at);
        if (c != nullptr) {
            c->hp = 1000.0;
        }
        return c;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            tree.step(STEP);
        }
    }
    template <typename T> int count_of() {
        int n = 0;
        for (const auto& child : world->zone->get_children()) {
            n += dynamic_cast<T*>(child.get()) != nullptr ? 1 : 0;
        }
        return n;
    }
};

// One blast per distance, a raptor along +x and the player along -z at that distance: the raptor takes at least a
// quarter up to and including 6 m, the player at least a fifth only inside 6 m.
TEST_F(TntTest, TheBlastFallsOffWithDistance) {
    struct Case {
        float d;
        double creature;
        double player;
    };
    const Case cases[] = {
        {.d = 0.0f, .creature = 95.0, .player = 61.75},  {.d = 3.0f, .creature = 55.42, .player = 30.875},
        {.d = 4.8f, .creature = 31.67, .player = 12.35}, {.d = 5.4f, .creature = 23.75, .player = 12.35},
        {.d = 6.0f, .creature = 23.75, .player = 0.0},   {.d = 6.3f, .creature = 0.0, .player = 0.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        game->state["hp"] = 100.0;
        exposed();
        stand_at({0.0f, 0.0f, -c.d});
        QNCreature* raptor = sturdy_raptor("tnt_raptor_" + std::to_string(n++), {c.d, 0.0f, 0.0f});
        ASSERT_NE(raptor, nullptr);
        QNTNT* charge = resting({0.0f, 0.0f, 0.0f});
        ASSERT_NE(charge, nullptr);
        charge->detonate();
        EXPECT_NEAR(1000.0 - raptor->hp, c.creature, 0.005);
        EXPECT_NEAR(100.0 - player_hp(), landed(c.player), 0.005);
        raptor->queue_free();
        steps(1);
    }
}

// World geometry between the charge and a body keeps the blast off it; the thrower's own body never blocks.
TEST_F(TntTest, AWallShieldsCreaturesAndThePlayerButTheOwnersBodyDoesNot) {
    QNCreature* behind = sturdy_raptor("tnt_behind", {3.0f, 0.0f, 0.0f});
    QNCreature* open = sturdy_raptor("tnt_open", {0.0f, 0.0f, 3.0f});
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(open, nullptr);
    stand_at({-3.0f, 0.0f, 0.0f});
    wall({1.5f, 0.0f, 0.0f}, {0.2f, 3.0f, 2.0f});
    wall({-1.5f, 0.0f, 0.0f}, {0.2f, 3.0f, 2.0f});
    resting({0.0f, 0.0f, 0.0f})->detonate();
    EXPECT_EQ(behind->hp, 1000.0);
    EXPECT_EQ(player_hp(), 100.0);
    EXPECT_NEAR(1000.0 - open->hp, 55.42, 0.005) << "the same blast reaches the one in the open";

    engine::CollisionObject3D* cover =
        world->solid({0.0f, 1.5f, -1.5f}, {2.0f, 3.0f, 0.2f}, engine::Color::hex("505050"), false);
    QNCreature* shielded = sturdy_raptor("tnt_shielded", {0.0f, 0.0f, -3.0f});
    ASSERT_NE(shielded, nullptr);
    QNTNT* owned = QNTNT::spawn(*world, {0.0f, 0.0f, 0.0f}, glm::vec3(0.0f), true, cover);
    ASSERT_NE(owned, nullptr);
    owned->landed = true;
    owned->detonate();
    EXPECT_NEAR(1000.0 - shielded->hp, 55.42, 0.005) << "the sight ray passes through the owner's body";
}

// A charge without damage shows its whole explosion and harms nobody; a second detonation does nothing more.
TEST_F(TntTest, AShowChargeHarmsNobodyAndEveryChargeExplodesOnce) {
    struct Case {
        const char* name;
        bool can_damage;
        double creature;
    };
    for (const Case c : {Case{"shown only", false, 0.0}, Case{"harmful", true, 95.0}}) {
        SCOPED_TRACE(c.name);
        game->state["hp"] = 100.0;
        exposed();
        stand_at({0.0f, 0.0f, 0.0f});
        QNCreature* raptor = sturdy_raptor(std::string("tnt_") + c.name, {0.0f, 0.0f, 0.0f});
        ASSERT_NE(raptor, nullptr);
        QNTNT* charge = resting({0.0f, 0.0f, 0.0f}, c.can_damage);
        ASSERT_NE(charge, nullptr);
        ASSERT_NE(charge->counter.get(), nullptr);
        EXPECT_EQ(charge->counter->text, "5.0 s");
        const int bursts = count_named("Burst");
        const int flashes = count_named("TntFlash");
        charge->detonate();
        exposed();
        charge->detonate();
        EXPECT_TRUE(charge->exploded);
        EXPECT_TRUE(charge->is_queued_for_deletion());
        EXPECT_EQ(count_named("Burst"), bursts + 1);
        EXPECT_EQ(count_named("TntFlash"), flashes + 1);
        EXPECT_NEAR(1000.0 - raptor->hp, c.creature, 1e-9);
        EXPECT_NEAR(100.0 - player_hp(), landed(c.can_damage ? 61.75 : 0.0), 1e-9);
        raptor->queue_free();
        steps(1);
    }
    // The flash swells, collapses and is gone within half a second.
    steps(1);
    ASSERT_GT(count_named("TntFlash"), 0);
    steps(30);
    EXPECT_EQ(count_named("TntFlash"), 0);
}

// A thrown charge shows its model: three sticks, two bands and the fuse, marked "TNT", with the fuse's spark
// and readout on top.
TEST_F(TntTest, AChargeShowsItsSticksBandsFuseAndMark) {
    QNTNT* charge = QNTNT::spawn(*world, {0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 0.0f});
    ASSERT_NE(charge, nullptr);
    int meshes = 0;
    std::vector<std::string> labels;
    for (const auto& child : charge->get_children()) {
        meshes += dynamic_cast<engine::MeshInstance3D*>(child.get()) != nullptr ? 1 : 0;
        if (auto* label = dynamic_cast<engine::Label3D*>(child.get())) {
            labels.push_back(label->text);
        }
    }
    EXPECT_EQ(meshes, 3 + 2 + 1 + 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"TNT", "5.0 s"}));
}

// The arc falls at 14 m/s² and ends 0.14 m off whatever it meets, where the charge then stays.
TEST_F(TntTest, TheArcSticksOffTheSurfaceItMeets) {
    QNTNT* free_flight = QNTNT::spawn(*world, {0.0f, 20.0f, 0.0f}, {4.0f, 3.0f, 0.0f});
    ASSERT_NE(free_flight, nullptr);
    steps(30);
    const float t = 0.5f;
    EXPECT_NEAR(free_flight->global_position().x, 4.0f * t, 1e-3f);
    EXPECT_NEAR(free_flight->global_position().y, 20.0f + 3.0f * t - 0.5f * 14.0f * t * t, 0.08f);
    EXPECT_NEAR(free_flight->flight.y, 3.0f - 14.0f * t, 1e-3f);
    EXPECT_FALSE(free_flight->landed);
    free_flight->queue_free();

    wall({6.0f, 0.0f, 0.0f}, {0.2f, 4.0f, 4.0f});
    struct Case {
        const char* name;
        glm::vec3 from;
        glm::vec3 speed;
        glm::vec3 rest;
        glm::vec3 tolerance;
    };
    const Case cases[] = {
        {"the floor", {-6.0f, 1.3f, 0.0f}, {0.0f, 3.0f, 0.0f}, {-6.0f, 0.14f, 0.0f}, {1e-3f, 0.01f, 1e-3f}},
        {"a wall", {0.0f, 1.3f, 0.0f}, {10.0f, 3.0f, 0.0f}, {5.9f - 0.14f, 0.0f, 0.0f}, {0.01f, 10.0f, 1e-3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNTNT* charge = QNTNT::spawn(*world, c.from, c.speed);
        ASSERT_NE(charge, nullptr);
        steps(90);
        ASSERT_TRUE(charge->landed) << charge->global_position().y;
        EXPECT_EQ(charge->flight, glm::vec3(0.0f));
        const glm::vec3 rest = charge->global_position();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(rest[axis], c.rest[axis], c.tolerance[axis]) << axis;
        }
        steps(30);
        EXPECT_EQ(charge->global_position(), rest) << "a landed charge stays put";
        EXPECT_FALSE(charge->exploded);
        charge->queue_free();
    }
}

// The readout counts the fuse down in tenths, red below 2 s; the spark blinks; the fuse burns in flight too, so a
// charge thrown high explodes in the air after 5 s and hurts what it meets there.
TEST_F(TntTest, TheFuseCountsDownAndBurnsInFlight) {
    QNTNT* charge = QNTNT::spawn(*world, {0.0f, 2.0f, 0.0f}, {0.0f, 40.0f, 0.0f});
    ASSERT_NE(charge, nullptr);
    engine::NodeRef<QNTNT> ref = charge;
    std::vector<std::string> texts;
    int lit = 0;
    int dark = 0;
    for (int i = 0; i < 299; ++i) {
        steps(1);
        ASSERT_FALSE(charge->exploded) << i;
        const std::string text = charge->counter->text;
        if (texts.empty() || texts.back() != text) {
            texts.push_back(text);
        }
        const double left = charge->remaining;
        const engine::Color shown = charge->counter->modulate;
        EXPECT_EQ(shown, engine::Color::hex(left < 2.0 ? "ff826f" : "ffe0a2")) << left;
        (charge->spark->is_visible() ? lit : dark) += 1;
    }
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "5.0 s");
    EXPECT_EQ(texts[1], "4.9 s");
    EXPECT_EQ(texts.back(), "0.0 s");
    EXPECT_NEAR(static_cast<double>(lit) / (lit + dark), 0.65, 0.05);
    EXPECT_FALSE(charge->landed);
    const float height = charge->global_position().y;
    QNCreature* perched = sturdy_raptor("tnt_perched", charge->global_position() + glm::vec3(2.0f, 0.0f, 0.0f));
    ASSERT_NE(perched, nullptr);
    steps(1);
    EXPECT_EQ(ref.get(), nullptr) << "the charge freed itself";
    EXPECT_GT(height, 20.0f);
    EXPECT_GT(1000.0 - perched->hp, 0.0) << "it exploded up where it was";
}

// Solo a pause holds the charge where it is; online the fuse and the flight run on.
TEST_F(TntTest, APauseHoldsTheFuseOnlyInSoloPlay) {
    struct Case {
        const char* name;
        bool online;
        bool paused;
        bool runs;
    };
    const Case cases[] = {
        {"solo", false, false, true},
        {"solo paused", false, true, false},
        {"online paused", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.online) {
            ASSERT_NO_FATAL_FAILURE(go_online());
        }
        game->paused = c.paused;
        QNTNT* charge = QNTNT::spawn(*world, {0.0f, 10.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        ASSERT_NE(charge, nullptr);
        steps(30);
        EXPECT_EQ(charge->remaining < QNTNT::FUSE, c.runs);
        EXPECT_EQ(charge->global_position().x > 0.0f, c.runs);
        game->paused = false;
        charge->queue_free();
        steps(1);
    }
    tree.find<V7Network>()->close();
}

// A start or a speed that is not a number makes no charge.
TEST_F(TntTest, ASpawnWithoutFiniteNumbersMakesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int before = count_of<QNTNT>();
    EXPECT_EQ(QNTNT::spawn(*world, {nan, 0.0f, 0.0f}, glm::vec3(0.0f)), nullptr);
    EXPECT_EQ(QNTNT::spawn(*world, glm::vec3(0.0f), {0.0f, inf, 0.0f}), nullptr);
    EXPECT_EQ(QNTNT::spawn(*world, glm::vec3(0.0f), {0.0f, 0.0f, -inf}), nullptr);
    EXPECT_EQ(count_of<QNTNT>(), before);
    ASSERT_NE(QNTNT::spawn(*world, glm::vec3(0.0f), glm::vec3(0.0f)), nullptr);
    EXPECT_EQ(count_of<QNTNT>(), before + 1);
}

} // namespace
