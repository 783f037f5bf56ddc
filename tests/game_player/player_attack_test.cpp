/*
 * Presses attack on a live player in a stepped world and checks what each press costs, whom it
 * strikes and when the blow or shot is released. The fixture adds co-op and vehicle nodes to the
 * base player world, and its tests rest and arm the player before a press. From there a press
 * either ends in a check, goes to another owner such as a running activity, or starts the attack
 * clock, after which a strike is resolved at once or later in the swing. Some tests skip the press
 * and call target search, damage or strike resolution directly. Activity and arena records are
 * static, so they have to be cleared by hand around their use.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/camera_3d.h"
#include "game/arena/v68_arena_standin.h"
#include "game/courses/v51_activities_standin.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/projectile.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v8_combat.h"
#include "game/geometry/v151_performance.h"
#include "game/online/v36_coop_standin.h"
#include "game/raids/v18_raid_standin.h"
#include "game/vehicles/v33_present.h"
#include "tests/game_player/player_fixture.h"
#include "tests/support/zone_effects.h"

namespace {

using engine::Variant;

class PlayerAttack : public testing_env::PlayerTest {
protected:
    // The tree receives the co-op node as a unique_ptr and the zone creates the vehicles node, so
    // both pointers here are only borrowed. Cases write their fields to put the player down or on
    // a vehicle.
    V36Coop* coop = nullptr;
    QNV33Present* vehicles = nullptr;
    // Only grows, so a raptor spawned after another was freed still gets a fresh id.
    int creatures = 0;

    void SetUp() override {
        // A fatal assertion in the base setup returns from that function alone. Wrapping the call
        // stops this setup too, before it uses a tree, zone or world that may not exist.
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        coop = tree.add_autoload(std::make_unique<V36Coop>());
        vehicles = zone->add_new<QNV33Present>();
        world->v33_present.reset(vehicles);
        vehicles->w = world;
        // Both are parked about 42 m from the origin, where the tests stand the player. The map
        // key is the kind, the same string a case writes to vehicles->current to put the player on
        // that vehicle.
        for (const char* kind : {"car", "bike"}) {
            auto* v = zone->add_new<QNV33Vehicle>();
            v->build(kind, kind);
            v->set_global_position({30.0f, 0.0f, 30.0f});
            vehicles->vehicles[kind] = v;
        }
        QNV151Performance::set_current(tree, 3);
        // Static members outlive the fixture, so they are cleared here against earlier tests and
        // again in TearDown for later ones.
        QNV51Activities::running = false;
        QNV51Activities::calls.clear();
        ready("sword");
    }

    void TearDown() override {
        QNV51Activities::running = false;
        QNV51Activities::calls.clear();
    }

    // A rested player on the floor at the origin looking along −z, holding the weapon, with a little of every
    // ammunition.
    void ready(const std::string& weapon) {
        game->state["weapon"] = weapon;
        game->state["inventory"] = Variant{{"arrow", 3}, {"ammo", 3}};
        // No gear levels and no skills, so costs and damage start from the weapon's base values
        // unless a test adds some after this call.
        game->state["gear_levels"] = Variant::object();
        game->state.erase("skills");
        stand();
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        player->stamina = 100.0;
        steps(1);
        // Written a second time because the step in between may change it; the tests compare
        // stamina to within 1e-9 of amounts counted from 100.
        player->stamina = 100.0;
    }

    int64_t count(const std::string& item) const {
        return engine::int_field(engine::field(game->state, "inventory"), item);
    }

    // A raptor of the game data at the point on the floor.
    QNCreature* raptor(glm::vec3 at) {
        // The running number gives each raptor its own id, which matters when a case has two of
        // them alive at once.
        auto* creature = dynamic_cast<QNCreature*>(
            world->spawn_creature("raptor", "attack_raptor_" + std::to_string(creatures++), at, -1, true));
        EXPECT_NE(creature, nullptr);
        return creature;
    }

    void remove(QNCreature* creature) {
        creature->queue_free();
        // The free is only queued, so a tree step follows to carry it out before the next target
        // search. The pointer must not be used after this.
        tree.step(STEP);
    }

    size_t shots() const {
        size_t n = 0;
        // Looks at the zone's direct children only, and the cast picks out projectiles of any
        // weapon.
        for (const auto& child : zone->get_children()) {
            n += dynamic_cast<const QNProjectile*>(child.get()) != nullptr ? 1 : 0;
        }
        return n;
    }

    // Presses once and then lets the swing run out.
    void swing_out() {
        ASSERT_TRUE(player->attack());
        steps(static_cast<int>(std::ceil(player->attack_duration / STEP)) + 1);
    }
};

// Every check of a press in its order: each case also sets up a condition that a later check would decide on, so
// a check moved after its successor shows. A refusal leaves stamina, ammunition and the attack clock alone; a
// route gives the press to its owner.
TEST_F(PlayerAttack, ThePressGoesThroughItsChecksInOrder) {
    // result is what attack() returns, while attacks says whether the weapon's own swing or shot
    // began. They differ when something else accepts the press: an activity or a bite returns true
    // without starting the weapon. owner_took then asks that owner, and notice is the last message
    // expected, empty for none.
    struct Case {
        const char* name;
        std::string weapon;
        std::function<void()> setup;
        bool result;
        bool attacks;
        std::function<bool()> owner_took;
        std::string notice;
    };
    // For cases without another owner to ask; it passes so that only the common checks count.
    const auto nobody = [] { return true; };
    // The loop sets this meta to 0 before each case, so a positive value afterwards can only come
    // from a bite made in that case.
    const auto bite_clock = [this] { return engine::to_float(player->get_meta("v22_bite_cd"), 0.0); };
    const auto bitten = [bite_clock] { return bite_clock() > 0.0; };
    const auto no_bite = [bite_clock] { return bite_clock() == 0.0; };
    // Compares the whole list, so an activity that received the press twice would fail as well.
    const auto activity = [] { return QNV51Activities::calls == std::vector<std::string>{"attack"}; };
    const auto no_activity = [] { return QNV51Activities::calls.empty(); };
    const auto form = [this] { game->state["v22_form"] = "bear"; };
    // The second condition in a case is the trap. The co-op case, for example, also puts the
    // player in bear form: if the form were looked at first, the bite clock would rise above 0 and
    // no_bite would fail.
    const Case cases[] = {
        {"the arena's death pause", "sword",
         [this] {
             // The pause lies 5000 ms ahead on the tree's own clock, so it is still in force at
             // the press. The running activity would record an "attack" if it were asked first.
             player->set_meta("v65_arena_dead_until", static_cast<double>(tree.clock().ticks_msec() + 5000));
             QNV51Activities::running = true;
         },
         false, false, no_activity, ""},
        {"a personal activity", "sword",
         [this] {
             QNV51Activities::running = true;
             coop->downed = true;
         },
         true, false, activity, ""},
        {"down in co-op", "sword",
         [this, form] {
             coop->downed = true;
             form();
         },
         false, false, no_bite, ""},
        {"in a lift cabin", "sword",
         [this, form] {
             player->set_meta("v33_lifting", true);
             form();
         },
         false, false, no_bite, ""},
        {"in a car", "bow",
         [this, form] {
             // A bow can be fired from a bike, as a later case shows, so this refusal is down to
             // the car and not to the weapon.
             vehicles->current = "car";
             form();
         },
         false, false, no_bite, ""},
        {"on a bike with a sword", "sword",
         [this, form] {
             vehicles->current = "bike";
             form();
         },
         false, false, no_bite, ""},
        {"on a bike with a bow", "bow", [this] { vehicles->current = "bike"; }, true, true, nobody, ""},
        {"in an animal form", "tnt",
         [this, form] {
             // Swimming refuses a press further down the list. The bite still has to happen, which
             // puts the form ahead of the swimming check.
             form();
             player->swimming = true;
         },
         true, false, bitten, ""},
        {"on a ladder", "tnt", [this] { player->set_meta("v16_climbing", true); }, false, false, nobody, ""},
        {"swimming", "tnt", [this] { player->swimming = true; }, false, false, nobody, ""},
        {"holding TNT without a charge", "tnt", [] {}, false, false, nobody,
         "Fără TNT • confecționează încărcături în ARSENAL."},
        {"holding the staff", "staff",
         [this] {
             // With 0.1 s left on the clock a sword press would be buffered. An empty buffer shows
             // that the staff is dealt with before the end-of-swing check.
             game->state["learned_spells"] = 7;
             player->attack_timer = 0.1f;
         },
         false, false, [this] { return !player->attack_buffer && player->red_magic->cooldowns.empty(); }, ""},
        {"holding the red staff", "red_staff", [this] { game->state["mana"] = 0.0; }, false, false,
         [this] { return player->red_magic->cooldowns.empty() && player->magic->cooldowns.empty(); },
         "Mana insuficientă pentru Red Bolt"},
        {"the end of a swing", "sword",
         [this] {
             // The press is buffered although the game is paused, so queuing a follow-up comes
             // before the pause check.
             player->attack_timer = 0.1f;
             game->paused = true;
         },
         false, false, [this] { return player->attack_buffer; }, ""},
        {"paused", "sword", [this] { game->paused = true; }, false, false, nobody, ""},
        {"down", "sword", [this] { player->dead = true; }, false, false, nobody, ""},
        {"guarding", "sword",
         [this] {
             // A stamina of 1 is also too little for a sword, which costs 9. The empty notice
             // shows that guarding refused the press before stamina was looked at.
             player->blocking = true;
             player->stamina = 1.0;
         },
         false, false, nobody, ""},
        {"dodging", "sword", [this] { player->dodge_timer = 0.2f; }, false, false, nobody, ""},
        {"mantling", "sword", [this] { player->mantle_time = 0.2f; }, false, false, nobody, ""},
        {"too tired", "bow",
         [this] {
             // Just under the 8 a bow shot costs, and the arrows are gone too. The notice has to
             // be the one about stamina, since that check comes before ammunition.
             player->stamina = 7.9;
             game->state["inventory"]["arrow"] = 0;
         },
         false, false, nobody, "Recuperează rezistența înainte de următorul atac."},
        {"out of arrows", "bow", [this] { game->state["inventory"]["arrow"] = 0; }, false, false, nobody,
         "Fără muniție. Creează în ARSENAL sau caută rucsacuri."},
        {"ready with a sword", "sword", [] {}, true, true, nobody, ""},
        {"ready with a bow", "bow", [] {}, true, true, nobody, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what ready() leaves alone. The vehicle and the form go first because ready() runs
        // a step, and the case's setup goes last so that nothing overwrites it.
        game->paused = false;
        game->state.erase("v22_form");
        coop->downed = false;
        vehicles->current.clear();
        ready(c.weapon);
        notices.clear();
        QNV51Activities::running = false;
        QNV51Activities::calls.clear();
        player->set_meta("v22_bite_cd", 0.0);
        c.setup();
        // Read after the setup, since some cases change stamina, arrows or the clock themselves;
        // the refusal checks compare against these values.
        const double stamina = player->stamina;
        const int64_t arrows = count("arrow");
        const float timer = player->attack_timer;

        EXPECT_EQ(player->attack(), c.result);
        EXPECT_TRUE(c.owner_took());
        // Asked before c.attacks because a bite has attacks set to false, yet it does spend
        // stamina and start the clock. The last branch would wrongly expect both to be unchanged.
        if (bitten()) {
            // The bite takes the form's stamina and puts the attack clock on its cooldown, and nothing else.
            EXPECT_NEAR(player->stamina, stamina - QNV22Forms::BITE_STAMINA, 1e-9);
            EXPECT_FLOAT_EQ(player->attack_timer, static_cast<float>(QNV22Progress::cooldown("bear")));
            EXPECT_EQ(count("arrow"), arrows);
        } else if (c.attacks) {
            EXPECT_NEAR(player->stamina, stamina - (c.weapon == "bow" ? 8.0 : 9.0), 1e-9);
            EXPECT_FLOAT_EQ(player->attack_timer, c.weapon == "bow" ? 0.8f : 0.55f);
            EXPECT_EQ(count("arrow"), c.weapon == "bow" ? arrows - 1 : arrows);
        } else {
            EXPECT_DOUBLE_EQ(player->stamina, stamina);
            EXPECT_FLOAT_EQ(player->attack_timer, timer);
            EXPECT_EQ(count("arrow"), arrows);
        }
        EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice);
        // ready() does not clear these flags by itself, and one left over would refuse the presses
        // of later cases.
        player->remove_meta("v65_arena_dead_until");
        player->remove_meta("v33_lifting");
        player->remove_meta("v16_climbing");
        player->swimming = false;
        player->dead = false;
        player->blocking = false;
        player->dodge_timer = 0.0f;
        player->mantle_time = 0.0f;
    }
    game->paused = false;
}

TEST_F(PlayerAttack, AHeavyAttackCostsMoreAndSwingsLonger) {
    struct Case {
        bool heavy;
        double cost;
        float duration;
    };
    // A heavy blow costs 9 × 1.9 = 17.1 stamina and lasts 0.55 × 1.25 = 0.6875 s.
    for (const Case& c : {Case{false, 9.0, 0.55f}, Case{true, 9.0 * 1.9, 0.55f * 1.25f}}) {
        SCOPED_TRACE(c.heavy);
        ready("sword");
        ASSERT_TRUE(player->attack(c.heavy));
        EXPECT_NEAR(player->stamina, 100.0 - c.cost, 1e-9);
        EXPECT_FLOAT_EQ(player->attack_duration, c.duration);
        EXPECT_FLOAT_EQ(player->attack_timer, c.duration);
        EXPECT_EQ(player->heavy_attack, c.heavy);
    }
    // 17 stamina pays a light swing but not a heavy one.
    ready("sword");
    player->stamina = 17.0;
    // The refused heavy press must charge nothing: the light press right after it needs 9 of the
    // same 17.
    EXPECT_FALSE(player->attack(true));
    EXPECT_TRUE(player->attack(false));
}

// Presses before the last 0.16 s of a swing are lost; any number within it make exactly one follow-up, which starts
// as the swing ends and continues the combo.
TEST_F(PlayerAttack, APressAtTheEndOfASwingQueuesOneFollowUp) {
    ASSERT_TRUE(player->attack());
    // Stops at the first step below 0.2 s, which is still above the 0.16 s in which a press is
    // kept.
    while (player->attack_timer >= 0.2f) {
        steps(1);
    }
    EXPECT_FALSE(player->attack());
    EXPECT_FALSE(player->attack_buffer) << "too early to queue";
    // Now the clock is just under 0.1 s, inside that window. The two presses that follow return
    // false, as they are stored and not started.
    while (player->attack_timer >= 0.1f) {
        steps(1);
    }
    EXPECT_FALSE(player->attack());
    EXPECT_FALSE(player->attack());
    EXPECT_TRUE(player->attack_buffer);
    // Ends when the follow-up raises the combo or when the clock runs out. A follow-up that fails
    // to start therefore shows in the checks below and does not hang the test.
    while (player->attack_timer > 0.0f && player->combo == 0) {
        steps(1);
    }
    EXPECT_EQ(player->combo, 1) << "the follow-up continues the combo";
    EXPECT_FALSE(player->attack_buffer);
    // Only a newly started 0.55 s swing can read this high; the old one was already below 0.1 s.
    EXPECT_GT(player->attack_timer, 0.5f);
    // Two seconds, enough for a second queued swing to start and land, so a count of 2 rules one
    // out.
    steps(120);
    EXPECT_EQ(player->strike_count, 2) << "the swing and one follow-up";

    // A ranged weapon queues nothing.
    ready("bow");
    ASSERT_TRUE(player->attack());
    // Puts the bow's clock where a sword press would have been buffered.
    player->attack_timer = 0.1f;
    EXPECT_FALSE(player->attack());
    EXPECT_FALSE(player->attack_buffer);
}

// The combo steps 0, 1, 2, 0 while each attack starts within 1.3 s of the last; a longer pause starts it over.
TEST_F(PlayerAttack, TheComboAdvancesWithinItsWindow) {
    struct Press {
        // Seconds from the previous press to this one, turned into whole steps below: 0.6 s is 36
        // steps, just past the 0.55 s swing.
        double after;
        int combo;
    };
    ASSERT_TRUE(player->attack());
    EXPECT_EQ(player->combo, 0);
    // 1.25 s and 1.35 s lie on either side of the 1.3 s window. The combo goes 0, 1, 2, wraps to
    // 0, reaches 1, and then falls back to 0 because the last pause is too long.
    for (const Press& p : {Press{0.6, 1}, Press{1.25, 2}, Press{0.6, 0}, Press{0.6, 1}, Press{1.35, 0}}) {
        SCOPED_TRACE(p.after);
        steps(static_cast<int>(std::round(p.after / STEP)));
        // Refilled so that the pause between presses is the only thing that varies.
        player->stamina = 100.0;
        ASSERT_TRUE(player->attack());
        EXPECT_EQ(player->combo, p.combo);
        EXPECT_FLOAT_EQ(player->combo_window, 1.3f);
    }
}

// Facing −z: all around within 3.3 m, beyond it only within the front cone (a dot product of at least 0.6), never
// through a wall, never past the range, and the nearest of several.
TEST_F(PlayerAttack, TheTargetIsTheNearestVisibleCreature) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> creatures;
        double range;
        // Index into creatures of the one that must be found, or -1 when the search must return
        // null.
        int chosen;
    };
    // Tangent of the angle whose cosine is 0.6, that is 0.8 / 0.6 = 1.333. For a creature 6 m
    // ahead the cone's edge is 8 m to the side, so the factors 0.9 and 1.15 put it at 7.2 m and
    // 9.2 m. Those are 9.4 m and 11.0 m away, both within the range of 12, which leaves the cone
    // to decide.
    const float cone = std::sqrt(1.0f - 0.6f * 0.6f) / 0.6f;
    // 3.1 m and 3.6 m straddle the 3.3 m circle. The last two cases spawn the same pair in
    // opposite orders, so the choice cannot depend on which came first.
    const Case cases[] = {
        {"ahead", {{0, 0, -2}}, 2.3, 0},
        {"behind, close", {{0, 0, 3.1f}}, 10.0, 0},
        {"behind, farther", {{0, 0, 3.6f}}, 10.0, -1},
        {"beside, close", {{3.1f, 0, 0}}, 10.0, 0},
        {"far ahead", {{0, 0, -8}}, 10.0, 0},
        {"beyond the range", {{0, 0, -8}}, 5.0, -1},
        {"just inside the cone", {{6.0f * cone * 0.9f, 0, -6}}, 12.0, 0},
        {"just outside the cone", {{6.0f * cone * 1.15f, 0, -6}}, 12.0, -1},
        {"behind a wall", {{0, 0, -6}}, 10.0, -1},
        {"the nearer of two, second", {{0, 0, -6}, {0.5f, 0, -4}}, 10.0, 1},
        {"the nearer of two, first", {{0.5f, 0, -4}, {0, 0, -6}}, 10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands on the floor between the player and the raptor 6 m ahead, and exists for this one
        // case, recognised by its name.
        engine::StaticBody3D* wall =
            std::string(c.name) == "behind a wall" ? add_box({3, 3, 0.3f}, {0, 1.5f, -3}) : nullptr;
        std::vector<QNCreature*> spawned;
        for (const glm::vec3& at : c.creatures) {
            spawned.push_back(raptor(at));
        }
        QNCreature* found = player->acquire_target(c.range);
        EXPECT_EQ(found, c.chosen < 0 ? nullptr : spawned[static_cast<size_t>(c.chosen)]);
        // A raptor or wall left standing would take part in the next case's search.
        for (QNCreature* creature : spawned) {
            remove(creature);
        }
        if (wall != nullptr) {
            wall->queue_free();
            steps(1);
        }
    }
    // A living raptor at this spot is chosen in the first case above, so being dead is the only
    // reason to pass it over.
    QNCreature* corpse = raptor({0, 0, -2});
    corpse->dead = true;
    EXPECT_EQ(player->acquire_target(5.0), nullptr) << "the dead are skipped";
}

// The solo amount: (damage × (1 + 0.12 × level) + the game's damage bonus) × the step factor, then the weapon
// skills, fury, counters, aerial strikes and the marksman's aim.
TEST_F(PlayerAttack, SoloStrikeDamage) {
    struct Case {
        const char* name;
        std::string weapon;
        std::vector<std::string> skills;
        std::function<void()> setup;
        double amount;
    };
    // Base 30 at level 2: 30 × (1 + 0.12 × 2) = 37.2. The third combo step multiplies by 1.35,
    // which gives the 50.22 used below.
    const double sword = 30.0 * 1.24;
    // Order matters in the sums. The damage skill adds its 10 before the step factor: (37.2 + 10)
    // × 1.35 = 63.72. A heavy blow uses 1.65 in place of 1.35, and the parry and aerial skills
    // raise a factor (1.25 to 1.5, 1.15 to 1.35) without adding another. The bow has no gear level
    // here and ignores the sword skill: 26 × 1.35 × 1.2 = 42.12.
    const Case cases[] = {
        {"a level-2 sword on the third step", "sword", {}, [] {}, 50.22},
        {"a heavy blow on the third step", "sword", {}, [this] { player->heavy_attack = true; }, sword * 1.65},
        {"the damage skill", "sword", {"damage"}, [] {}, (sword + 10.0) * 1.35},
        {"the blade sword skill", "sword", {"dual_blade"}, [] {}, 50.22 * 1.08},
        {"fury", "sword", {}, [this] { player->legendary->fury = 3.0; }, 50.22 * 1.6},
        {"a counter", "sword", {}, [this] { player->counter_strike = true; }, 50.22 * 1.25},
        {"a counter with the parry skill", "sword", {"parry"}, [this] { player->counter_strike = true; }, 50.22 * 1.5},
        {"an aerial strike", "sword", {}, [this] { player->aerial_strike = true; }, 50.22 * 1.15},
        {"an aerial strike with the skill",
         "sword",
         {"aerial"},
         [this] { player->aerial_strike = true; },
         50.22 * 1.35},
        {"a marksman's sword", "sword", {"marksman"}, [] {}, 50.22},
        {"a marksman's bow", "bow", {"marksman", "dual_blade"}, [] {}, 26.0 * 1.35 * 1.2},
        {"a tracker's bow", "bow", {"tracker"}, [] {}, 26.0 * 1.35 * 1.08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready(c.weapon);
        game->state["gear_levels"] = Variant{{"sword", 2}};
        Variant skills = Variant::array();
        for (const std::string& s : c.skills) {
            skills.push_back(s);
        }
        // Has to follow ready(), which erases the skills.
        game->state["skills"] = skills;
        // strike_damage() is asked without a press, so the combo step and the strike flags are set
        // by hand. They are reset for each case because ready() does not touch them.
        player->combo = 2;
        player->heavy_attack = false;
        player->counter_strike = false;
        player->aerial_strike = false;
        player->legendary->fury = 0.0;
        c.setup();
        EXPECT_NEAR(player->strike_damage(), c.amount, 1e-9);
    }
}

// A boss kind gives the raid tactician 8 % more on top of the weapon skill.
TEST_F(PlayerAttack, TheRaidTacticianStrikesBossesHarder) {
    game->state["skills"] = Variant::array({"dual_blade", "raid_tactician"});
    QNCreature* beast = raptor({0, 0, -1.5f});
    // The target is set directly; the raptor's kind is what decides the bonus.
    player->target = beast;
    const double plain = player->strike_damage();
    EXPECT_NEAR(plain, 30.0 * 1.08, 1e-9);
    beast->kind = "trex";
    // The two bonuses add up: 30 × (1 + 0.08 + 0.08) = 34.8, where multiplying 1.08 by itself
    // would give 34.992. Only the kind has changed since the first reading.
    EXPECT_NEAR(player->strike_damage(), 30.0 * 1.16, 1e-9);
}

// The third step of a level-2 sword takes 50.22 off a raptor in reach, with the hit feedback; one beyond reach or
// behind cover is not touched, but the slash always shows.
TEST_F(PlayerAttack, AMeleeStrikeLandsOnItsTargetInReach) {
    struct Case {
        const char* name;
        glm::vec3 moved_to;
        bool cover;
        bool lands;
    };
    const Case cases[] = {
        {"in reach", {0, 0, -1.5f}, false, true},
        {"stepped out of reach", {0, 0, -3.0f}, false, false},
        {"behind cover", {0, 0, -2.2f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready("sword");
        game->state["gear_levels"] = Variant{{"sword", 2}};
        QNCreature* beast = raptor({1.0f, 0, -1.5f});
        // One step into the combo with its window open, so the press below moves on to the third
        // step and its factor of 1.35.
        player->combo = 1;
        player->combo_window = 1.0f;
        ASSERT_TRUE(player->attack());
        ASSERT_EQ(player->target.get(), beast);
        // The raptor is 1 m to the right and 1.5 m ahead, so the figure turns by about -0.59 rad;
        // negative yaw is to the right when facing −z.
        EXPECT_NEAR(player->model.rig->rotation().y, std::atan2(-1.0f, 1.5f), 1e-3) << "the figure turns to it";
        ASSERT_EQ(player->combo, 2);
        // Moved only after the press has chosen its target, so reach and cover have to be judged
        // again when the strike is resolved. The height stays as it was.
        beast->set_position({c.moved_to.x, beast->position().y, c.moved_to.z});
        engine::StaticBody3D* wall = c.cover ? add_box({3, 3, 0.2f}, {0, 1.5f, -1.3f}) : nullptr;
        steps(1);
        // Taken after the step and just before the strike, so the difference is this strike's
        // damage alone.
        const double hp = beast->hp;
        const int strikes = player->strike_count;
        player->hit_marker = 0.0f;
        // Called directly, without waiting for the impact phase. The strike counter goes up even
        // when nothing is hit.
        player->resolve_strike();
        EXPECT_EQ(player->strike_count, strikes + 1);
        EXPECT_NEAR(hp - beast->hp, c.lands ? 50.22 : 0.0, 1e-9);
        EXPECT_FLOAT_EQ(player->hit_marker, c.lands ? 0.18f : 0.0f);
        if (c.lands) {
            EXPECT_FLOAT_EQ(player->camera_shake, 0.12f);
            const auto bursts = testing_env::bursts(*world);
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(bursts[0].count, 6u);
        }
        size_t slashes = 0;
        for (const auto& child : zone->get_children()) {
            slashes += child->name == "Slash" ? 1 : 0;
        }
        EXPECT_GE(slashes, 1u);
        remove(beast);
        if (wall != nullptr) {
            wall->queue_free();
        }
        // One second outlasts the 0.55 s swing, so the next case's press is not held back by the
        // clock.
        steps(60);
    }
}

// A gun fires at once: a shot from the muzzle toward the aim point carrying the strike's amount; with the muzzle
// inside a wall there is a spark of 4 and no shot, but the stamina and (solo) the round are still spent.
TEST_F(PlayerAttack, AGunFiresFromItsMuzzleUnlessTheMuzzleIsInCover) {
    for (const bool cover : {false, true}) {
        SCOPED_TRACE(cover);
        ready("pistol");
        // The wall is 0.1 m thick around z = -0.42, so it spans -0.47 to -0.37. The muzzle ends up
        // beyond it, and the spark belongs on the near face at -0.37.
        engine::StaticBody3D* wall = cover ? add_box({2, 3, 0.1f}, {0, 1.5f, -0.42f}) : nullptr;
        steps(1);
        ASSERT_TRUE(player->attack());
        EXPECT_LT(player->muzzle_position().z, -0.5f) << "the muzzle reaches past the wall";
        EXPECT_NEAR(player->stamina, 95.0, 1e-9);
        EXPECT_EQ(count("ammo"), 2);
        EXPECT_EQ(player->strike_count, 1);
        // Nothing is left pending because the shot was resolved within the press itself, unlike a
        // bow's.
        EXPECT_FALSE(player->hit_pending);
        EXPECT_FLOAT_EQ(player->recoil, 0.018f);
        const auto bursts = testing_env::bursts(*world);
        if (cover) {
            EXPECT_EQ(shots(), 0u);
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(bursts[0].count, 4u);
            EXPECT_NEAR(bursts[0].pos.z, -0.37f, 0.02f) << "on the wall's face";
        } else {
            EXPECT_TRUE(bursts.empty());
            ASSERT_EQ(shots(), 1u);
            QNProjectile* shot = zone->find_child_of_type<QNProjectile>();
            EXPECT_EQ(shot->weapon, "pistol");
            // Comparable after the shot because the combo and skills have not changed since the
            // press.
            EXPECT_NEAR(shot->damage, player->strike_damage(), 1e-9);
            EXPECT_EQ(shot->speed, 70.0);
            EXPECT_EQ(shot->remaining, 36.0);
            EXPECT_FALSE(shot->hostile);
            EXPECT_EQ(shot->owner_rid.get(), player);
            EXPECT_LT(shot->direction.z, -0.9f) << "along the view";
            // No step has run since the press, so the shot is still at the muzzle.
            EXPECT_NEAR(glm::length(shot->position() - player->muzzle_position()), 0.0f, 0.05f);
            // Freed so that the pass with the wall, which runs second, can expect no shots at all.
            shot->queue_free();
        }
        if (wall != nullptr) {
            wall->queue_free();
        }
        steps(60);
    }
}

// The bow draws first: its arrow leaves at 0.64 of the attack, not at the press.
TEST_F(PlayerAttack, ABowLoosesItsArrowAtTheImpactPhase) {
    ready("bow");
    ASSERT_TRUE(player->attack());
    // The attack has started but its strike is still to come: 0.64 × 0.8 s = 0.512 s after the
    // press.
    EXPECT_TRUE(player->hit_pending);
    EXPECT_EQ(shots(), 0u);
    steps(30);
    EXPECT_EQ(shots(), 0u) << "0.50 s of 0.512";
    // Two more steps bring the time to about 0.533 s, past the release.
    steps(2);
    ASSERT_EQ(shots(), 1u);
    EXPECT_EQ(zone->find_child_of_type<QNProjectile>()->weapon, "bow");
    EXPECT_EQ(player->strike_count, 1);
}

// Online the server counts the ammunition and decides the strike: nothing is removed here and no local shot flies.
TEST_F(PlayerAttack, OnlineNoAmmunitionIsRemovedLocally) {
    ready("pistol");
    ASSERT_NO_FATAL_FAILURE(go_online());
    // Set once the connection is up, so the count below starts from a known 3.
    game->state["inventory"]["ammo"] = 3;
    player->stamina = 100.0;
    ASSERT_TRUE(player->attack());
    EXPECT_EQ(count("ammo"), 3);
    EXPECT_NEAR(player->stamina, 95.0, 1e-9);
    // The raid node records the attacks passed to it, which is how the test sees that the press
    // was sent on although no shot flies here.
    const V18Raid* raid = tree.find<V18Raid>();
    ASSERT_NE(raid, nullptr);
    ASSERT_EQ(raid->attacks.size(), 1u);
    EXPECT_EQ(raid->attacks[0].weapon, "pistol");
    EXPECT_EQ(shots(), 0u);
    // Nor is a melee strike resolved here.
    game->state["weapon"] = "sword";
    QNCreature* beast = raptor({0, 0, -1.5f});
    // Close enough to be hit in solo play, so its unchanged health comes from being online and not
    // from a miss.
    player->target = beast;
    const double hp = beast->hp;
    player->resolve_strike();
    EXPECT_EQ(beast->hp, hp);
    ASSERT_EQ(raid->attacks.size(), 2u);
    EXPECT_EQ(raid->attacks[1].weapon, "sword");
    // On the battle map an arena weapon goes to the arena's own attack before anything else, paying nothing here.
    world->map_key = "battle";
    game->state["weapon"] = "v68_arena_pistol";
    V68Arena::active_weapon = "v68_arena_pistol";
    V68Arena::attacks.clear();
    // The pistol press above left the clock running, so it is cleared for this one.
    player->attack_timer = 0.0f;
    // Less than the 5 a pistol shot costs. The press succeeds all the same, which shows that the
    // arena is asked before stamina is checked.
    player->stamina = 3.0;
    EXPECT_TRUE(player->attack());
    EXPECT_EQ(V68Arena::attacks.size(), 1u);
    EXPECT_EQ(player->stamina, 3.0);
    EXPECT_EQ(raid->attacks.size(), 2u);
    // Static like the activity records, but not covered by this fixture's TearDown.
    V68Arena::active_weapon.clear();
    V68Arena::attacks.clear();
    tree.find<V7Network>()->close();
}

// The aim point lies along the camera's view at the reach plus 7 m, or on the first wall or creature box before.
TEST_F(PlayerAttack, TheAimPointStopsOnTheFirstSurface) {
    const engine::Camera3D* view = player->camera.get();
    ASSERT_NE(view, nullptr);
    const glm::vec3 origin = view->global_position();
    // A camera looks along its own −z axis, so the basis turns that axis into the view direction.
    const glm::vec3 forward = glm::normalize(view->global_transform().basis * glm::vec3(0, 0, -1));
    const glm::vec3 open = player->aim_point(30.0f);
    // A reach of 30 plus 7 gives 37 m with nothing in the way.
    EXPECT_NEAR(glm::length(open - (origin + forward * 37.0f)), 0.0f, 1e-3f);
    // A wall 12 m along the view.
    const glm::vec3 at = origin + forward * 12.0f;
    // The box is 0.2 m thick and its centre sits 0.1 m behind the point, so its near face passes
    // through the point itself.
    add_box({6, 6, 0.2f}, at + glm::vec3(0.0f, 0.0f, -0.1f));
    steps(1);
    const glm::vec3 blocked = player->aim_point(30.0f);
    EXPECT_NEAR(blocked.z, at.z, 0.05f);
    EXPECT_LT(glm::length(blocked - view->global_position()), 12.5f);
}

} // namespace
