// A creature's strikes: the warning ring and the blow after the wind-up, who takes it (the player, the
// companion, nobody behind a wall), the snake's venom, the shots of ranged kinds, and a stun that cancels it.
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <gtest/gtest.h>

#include "game/creatures/companion.h"
#include "game/creatures/projectile.h"
#include "tests/game_creatures/creature_fixture.h"

using creature_test::CreatureWorld;

namespace {

// Tests a strike in two ways. Some cases zero the cooldown and run the clock, so the creature
// starts its own wind-up and the blow falls when swing_timer runs out; others switch off its
// physics step and call resolve_attack, which gives exactly one blow or shot at a known moment.
// Cases in a loop share one world and one player, so they restore the health they measure and
// either move 20 m along x or free the creature and step. Expected losses to the player go through
// landed(), which turns a raw blow into what the player loses.
class CreatureStrikesTest : public CreatureWorld {
protected:
    QNCompanion* companion_at(const glm::vec3& at) {
        auto* pet = world->zone->add_new<QNCompanion>();
        // Held still: these cases are about the creature's blow.
        pet->set_physics_process(false);
        pet->set_global_position(at);
        world->companion.reset(pet);
        return pet;
    }
    // Reports whatever shots are in the zone at that moment, whoever fired them, so a case must
    // free its shots and step the tree before the next one counts.
    std::vector<QNProjectile*> shots() {
        std::vector<QNProjectile*> found;
        for (const auto& child : world->zone->get_children()) {
            if (auto* shot = dynamic_cast<QNProjectile*>(child.get())) {
                found.push_back(shot);
            }
        }
        return found;
    }
};

TEST_F(CreatureStrikesTest, TheWarningRingComesFirstAndTheBlowLandsAfterTheWindUp) {
    QNCreature* raptor = spawn("raptor", "striker", {0.0f, 0.0f, 1.2f});
    // A fresh creature starts with a cooldown of 1.4 s or more, which would hold back the strike.
    raptor->cooldown = 0.0;
    run(creature_test::STEP);
    EXPECT_EQ(raptor->mode, "Attack");
    EXPECT_EQ(count_named("WarningRing"), 1);
    // The step that starts the wind-up already counts it down once, hence one STEP less than the
    // full swing.
    EXPECT_EQ(raptor->swing_timer, QNCreature::SWING - creature_test::STEP);
    // The cooldown restarts when the wind-up begins, not when the blow lands.
    EXPECT_NEAR(raptor->cooldown, 1.4, 1e-9);
    // This and the next run close in on the blow from both sides: nothing about 0.38 s after the
    // first step, landed by about 0.44 s.
    run(0.38);
    EXPECT_EQ(player_hp(), 100.0) << "still winding up";
    run(0.06);
    EXPECT_DOUBLE_EQ(player_hp(), 100.0 - landed(8.0));
    exposed();
    // The clock is now near 0.94 s after the wind-up began, still short of the 1.4 s cooldown, so
    // a further loss would mean that one wind-up struck twice.
    run(0.5);
    EXPECT_DOUBLE_EQ(player_hp(), 100.0 - landed(8.0)) << "one blow per cooldown";
}

TEST_F(CreatureStrikesTest, TheBlowComesFromTheCreaturesPlaceSoOnlyAGuardTowardItTurnsIt) {
    const engine::Node3D* rig = player().model.rig.get();
    ASSERT_NE(rig, nullptr);
    // The figure faces its local -Z. Taking the direction from the rig keeps front and behind true
    // however the player happens to be turned.
    const glm::vec3 forward = glm::normalize(rig->global_transform().basis * glm::vec3(0.0f, 0.0f, -1.0f));
    struct Case {
        const char* where;
        float along;
        double loss;
    };
    // A raptor's blow is 8; the classic shield's guard lets 10 % through.
    const std::vector<Case> cases = {{"in front", 1.2f, 8.0 * 0.10}, {"behind", -1.2f, 8.0}};
    int n = 0;
    for (const Case& c : cases) {
        game->state["hp"] = 100.0;
        exposed();
        player().stamina = 100.0;
        QNCreature* raptor = spawn("raptor", "guarded_" + std::to_string(n++), forward * c.along);
        raptor->cooldown = 0.0;
        player().set_block(true);
        ASSERT_TRUE(player().blocking);
        // Cleared after the guard goes up, so the blow meets the plain guard and not a parry. In
        // front that leaves 8 * 0.10 = 0.8 of the blow, behind the full 8.
        player().parry_timer = 0.0f;
        run(0.5);
        EXPECT_NEAR(100.0 - player_hp(), landed(c.loss), 1e-9) << c.where;
        player().set_block(false);
        // The raptor must be gone before the next case, or it could strike again and add to that
        // loss.
        raptor->queue_free();
        run(creature_test::STEP);
    }
}

TEST_F(CreatureStrikesTest, TheBlowFindsThePlayerOrTheCompanionOrNobody) {
    // The raptor stands 1.5 m from the player; its damage is 8 and its reach 1.8 + 0.55.
    struct Case {
        const char* name;
        float player_distance;
        bool wall_to_player;
        bool companion;
        double pet_threat;
        double recovering;
        bool cover_to_companion;
        double player_loss;
        double companion_loss;
    };
    // The reach comes to 2.35 m, so 2.5 m is just outside it. A companion that threatens, stands
    // in reach, is up and is in plain view takes the blow in the player's stead, at 65 %: 8 * 0.65
    // = 5.2. If one of these fails, the player takes the full 8.
    const std::vector<Case> cases = {
        {"clear", 1.5f, false, false, 0.0, 0.0, false, 8.0, 0.0},
        {"behind a wall", 1.5f, true, false, 0.0, 0.0, false, 0.0, 0.0},
        {"out of reach", 2.5f, false, false, 0.0, 0.0, false, 0.0, 0.0},
        {"threatening companion", 1.5f, false, true, 3.0, 0.0, false, 0.0, 8.0 * 0.65},
        {"companion behind cover", 1.5f, false, true, 3.0, 0.0, true, 8.0, 0.0},
        {"companion down", 1.5f, false, true, 3.0, 2.0, false, 8.0, 0.0},
        {"companion not threatening", 1.5f, false, true, 0.0, 0.0, false, 8.0, 0.0},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        // Raptors and walls of earlier cases are not removed, so each case moves 20 m on, out of
        // their way.
        x += 20.0f;
        game->state["hp"] = 100.0;
        exposed();
        world->companion.reset();
        stand_at({x, 0.0f, 0.0f});
        QNCreature* raptor = spawn("raptor", std::string("blow_") + c.name, {x, 0.0f, c.player_distance});
        raptor->pet_threat = c.pet_threat;
        // With its own step off, the raptor cannot walk, turn or strike by itself; the one blow is
        // the call below.
        raptor->set_physics_process(false);
        if (c.wall_to_player) {
            wall({x, 0.0f, c.player_distance * 0.5f}, {2.0f, 2.5f, 0.2f});
        }
        QNCompanion* pet = c.companion ? companion_at({x + 2.0f, 0.0f, c.player_distance}) : nullptr;
        if (pet != nullptr) {
            pet->recovering = c.recovering;
        }
        if (c.cover_to_companion) {
            // The cover stands midway between raptor and companion and is thin along x, so it cuts
            // that line but leaves the raptor's view of the player open.
            wall({x + 1.0f, 0.0f, c.player_distance}, {0.3f, 2.5f, 1.0f});
        }
        tree.step(creature_test::STEP); // the walls join the physics space
        raptor->resolve_attack();
        EXPECT_NEAR(100.0 - player_hp(), landed(c.player_loss), 1e-9) << c.name;
        EXPECT_NEAR(pet != nullptr ? pet->max_health() - pet->health : 0.0, c.companion_loss, 1e-9) << c.name;
    }
}

// A threatening companion close by starts the strike, yet the creature keeps turning toward the player.
TEST_F(CreatureStrikesTest, ACompanionCloseByStartsTheStrikeWhileTheCreatureFacesThePlayer) {
    // At 6 m the player is far out of reach and the raptor is kept from walking, so only the
    // companion 2 m to its side can bring on the attack mode.
    QNCreature* raptor = spawn("raptor", "pet_close", {0.0f, 0.0f, 6.0f});
    raptor->defn["stationary"] = true;
    raptor->pet_threat = 3.0;
    // Long enough that no blow falls during the run: the mode changes on closeness alone, before
    // the strike is ready.
    raptor->cooldown = 10.0;
    companion_at({2.0f, 0.0f, 6.0f});
    raptor->model.rig->set_rotation({0.0f, -glm::half_pi<float>(), 0.0f}); // toward the companion
    run(0.6);
    EXPECT_EQ(raptor->mode, "Attack");
    // The player is straight along -Z from the raptor, which is a yaw of 0. It started a quarter
    // turn away, so it has turned from the companion to the player.
    EXPECT_LT(std::abs(raptor->model.rig->rotation().y), 0.1f) << "faces the player 6 m away";
}

TEST_F(CreatureStrikesTest, OnlyABossesBlowMeetsTheBossVeteransSkill) {
    // The share is the loss with both skills over the loss with none. The raptor's blow is cut
    // once, to 0.95; the trex's twice, to 0.95 * 0.95 = 0.9025.
    const struct {
        const char* kind;
        double share;
    } cases[] = {{"raptor", 0.95}, {"trex", 0.95 * 0.95}};
    float x = 0.0f;
    for (const auto& c : cases) {
        double loss[2] = {};
        for (int skilled = 0; skilled < 2; ++skilled) {
            x += 20.0f;
            // Plenty of health, so that a boss's blow is not cut short at zero, which would spoil
            // the ratio.
            game->state["hp"] = 1000.0;
            game->state["skills"] =
                skilled == 1 ? engine::Variant::array({"party_guard", "boss_veteran"}) : engine::Variant::array();
            exposed();
            stand_at({x, 0.0f, 0.0f});
            QNCreature* striker = spawn(c.kind, std::string("veteran_") + std::to_string(x), {x, 0.0f, 1.5f});
            striker->set_physics_process(false);
            striker->resolve_attack();
            loss[skilled] = 1000.0 - player_hp();
        }
        // Also guards the division below: an unskilled loss of 0 would make the ratio meaningless.
        ASSERT_GT(loss[0], 0.0) << c.kind;
        EXPECT_NEAR(loss[1] / loss[0], c.share, 1e-9) << c.kind;
    }
}

TEST_F(CreatureStrikesTest, ASnakesBiteOnAPlayerNotBlockingPoisonsAndWarns) {
    const std::string venom = "Venin! Folosește plante medicinale sau antidot din rucsac.";
    for (const bool blocking : {false, true}) {
        notices.clear();
        player().poison_timer = 0.0f;
        // The flag is set directly, so the case depends on neither stamina nor the rules for
        // raising a guard.
        player().blocking = blocking;
        QNCreature* snake = spawn("snake", blocking ? "snake_blocked" : "snake_open", {0.0f, 0.0f, 1.0f});
        snake->set_physics_process(false);
        snake->resolve_attack();
        EXPECT_EQ(player().poison_timer, blocking ? 0.0f : 9.0f) << "blocking " << blocking;
        EXPECT_EQ(notices.size(), blocking ? 0u : 1u);
        if (!blocking) {
            EXPECT_EQ(notices.front(), venom);
        }
        snake->queue_free();
        tree.step(creature_test::STEP);
    }
}

TEST_F(CreatureStrikesTest, RangedKindsShootAtTheRowsWeaponOrTheirOwn) {
    struct Case {
        const char* key;
        // The weapon put in the row; empty takes it out.
        const char* row_weapon;
        const char* weapon;
    };
    // The row's weapon goes first. Without one the kind decides: a bow for archer and scout, a
    // laser for soldier.
    const std::vector<Case> cases = {
        {"archer", "bow", "bow"}, {"archer", "", "bow"},   {"scout", "", "bow"},
        {"soldier", "", "laser"}, {"elite", "bow", "bow"},
    };
    int n = 0;
    for (const Case& c : cases) {
        QNCreature* shooter = spawn(c.key, "shooter_" + std::to_string(n++), {0.0f, 0.0f, 10.0f});
        shooter->set_physics_process(false);
        if (*c.row_weapon == '\0') {
            shooter->defn.erase("weapon");
        } else {
            shooter->defn["weapon"] = c.row_weapon;
        }
        shooter->resolve_attack();
        std::vector<QNProjectile*> fired = shots();
        ASSERT_EQ(fired.size(), 1u) << c.key;
        QNProjectile* shot = fired.front();
        EXPECT_EQ(shot->weapon, c.weapon) << c.key;
        EXPECT_EQ(shot->speed, 21.0);
        EXPECT_EQ(shot->remaining, 20.0);
        EXPECT_TRUE(shot->hostile);
        EXPECT_EQ(shot->damage, engine::float_field(shooter->defn, "damage"));
        EXPECT_EQ(shot->owner_rid.get(), shooter) << "its own body is passed over";
        // The shot leaves 1.4 m above the shooter's feet and is aimed 1 m above the player's, so
        // it flies slightly downward. A dot product above 0.9999 allows it to be less than one
        // degree off.
        const glm::vec3 from = shooter->global_position() + glm::vec3(0.0f, 1.4f, 0.0f);
        EXPECT_LT(glm::distance(shot->position(), from), 1e-4f);
        const glm::vec3 aim = glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f) - from);
        EXPECT_GT(glm::dot(shot->direction, aim), 0.9999f);
        EXPECT_EQ(player_hp(), 100.0) << "a shot hurts only when it lands";
        // Shot and shooter are both freed and the tree stepped, because the next case expects to
        // find exactly one shot.
        shot->queue_free();
        shooter->queue_free();
        tree.step(creature_test::STEP);
    }
}

