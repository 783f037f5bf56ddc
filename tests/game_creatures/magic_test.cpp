// The classic staff spells on a small site (a floor, walls, raptors and the player holding the staff): each
// spell's price and effect, the blink's walls, the refusals that change nothing, the springs, the online and
// arena requests, the approved re-entry, the routes to the other staffs and the combat maps, and the step's timers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/scene3d/mesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/spell_bolt.h"
#include "game/creatures/temple_magic.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/geometry/v151_performance.h"
#include "game/ui/ui.h"
#include "game/world/v42_surface.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

// The player stands at the origin facing −z; raptors stand ahead of it at chest height.
class MagicTest : public testing_env::PlayerTest {
protected:
    int creatures = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        // The raptors stand still and never bite, so whatever changes is the spells' doing.
        Variant& raptor_row = game->data["creatures"]["raptor"];
        raptor_row["speed"] = 0.0;
        raptor_row["damage"] = 0.0;
        raptor_row["disposition"] = "defensive";
        // Tall enough that the over-the-shoulder aim line crosses their bodies.
        raptor_row["scale"] = 2.0;
        QNV151Performance::set_current(tree, 3);
        ready();
    }

    // Every lesson learned, full mana, the staff held, no cooldowns.
    void ready(glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
        game->state["learned_spells"] = 7;
        game->state["mana"] = 100.0;
        game->state["hp"] = 100.0;
        game->state["weapon"] = "staff";
        game->state["spell"] = "fire";
        game->state["gear_levels"] = Variant::object();
        game->state["flags"] = Variant::object();
        game->state.erase("spell_practice");
        stand(at);
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        steps(2);
    }

    QNMagic& magic() const { return *player->magic.get(); }
    double mana() const { return engine::float_field(game->state, "mana"); }
    int64_t practice(const std::string& id) const {
        return engine::int_field(engine::field(game->state, "spell_practice"), id);
    }

    // The floor point below the aim line that lies distance ahead.
    glm::vec3 on_aim(float distance) {
        const glm::vec3 tip = player->muzzle_position();
        const glm::vec3 direction = glm::normalize(player->aim_point(38.0f) - tip);
        const glm::vec3 crossing = tip + direction * ((-distance - tip.z) / direction.z);
        return {crossing.x, 0.0f, -distance};
    }

    QNCreature* raptor(glm::vec3 at) {
        auto* creature = dynamic_cast<QNCreature*>(
            world->spawn_creature("raptor", "magic_raptor_" + std::to_string(creatures++), at, -1, true));
        EXPECT_NE(creature, nullptr);
        steps(1);
        return creature;
    }

    template <typename T> std::vector<T*> in_zone() const {
        std::vector<T*> out;
        for (const auto& child : zone->get_children()) {
            if (auto* node = dynamic_cast<T*>(child.get()); node != nullptr && !node->is_queued_for_deletion()) {
                out.push_back(node);
            }
        }
        return out;
    }
    std::vector<engine::Node*> named(const std::string& name) const {
        std::vector<engine::Node*> out;
        for (const auto& child : zone->get_children()) {
            if (child->name == name && !child->is_queued_for_deletion()) {
                out.push_back(child.get());
            }
        }
        return out;
    }
    std::vector<QNV62SpellCombat::Request>& requests() { return tree.service<QNV62SpellCombat>().requests; }
    size_t spell_casts() { return requests().size(); }
};

