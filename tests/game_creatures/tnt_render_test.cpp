// A solo throw on screen (SDL's offscreen driver): the player throws a charge at a raptor standing ahead; the charge
// is drawn in the air on its arc, lying on the floor with its countdown, and as the blast's flash, and the raptor
// takes the blast's share for its distance. The frames are kept as artefacts for review.
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/scene3d/light_3d.h"
#include "game/creatures/creature.h"
#include "game/creatures/tnt.h"
#include "game/player/player.h"
#include "tests/support/render_world.h"

namespace {

// Steps a world at a fixed 1/60 s and renders stills, counting the pixels of chosen nodes to prove
// that they were drawn. SetUp lays the ground, lights it, makes raptors harmless and gives the
// player a single charge. The test then follows that charge through flight, rest and explosion.
// Order matters: the resting place has to be read before the fuse ends, because the expected
// damage is worked out from it.
constexpr double STEP = 1.0 / 60.0;

class TntRender : public render_test::ZoneRender {
protected:
    QNPlayer* player = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        // A skip in the base SetUp ends only that function and is no fatal failure, so this one
        // has to return by itself.
        if (IsSkipped()) {
            return;
        }
        plain_backdrop(engine::Color(0.55f, 0.72f, 0.92f), engine::Color(0.5f, 0.5f, 0.5f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.9f, 0.5f, 0.0f});
        world->solid({0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f}, engine::Color::hex("6f7f5a"), false);
        game->started = true;
        game->state["hp"] = 100.0;
        game->state["weapon"] = "tnt";
        game->state["inventory"] = engine::Variant{{"tnt_charge", 1}};
        engine::Variant& raptor_row = game->data["creatures"]["raptor"];
        raptor_row["speed"] = 0.0;
        raptor_row["damage"] = 0.0;
        raptor_row["disposition"] = "defensive";
        player = zone->add_new<QNPlayer>();
        player->set_position({0.0f, 0.05f, 0.0f});
        player->surface_sample = [](const QNPlayer&) { return QNV42Surface::Sample{}; };
        world->player = player;
        // Time to settle from 0.05 m up before the aim is set level along -z, towards the raptor.
        steps(20);
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        player->stamina = 100.0;
        steps(1);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            tree->step(STEP);
        }
    }
    // Renders through the test's camera, which the player's took over.
    engine::Image frame(const std::string& name) {
        camera->make_current();
        return render(name);
    }
    std::vector<engine::Node3D*> charge_nodes(QNTNT& charge) { return {&charge}; }
};

TEST_F(TntRender, AThrownChargeArcsSticksCountsDownAndHurtsTheRaptor) {
    auto* raptor =
        dynamic_cast<QNCreature*>(world->spawn_creature("raptor", "tnt_target", {0.0f, 0.0f, -10.0f}, -1, true));
    ASSERT_NE(raptor, nullptr);
    raptor->set_global_position({0.0f, 0.0f, -10.0f});
    // Far more than one blast takes, so the health lost equals the damage dealt.
    raptor->hp = 1000.0;
    camera->look_at_from_position({9.0f, 3.0f, -4.0f}, {0.0f, 1.0f, -6.0f});

    ASSERT_TRUE(player->throw_tnt());
    auto* charge = zone->find_child_of_type<QNTNT>();
    ASSERT_NE(charge, nullptr);
    // Becomes null once the charge is freed, when the plain pointer may no longer be used.
    engine::NodeRef<QNTNT> alive = charge;
    ASSERT_NE(charge->counter.get(), nullptr);
    EXPECT_EQ(charge->counter->text, "5.0 s");

    steps(15);
    ASSERT_FALSE(charge->landed);
    EXPECT_GT(charge->global_position().y, 1.0f) << "still rising or at the top of its arc";
    const engine::Image in_air = frame("tnt_in_air");
    EXPECT_GE(pixels_of(charge_nodes(*charge), in_air), 10);

    // At most 2 s, so with the 0.25 s already flown the 5 s fuse cannot run out here.
    for (int i = 0; i < 120 && !charge->landed; ++i) {
        steps(1);
    }
    ASSERT_TRUE(charge->landed);
    const glm::vec3 rest = charge->global_position();
    EXPECT_NEAR(rest.y, 0.14f, 0.01f) << "it lies just off the floor";
    EXPECT_LT(rest.z, -4.0f) << "it flew ahead";
    const std::string shown = charge->counter->text;
    // Comparing text works because both readouts have one digit before the point: "4.2 s" sorts
    // below "5.0 s".
    EXPECT_LT(shown, "5.0 s");
    const engine::Image lying = frame("tnt_landed");
    EXPECT_GE(pixels_of(charge_nodes(*charge), lying), 10);

    const double d = glm::distance(raptor->global_position(), rest);
    ASSERT_LT(d, QNTNT::RADIUS);
    // 400 steps are about 6.7 s, longer than the whole fuse, so a charge that never explodes fails
    // the test instead of hanging it.
    for (int i = 0; i < 400 && alive.get() != nullptr; ++i) {
        steps(1);
    }
    ASSERT_EQ(alive.get(), nullptr) << "the fuse ran out and the charge went";
    EXPECT_NEAR(1000.0 - raptor->hp, QNTNT::creature_damage(d), 0.5);
    EXPECT_GT(1000.0 - raptor->hp, 23.0);

    // About 0.13 s into the flash, which lasts less than half a second; waiting much longer would
    // find no node.
    steps(8);
    auto* flash = dynamic_cast<engine::Node3D*>(zone->find_child("TntFlash", false));
    ASSERT_NE(flash, nullptr);
    const engine::Image blast = frame("tnt_blast");
    EXPECT_GE(pixels_of({flash}, blast), 300);
}

} // namespace