TEST_F(CreatureStrikesTest, AStrongStunDuringTheWindUpCancelsTheBlowAnOrdinaryHitDoesNot) {
    struct Case {
        const char* name;
        double at;      // seconds into the wind-up
        double stagger; // set then; a negative one is an ordinary hit of 0
        bool lands;
    };
    // The blow falls due shortly after 0.40 s. The second case sets its stun just before that, and
    // 0.35 s easily outlasts what is left of the wind-up.
    const std::vector<Case> cases = {
        {"staff wave", 0.05, 1.2, false},
        {"guardian's blow just before", 0.40, 0.35, false},
        {"ordinary hit", 0.20, -1.0, true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        x += 20.0f;
        game->state["hp"] = 100.0;
        exposed();
        stand_at({x, 0.0f, 0.0f});
        QNCreature* raptor = spawn("raptor", std::string("stun_") + c.name, {x, 0.0f, 1.2f});
        raptor->cooldown = 0.0;
        run(creature_test::STEP);
        ASSERT_GT(raptor->swing_timer, 0.0) << c.name;
        // One step of the wind-up has already run, so taking it off puts the change exactly at the
        // case's time.
        run(c.at - creature_test::STEP);
        if (c.stagger < 0.0) {
            raptor->hit(0.0);
        } else {
            raptor->stagger = c.stagger;
        }
        // Brings the total to 0.45 s in every case, just past the moment the blow would land.
        run(0.45 - c.at);
        EXPECT_EQ(player_hp() < 100.0, c.lands) << c.name;
        raptor->queue_free();
        run(creature_test::STEP);
    }
}

TEST_F(CreatureStrikesTest, ARobotUnderHalfItsHealthAlsoFiresThreeLasersAndABeam) {
    struct Case {
        const char* key;
        double health; // share of its full hit points
        size_t lasers;
        int beams;
    };
    // The beam goes by kind and the lasers by health as well: a robot at 0.6 has the beam alone,
    // at 0.4 also three lasers. The trex at 0.4 shows that low health is not enough for other big
    // kinds.
    const std::vector<Case> cases = {
        {"robot", 0.4, 3, 1}, {"robot", 0.6, 0, 1}, {"dragon", 0.4, 3, 1}, {"trex", 0.4, 0, 0}};
    float x = 0.0f;
    for (const Case& c : cases) {
        x += 20.0f;
        game->state["hp"] = 100.0;
        exposed();
        stand_at({x, 0.0f, 0.0f});
        QNCreature* big = spawn(c.key, std::string("big_") + c.key + std::to_string(c.health), {x, 0.0f, 1.5f});
        big->aggro = true;
        big->hp = big->max_hp() * c.health;
        // Keeps the single step below from starting a strike of its own, so the blow measured is
        // the direct call.
        big->cooldown = 5.0;
        run(creature_test::STEP); // the step sets the boss phase
        big->set_physics_process(false);
        big->resolve_attack();
        std::vector<QNProjectile*> fired = shots();
        EXPECT_EQ(fired.size(), c.lasers) << c.key << " at " << c.health;
        for (QNProjectile* shot : fired) {
            EXPECT_EQ(shot->weapon, "laser");
            EXPECT_EQ(shot->damage, 8.0);
            EXPECT_EQ(shot->speed, 12.0);
            EXPECT_EQ(shot->remaining, 16.0);
            shot->queue_free();
        }
        EXPECT_EQ(count_named("Beam"), c.beams) << c.key;
        EXPECT_LT(player_hp(), 100.0) << c.key << ": the blow itself lands as well";
        big->queue_free();
        // Longer than the single step used elsewhere, so the beam is gone too: the trex follows
        // the dragon and must count none.
        run(0.6);
    }
}

TEST_F(CreatureStrikesTest, AStrikeOfAFreedCreatureNeverHappens) {
    QNCreature* raptor = spawn("raptor", "gone", {0.0f, 0.0f, 1.2f});
    raptor->cooldown = 0.0;
    run(creature_test::STEP);
    ASSERT_GT(raptor->swing_timer, 0.0);
    raptor->queue_free();
    // Runs well past the time the blow was due. The wind-up ends with the creature, and the
    // pointer is not used again once freed.
    run(0.6);
    EXPECT_EQ(player_hp(), 100.0);
}

} // namespace