// Each spell by its row: what it costs, how long it cools, and what it does.
TEST_F(MagicTest, EachSpellPaysItsCostStartsItsCooldownAndTakesEffect) {
    struct Case {
        const char* name;
        std::string id;
        double cost;
        double cooldown;
        std::function<void()> setup;
        std::function<void()> check;
    };
    QNCreature* target = nullptr;
    double hp = 0.0;
    const auto raptor_ahead = [&](float distance) {
        target = raptor(on_aim(distance));
        target->hp = 500.0;
        hp = target->hp;
    };
    const Case cases[] = {
        {"fire: a bolt at 32 m/s that deals 38", "fire", 11.0, 0.8, [&] { raptor_ahead(8.0f); },
         [&] {
             const auto bolts = in_zone<QNSpellBolt>();
             ASSERT_EQ(bolts.size(), 1u);
             // It flies as its glowing ball with a trail behind that casts no shadow.
             std::vector<engine::ShadowCasting> looks;
             for (const auto& child : bolts[0]->get_children()) {
                 if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
                     looks.push_back(mesh->cast_shadow);
                 }
             }
             ASSERT_EQ(looks.size(), 2u);
             EXPECT_EQ(looks[1], engine::ShadowCasting::Off);
             const glm::vec3 before = bolts[0]->global_position();
             steps(1);
             EXPECT_NEAR(glm::distance(bolts[0]->global_position(), before), 32.0 * STEP, 1e-3);
             for (int i = 0; i < 30 && target->hp == hp; ++i) {
                 steps(1);
             }
             EXPECT_NEAR(hp - target->hp, 38.0, 1e-6);
             EXPECT_GT(player->hit_marker, 0.0f);
             steps(5);
             EXPECT_TRUE(in_zone<QNSpellBolt>().empty());
         }},
        {"ice: 24 and a 4 s slow, stronger with the ice heart", "ice", 14.0, 1.5,
         [&] {
             raptor_ahead(6.0f);
             game->state["flags"]["v7_inima_ghetii"] = true;
         },
         [&] {
             for (int i = 0; i < 30 && target->frozen_time <= 0.0; ++i) {
                 steps(1);
             }
             EXPECT_NEAR(hp - target->hp, 24.0 * 1.25, 1e-6);
             EXPECT_NEAR(target->frozen_time, 4.0, 2 * STEP);
         }},
        {"lightning at staff level 3 with the storm core: 81.6 at once", "lightning", 20.0, 2.3,
         [&] {
             raptor_ahead(20.0f);
             game->state["gear_levels"]["staff"] = 3;
             game->state["flags"]["v7_miez_furtuna"] = true;
         },
         [&] {
             EXPECT_NEAR(hp - target->hp, 48.0 * 1.36 * 1.25, 1e-6);
             EXPECT_EQ(named("SpellBeam").size(), 1u);
             EXPECT_GT(player->hit_marker, 0.0f);
         }},
        {"shield: 5 s, the bubble, and the combat maps' clock", "shield", 18.0, 8.0, [] {},
         [&] {
             EXPECT_EQ(magic().shield_time, 5.0);
             EXPECT_TRUE(magic().shield_mesh->is_visible());
             EXPECT_DOUBLE_EQ(engine::float_field(game->state, "v62_shield_until"), tree.clock().unix_time() + 5.0);
         }},
        {"heal: +40 up to the most, poison cured", "heal", 21.0, 7.0,
         [&] {
             game->state["hp"] = 70.0;
             player->poison_timer = 3.0f;
         },
         [&] {
             EXPECT_EQ(engine::float_field(game->state, "hp"), game->max_hp());
             EXPECT_EQ(player->poison_timer, 0.0f);
         }},
        {"wave: 30 and an interruption within 5 m", "wave", 22.0, 4.0,
         [&] {
             raptor_ahead(3.0f);
             target->stagger = 0.0;
             target->swing_timer = 0.3;
             target->cooldown = 0.2;
         },
         [&] {
             EXPECT_NEAR(hp - target->hp, 30.0, 1e-6);
             EXPECT_EQ(target->stagger, 1.2);
             EXPECT_EQ(target->swing_timer, 0.0);
             EXPECT_EQ(target->cooldown, 1.4);
             EXPECT_EQ(named("Pulse").size(), 1u);
         }},
        {"blink: 5 m ahead on open ground, briefly untouchable", "blink", 13.0, 3.0, [] {},
         [&] {
             EXPECT_NEAR(player->global_position().z, -5.0f, 1e-3);
             EXPECT_NEAR(player->global_position().x, 0.0f, 1e-3);
             EXPECT_GE(player->invulnerable, 0.25f);
             EXPECT_EQ(player->velocity, glm::vec3(0.0f));
         }},
    };
    int changes = 0;
    const auto watch = game->changed.connect([&changes] { ++changes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        c.setup();
        changes = 0;
        ASSERT_TRUE(magic().cast(c.id));
        EXPECT_EQ(changes, 1);
        EXPECT_NEAR(mana(), 100.0 - c.cost, 1e-9);
        EXPECT_EQ(magic().cooldowns[c.id], c.cooldown);
        EXPECT_EQ(practice(c.id), 1);
        EXPECT_EQ(player->attack_timer, 0.45f);
        EXPECT_FALSE(player->hit_pending);
        c.check();
        if (target != nullptr) {
            target->queue_free();
            target = nullptr;
        }
        steps(1);
    }
    game->changed.disconnect(watch);
}

// The wave spares what stands beyond its radius or behind a wall; the shield lets a quarter through.
TEST_F(MagicTest, TheWaveReachesOnlyVisibleCreaturesWithinItsRadiusAndTheShieldQuartersHarm) {
    QNCreature* near = raptor({0.0f, 0.0f, -4.0f});
    QNCreature* far = raptor({0.0f, 0.0f, 5.5f});
    QNCreature* hidden = raptor({3.5f, 0.0f, 0.0f});
    add_box({0.2f, 3.0f, 3.0f}, {1.5f, 1.5f, 0.0f});
    steps(1);
    const double full = near->hp;
    ASSERT_TRUE(magic().cast("wave"));
    EXPECT_NEAR(full - near->hp, 30.0, 1e-6);
    EXPECT_EQ(far->hp, full);
    EXPECT_EQ(hidden->hp, full);

    player->attack_timer = 0.0f;
    const auto harm = [this] {
        const double before = engine::float_field(game->state, "hp");
        player->invulnerable = 0.0f;
        player->take_damage(20.0);
        return before - engine::float_field(game->state, "hp");
    };
    const double bare = harm();
    ASSERT_TRUE(magic().cast("shield"));
    EXPECT_NEAR(harm(), bare * 0.25, 1e-6);
}

// Blink tests the body's way in half-metre steps and stops at the last free one; a wall at arm's length is no
// blink at all.
TEST_F(MagicTest, BlinkLandsOnTheLastFreeHalfMetreAndFailsFacingAWall) {
    struct Case {
        const char* name;
        float travel; // how far the body moves before touching the wall
        bool cast;
        float lands;
    };
    const Case cases[] = {
        {"a wall 0.3 m ahead", 0.3f, false, 0.0f},
        {"3.2 m free", 3.2f, true, 3.0f},
        {"4.9 m free", 4.9f, true, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        engine::StaticBody3D* wall = add_box({4.0f, 3.0f, 0.2f}, {0.0f, 1.5f, -(c.travel + QNPlayer::RADIUS + 0.1f)});
        steps(1);
        EXPECT_EQ(magic().cast("blink"), c.cast);
        EXPECT_NEAR(-player->global_position().z, c.lands, 1e-3);
        EXPECT_EQ(mana(), c.cast ? 87.0 : 100.0);
        EXPECT_EQ(magic().cooldowns.contains("blink"), c.cast);
        wall->queue_free();
        steps(1);
    }
}

// Lightning searches 38 m but draws an empty beam 36 m long; a bolt from a staff tip inside a wall only bursts on
// the wall, yet the cast is paid.
TEST_F(MagicTest, LightningSearches38MetresDraws36AndABoltFromInsideAWallOnlyBursts) {
    struct Case {
        const char* name;
        float raptor; // distance ahead
        bool struck;
        float beam; // drawn length
    };
    const Case cases[] = {
        {"a raptor 37 m ahead", 37.0f, true, 37.0f - 0.6f},
        {"nothing within 38 m", 45.0f, false, 36.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        QNCreature* target = raptor(on_aim(c.raptor));
        const double hp = target->hp;
        ASSERT_TRUE(magic().cast("lightning"));
        EXPECT_EQ(target->hp < hp, c.struck);
        const auto beams = named("SpellBeam");
        ASSERT_EQ(beams.size(), 1u);
        // The rod lies centred between the tip and its end.
        const float length =
            2.0f * glm::distance(dynamic_cast<engine::Node3D*>(beams[0])->global_position(), player->muzzle_position());
        EXPECT_NEAR(length, c.beam, c.struck ? 0.6f : 0.01f);
        steps(10);
        EXPECT_TRUE(named("SpellBeam").empty()) << "gone after 0.14 s";
        target->queue_free();
        steps(1);
    }

    // The staff tip reaches into a wall just in front of the chest.
    ready();
    const glm::vec3 tip = player->muzzle_position();
    const glm::vec3 origin = player->global_position() + glm::vec3(0.0f, 1.3f, 0.0f);
    const glm::vec3 middle = (tip + origin) * 0.5f;
    add_box(glm::vec3(0.05f) + glm::abs(tip - origin) * 0.3f, middle + (tip - middle) * 0.6f);
    steps(1);
    const size_t bursts = named("Burst").size();
    ASSERT_TRUE(magic().cast("fire"));
    EXPECT_TRUE(in_zone<QNSpellBolt>().empty());
    EXPECT_EQ(named("Burst").size(), bursts + 1);
    EXPECT_EQ(mana(), 89.0);
    EXPECT_EQ(magic().cooldowns["fire"], 0.8);
}

// Every refusal returns false and leaves mana, cooldowns, timers and practice as they were; only the unlearned
// spell and the missing mana speak, and the mana notice waits for the shown one to be nearly over.
TEST_F(MagicTest, RefusalsChangeNothingAndOnlyTwoOfThemSpeak) {
    QNUI* ui = tree.root()->add_new<QNUI>();
    game->ui = ui;
    const std::string learn = "Învață această vrajă la Universitatea Astrală (−30, 31).";
    const std::string short_of_mana = "Mana insuficientă • caută izvorul mov";
    struct Case {
        const char* name;
        std::string id;
        std::function<void()> setup;
        std::string notice;
    };
    const Case cases[] = {
        {"an unknown spell", "meteor", [] {}, ""},
        {"the player is down", "fire", [this] { player->dead = true; }, ""},
        {"paused", "fire", [this] { game->paused = true; }, ""},
        {"not started", "fire", [this] { game->started = false; }, ""},
        {"building", "fire", [this] { world->building = true; }, ""},
        {"not learned", "lightning", [this] { game->state["learned_spells"] = 2; }, learn},
        {"a cast still running", "fire", [this] { player->attack_timer = 0.2f; }, ""},
        {"cooling down", "fire", [this] { magic().cooldowns["fire"] = 0.1; }, ""},
        {"short of mana", "fire",
         [this, ui] {
             game->state["mana"] = 10.9;
             ui->toast_time = 0.9;
         },
         short_of_mana},
        {"short of mana while a notice has long to go", "fire",
         [this, ui] {
             game->state["mana"] = 10.9;
             ui->toast_time = 1.5;
         },
         ""},
        {"a second shield, the cooldown cleared", "shield", [this] { magic().shield_time = 2.0; }, ""},
        {"blink into a wall", "blink",
         [this] {
             add_box({4.0f, 3.0f, 0.2f}, {0.0f, 1.5f, -0.6f});
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        c.setup();
        notices.clear();
        const double mana_before = mana();
        const auto cooldowns = magic().cooldowns;
        const double shield = magic().shield_time;
        const float timer = player->attack_timer;
        const glm::vec3 at = player->global_position();
        const Variant practised = engine::field(game->state, "spell_practice");
        int changes = 0;
        const auto watch = game->changed.connect([&changes] { ++changes; });
        EXPECT_FALSE(magic().cast(c.id));
        game->changed.disconnect(watch);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(mana(), mana_before);
        EXPECT_EQ(magic().cooldowns, cooldowns);
        EXPECT_EQ(magic().shield_time, shield);
        EXPECT_EQ(player->attack_timer, timer);
        EXPECT_EQ(player->global_position(), at);
        EXPECT_EQ(engine::field(game->state, "spell_practice"), practised);
        EXPECT_TRUE(in_zone<QNSpellBolt>().empty());
        EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice);
        player->dead = false;
        game->paused = false;
        game->started = true;
        world->building = false;
        magic().shield_time = 0.0;
        for (engine::StaticBody3D* box : in_zone<engine::StaticBody3D>()) {
            if (box->global_position().y > 1.0f) {
                box->queue_free();
            }
        }
    }
}

// Solo, a spring within 4.2 m pours 28 mana a second (35 with the affinity skill) on top of the passive 3.5, up to
// 100; online the server owns mana and the spring is only noted.
TEST_F(MagicTest, ManaSpringsRefillSoloMana) {
    struct Case {
        const char* name;
        glm::vec3 spring;
        bool affinity;
        double start;
        bool near;
        double after; // one second later
    };
    const Case cases[] = {
        {"at a spring", {0.0f, 0.0f, 4.0f}, false, 20.0, true, 51.5},
        {"with the affinity", {3.0f, 0.0f, 0.0f}, true, 20.0, true, 58.5},
        {"near the top", {0.0f, 0.0f, 1.0f}, false, 90.0, true, 100.0},
        {"beyond the reach", {0.0f, 0.0f, 4.4f}, false, 20.0, false, 23.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        world->mana_springs = {c.spring};
        game->state["skills"] = c.affinity ? Variant::array({"spring_affinity"}) : Variant::array();
        game->state["mana"] = c.start;
        steps(engine::SceneTree::PHYSICS_TICKS_PER_SECOND);
        EXPECT_EQ(magic().near_spring, c.near);
        EXPECT_NEAR(mana(), c.after, 1e-6);
    }
    ASSERT_NO_FATAL_FAILURE(go_online());
    world->mana_springs = {{0.0f, 0.0f, 1.0f}};
    game->state["mana"] = 20.0;
    steps(30);
    EXPECT_TRUE(magic().near_spring);
    EXPECT_EQ(mana(), 20.0);
    tree.find<V7Network>()->close();
}

// Online the client asks: one request per 250 ms carrying the lesson index, nothing spent here; the approved cast
// then takes effect whatever the local cooldown, running cast or mana say, but not while paused.
TEST_F(MagicTest, OnlineTheClientAsksOncePerQuarterSecondAndTheApprovedCastAlwaysLands) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    requests().clear();
    game->state["learned_spells"] = 5;
    EXPECT_FALSE(magic().cast("wave"));
    EXPECT_EQ(spell_casts(), 0u) << "an unlearned spell never asks";
    game->state["learned_spells"] = 7;

    const int64_t asked_from = tree.clock().ticks_msec();
    EXPECT_FALSE(magic().cast("wave"));
    const int64_t asked_by = tree.clock().ticks_msec();
    steps(1);
    ASSERT_EQ(spell_casts(), 1u);
    EXPECT_EQ(requests().back().index, 5);
    EXPECT_GE(magic().request_until, asked_from + 250);
    EXPECT_LE(magic().request_until, asked_by + 250);
    EXPECT_EQ(mana(), 100.0);
    EXPECT_TRUE(magic().cooldowns.empty());
    EXPECT_EQ(player->attack_timer, 0.0f);

    // The gate, with the clock before and then past it.
    magic().request_until = tree.clock().ticks_msec() + 60'000;
    EXPECT_FALSE(magic().cast("fire"));
    steps(1);
    EXPECT_EQ(spell_casts(), 1u) << "before the gate opens";
    magic().request_until = tree.clock().ticks_msec() - 1;
    EXPECT_FALSE(magic().cast("fire"));
    steps(1);
    ASSERT_EQ(spell_casts(), 2u);
    EXPECT_EQ(requests().back().index, 0);

    // The server took the mana; the local checks that it already made must not refuse now.
    game->state["mana"] = 3.0;
    magic().cooldowns["fire"] = 0.5;
    player->attack_timer = 0.3f;
    EXPECT_TRUE(magic().cast("fire", true));
    EXPECT_EQ(mana(), 3.0) << "the server charged it";
    EXPECT_EQ(in_zone<QNSpellBolt>().size(), 1u);
    EXPECT_EQ(magic().cooldowns["fire"], 0.8);
    EXPECT_EQ(spell_casts(), 2u);
    magic().shield_time = 2.0;
    EXPECT_TRUE(magic().cast("shield", true));
    EXPECT_EQ(magic().shield_time, 5.0);
    EXPECT_FALSE(engine::field(game->state, "v62_shield_until").is_number()) << "solo only";

    game->paused = true;
    EXPECT_FALSE(magic().cast("heal", true));
    EXPECT_FALSE(magic().cooldowns.contains("heal"));
    game->paused = false;
    tree.find<V7Network>()->close();
}

// In an arena match the arena's server applies the spell: the request carries the blink destination, the
// player's position for the spells around it, else the aim point; nothing happens here.
TEST_F(MagicTest, InAnArenaMatchTheSpellIsAskedOfTheArena) {
    auto* arena = tree.find<V10Arena>();
    ASSERT_NE(arena, nullptr);
    arena->local_active = true;
    const glm::vec3 at = player->global_position();
    const glm::vec3 aimed = player->aim_point(38.0f);
    EXPECT_FALSE(magic().cast("blink"));
    EXPECT_FALSE(magic().cast("heal"));
    EXPECT_FALSE(magic().cast("fire"));
    ASSERT_EQ(arena->spell_requests.size(), 3u);
    EXPECT_EQ(arena->spell_requests[0].id, "blink");
    EXPECT_NEAR(glm::distance(arena->spell_requests[0].target, at + glm::vec3(0.0f, 0.0f, -5.0f)), 0.0f, 1e-3f);
    EXPECT_EQ(arena->spell_requests[1].target, at);
    EXPECT_NEAR(glm::distance(arena->spell_requests[2].target, aimed), 0.0f, 1e-3f);
    EXPECT_EQ(mana(), 100.0);
    EXPECT_TRUE(magic().cooldowns.empty());
    EXPECT_EQ(player->global_position(), at);
    arena->local_active = false;
    arena->spell_requests.clear();
}

// The supreme and temple spells go to their own casters and come back with their answers; on a combat map
// whose server resolves aimed spells the cast is queued there and only shown here.
TEST_F(MagicTest, OtherStaffsSpellsAndCombatMapsCastElsewhere) {
    ASSERT_FALSE(magic().cast("v22_meteor"));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), V22Magic::LOCKED_TEXT) << "the supreme caster answers for its spells";
    game->state["spell"] = "aegis";
    EXPECT_FALSE(player->attack()) << "an unlearned temple spell is refused";
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), QNTempleMagic::LEARN_TEXT) << "the temple caster answers for its spells";
    EXPECT_EQ(mana(), 100.0);

    auto& jobs = tree.find<V22Magic>()->jobs;
    jobs.clear();
    world->map_key = "lava";
    ASSERT_TRUE(magic().cast("lightning"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].peer, 0);
    EXPECT_EQ(jobs[0].id, "lightning");
    EXPECT_EQ(jobs[0].origin, player->global_position() + glm::vec3(0.0f, 1.4f, 0.0f));
    EXPECT_EQ(named("SpellBeam").size(), 1u);
    EXPECT_EQ(mana(), 80.0);
    player->attack_timer = 0.0f;
    ASSERT_TRUE(magic().cast("heal")) << "the map's server leaves the spells around the player here";
    EXPECT_EQ(jobs.size(), 1u);
    jobs.clear();
    world->map_key = "world";
}

// The staff attack casts the selected spell; the step counts the timers down to 0 only while play runs, turns the
// bubble, and a respawn's clear ends everything.
TEST_F(MagicTest, TheStaffAttackCastsAndTheTimersRunOnlyWhilePlayRuns) {
    game->state["spell"] = "shield";
    ASSERT_TRUE(player->attack());
    EXPECT_EQ(magic().shield_time, 5.0);
    magic().aegis_time = 0.5;
    engine::MeshInstance3D* bubble = magic().shield_mesh.get();
    const float turn = bubble->rotation().y;
    steps(6);
    EXPECT_NEAR(magic().shield_time, 5.0 - 0.1, 1e-9);
    EXPECT_NEAR(magic().cooldowns["shield"], 8.0 - 0.1, 1e-9);
    EXPECT_NEAR(bubble->rotation().y - turn, 0.8f * 0.1f, 1e-4f);
    game->paused = true;
    steps(60);
    EXPECT_NEAR(magic().shield_time, 4.9, 1e-9);
    game->paused = false;
    steps(60);
    EXPECT_EQ(magic().aegis_time, 0.0);
    EXPECT_TRUE(bubble->is_visible());
    steps(7 * 60);
    EXPECT_EQ(magic().shield_time, 0.0);
    EXPECT_EQ(magic().cooldowns["shield"], 0.0);
    EXPECT_FALSE(bubble->is_visible());

    // A bolt hangs while paused and flies on afterwards.
    player->attack_timer = 0.0f;
    ASSERT_TRUE(magic().cast("ice"));
    const engine::NodeRef<QNSpellBolt> bolt = in_zone<QNSpellBolt>().at(0);
    const glm::vec3 released = bolt->global_position();
    game->paused = true;
    steps(10);
    EXPECT_EQ(bolt->global_position(), released);
    game->paused = false;
    steps(1);
    EXPECT_NE(bolt->global_position(), released);

    magic().shield_time = 3.0;
    magic().aegis_time = 3.0;
    magic().cooldowns["fire"] = 0.5;
    magic().request_until = 99999;
    magic().guardians.emplace_back(zone);
    magic().clear_effects();
    EXPECT_EQ(magic().shield_time, 0.0);
    EXPECT_EQ(magic().aegis_time, 0.0);
    EXPECT_TRUE(magic().cooldowns.empty());
    EXPECT_EQ(magic().request_until, 0);
    EXPECT_TRUE(magic().guardians.empty());
}

} // namespace
