// A creature's setup as it enters the zone: its row scaled by the era, its body and model by kind, its label,
// the online temper, and a key without a data row.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/v151_egypt_standin.h"
#include "game/districts/v50_world_standin.h"
#include "game/items/v25_weapons.h"
#include "tests/game_creatures/creature_fixture.h"

using creature_test::CreatureWorld;
using engine::Variant;

namespace {

class CreatureSetupTest : public CreatureWorld {};

TEST_F(CreatureSetupTest, TheRowIsScaledByTheErasTier) {
    // The raptor's row: hp 60, damage 8, xp 14.
    struct Case {
        int era;
        double hp, damage;
        int64_t xp;
    };
    // Each column has its own factor. In era 1 hp is 60 * 2.3 = 138 and damage 8 * 1.6 = 12.8; in
    // era 2 they are 60 * 4.8 = 288 and 8 * 2.65 = 21.2. The factors don't rise with the era
    // number: era 3 drops to 90 hp, and era 5 repeats era 1.
    const std::vector<Case> cases = {
        {0, 60.0, 8.0, 14},  {1, 138.0, 12.8, 23}, {2, 288.0, 21.2, 37},
        {3, 90.0, 10.0, 18}, {4, 204.0, 16.4, 29}, {5, 138.0, 12.8, 23},
    };
    for (const Case& c : cases) {
        // The era has to be in the state before the spawn, because the row is scaled during setup.
        game->state["era"] = c.era;
        QNCreature* raptor = spawn("raptor", "raptor_era_" + std::to_string(c.era), {3.0f, 0.0f, 3.0f});
        ASSERT_NE(raptor, nullptr);
        EXPECT_NEAR(raptor->hp, c.hp, 1e-9) << "era " << c.era;
        EXPECT_NEAR(engine::float_field(raptor->defn, "hp"), c.hp, 1e-9) << "era " << c.era;
        EXPECT_NEAR(engine::float_field(raptor->defn, "damage"), c.damage, 1e-9) << "era " << c.era;
        EXPECT_EQ(engine::float_field(raptor->defn, "xp"), static_cast<double>(c.xp)) << "cut to a whole number";
        // The cases share one game, so scaling that wrote into the data would compound: after era
        // 1 the row would hold 138, and era 2 would start from that instead of 60.
        EXPECT_EQ(engine::int_field(engine::field(engine::field(game->data, "creatures"), "raptor"), "hp"), 60)
            << "the game data keeps its row";
    }
}

TEST_F(CreatureSetupTest, TheModelIsBuiltByKind) {
    struct Case {
        const char* key;
        bool humanoid;
        bool kit;
        bool shield;
        float radius, height; // the capsule at scale 1
    };
    const std::vector<Case> cases = {
        {"raider", true, false, true, 0.4f, 1.5f},    {"guardian", true, false, true, 0.4f, 1.5f},
        {"archer", true, false, false, 0.4f, 1.5f},   {"tiger", false, true, false, 0.4f, 1.5f},
        {"wolf", false, false, false, 0.4f, 1.5f},    {"raptor", false, false, false, 0.4f, 1.5f},
        {"snake", false, false, false, 0.26f, 0.55f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        QNCreature* creature = spawn(c.key, std::string("model_") + c.key, {x += 3.0f, 0.0f, 6.0f});
        ASSERT_NE(creature, nullptr);
        // A row without a scale counts as 1, and the rig and the capsule are both measured against
        // the same number.
        const double size = engine::float_field(creature->defn, "scale", 1.0);
        EXPECT_EQ(creature->humanoid, c.humanoid) << c.key;
        EXPECT_EQ(creature->model.v16, c.kit) << c.key;
        ASSERT_NE(creature->model.rig.get(), nullptr) << c.key;
        EXPECT_NEAR(creature->model.rig->scale().x, size, 1e-6) << c.key;
        // The archer has a shield node too, only hidden, so the pointer is checked for every
        // humanoid and the visibility separately.
        if (c.humanoid) {
            ASSERT_NE(creature->figure.shield.get(), nullptr) << c.key;
            EXPECT_EQ(creature->figure.shield->is_visible(), c.shield) << c.key;
        }
        EXPECT_EQ(creature->get_collision_layer(), QNCreature::BODY_LAYER) << c.key;
        EXPECT_EQ(creature->get_collision_mask(), QNCreature::BODY_MASK) << c.key;
        ASSERT_EQ(creature->get_shape_count(), 1) << c.key;
        const auto capsule = std::dynamic_pointer_cast<engine::CapsuleShape3D>(creature->get_shape(0));
        ASSERT_NE(capsule, nullptr) << c.key;
        EXPECT_NEAR(capsule->get_radius(), c.radius * size, 1e-5) << c.key;
        EXPECT_NEAR(capsule->get_height(), c.height * size, 1e-5) << c.key;
        // The shape's centre sits half its height above the creature's origin, which puts the
        // capsule's bottom at the feet: at scale 1 a height of 1.5 gives y = 0.75, and the snake's
        // 0.55 gives 0.275.
        EXPECT_NEAR(creature->get_shape_node(0)->position().y, c.height * size / 2.0, 1e-5) << "stands on its origin";
    }
}

TEST_F(CreatureSetupTest, CostumesAndFittingsGoByKey) {
    // v18_bandit borrows the raider's row, so it is a humanoid like the raider and only its key
    // can decide the costume; the table expects none.
    Variant row = engine::field(engine::field(game->data, "creatures"), "raider");
    game->data["creatures"]["v18_bandit"] = row;
    struct Case {
        const char* key;
        std::vector<std::string> ancient; // costumes asked of the ancient districts
        int mummies, drones;
        bool tsar = false; // the expeditions' tsar costume
        bool hat = false;  // the musketeers' tunic and hat
    };
    // The last two values are tsar and hat. An empty brace or a 0 leaves tsar false, and rows that
    // stop early take the defaults from the struct.
    const std::vector<Case> cases = {
        {"ancient_archer", {"egypt:guard"}, 0, 0, {}},
        {"ancient_pharaoh", {"egypt:guard"}, 0, 0, {}},
        {"ancient_legionary", {"rome:guard"}, 0, 0, {}},
        {"ancient_hoplite", {"greece:guard"}, 0, 0, {}},
        {"mummy", {}, 1, 0, {}},
        {"drone", {}, 0, 1, {}},
        {"v18_ivan", {}, 0, 0, true, false},
        {"v18_musketeer_guard", {}, 0, 0, 0, true},
        {"v18_guardian", {"egypt:guard"}, 0, 0},
        {"v18_bandit", {}, 0, 0},
        {"raptor", {}, 0, 0},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        // The records are static and add up over spawns. Without the reset the mummy's count of 1
        // would still stand when the drone's row expects 0.
        QNAncient::costumes.clear();
        QNV151Egypt::mummies = 0;
        QNV50World::drones = 0;
        const std::string id = std::string("dressed_") + c.key;
        ASSERT_NE(spawn(c.key, id, {x += 3.0f, 0.0f, 9.0f}), nullptr) << c.key;
        EXPECT_EQ(QNAncient::costumes, c.ancient) << c.key;
        EXPECT_EQ(QNV151Egypt::mummies, c.mummies) << c.key;
        EXPECT_EQ(QNV50World::drones, c.drones) << c.key;
        const auto* made = dynamic_cast<QNCreature*>(world->zone->find_child("Creature_" + id));
        ASSERT_NE(made, nullptr) << c.key;
        const auto* rig = made->find_child("Avatar");
        // The tsar costume is recognised by a mark on the Avatar node; a creature with no such
        // child simply counts as unmarked.
        EXPECT_EQ(rig != nullptr && rig->has_meta(QNV25Weapons::TSAR_MARK), c.tsar) << c.key;
        EXPECT_EQ(made->find_child("MusketeerHatCrown") != nullptr, c.hat) << c.key;
    }
    // The list is static, so it would otherwise carry over into later tests in the same process.
    QNAncient::costumes.clear();
}

TEST_F(CreatureSetupTest, HomePatrolCooldownAndEventAggroComeFromTheSpawn) {
    QNCreature* wolf = dynamic_cast<QNCreature*>(world->spawn_creature("wolf", "wolf_home", {5, 0, 5}, -1, true));
    QNCreature* event = dynamic_cast<QNCreature*>(world->spawn_creature("raptor", "event_x", {9, 0, 5}, 1, true));
    ASSERT_NE(wolf, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(wolf->home, wolf->position());
    // Compared with home and not with the spawn point, so the check holds whatever height the
    // creature was given.
    EXPECT_EQ(wolf->patrol, wolf->home + glm::vec3(2.0f, 0.0f, 2.0f));
    // Only the range of the first cooldown is fixed: 1.4 is allowed, 2.4 is not.
    EXPECT_GE(wolf->cooldown, 1.4);
    EXPECT_LT(wolf->cooldown, 2.4);
    EXPECT_EQ(wolf->variant, "wolf");
    EXPECT_FALSE(wolf->aggro);
    EXPECT_TRUE(event->aggro) << "event creatures come provoked";
}

TEST_F(CreatureSetupTest, TheLabelShowsTheHealthOnceHurtOrProvokedAndOnlyNearby) {
    QNCreature* wolf = spawn("wolf", "wolf_label", {0.0f, 0.0f, 6.0f});
    ASSERT_NE(wolf, nullptr);
    wolf->defn["disposition"] = "domestic"; // stands still and leaves the player be
    // The wolf is at z = 6, so the player is 10 m away here, inside the label's 17 m. The later
    // move to z = -12 makes it 18 m.
    stand_at({0.0f, 0.0f, -4.0f});
    run(0.1);
    ASSERT_NE(wolf->title.get(), nullptr);
    EXPECT_EQ(wolf->title->text, "Lup");
    EXPECT_TRUE(wolf->title->is_visible());
    EXPECT_NEAR(wolf->title->position().y, 2.7 * 0.9, 1e-5);
    // Set directly, without a hit, so the new text comes from the step reading hp. The fraction is
    // cut and not rounded: 40.6 reads 40, where rounding would give 41.
    wolf->hp = 40.6;
    run(0.05);
    EXPECT_EQ(wolf->title->text, "Lup\n40 / 65");
    stand_at({0.0f, 0.0f, -12.0f});
    run(0.5);
    EXPECT_FALSE(wolf->title->is_visible()) << "beyond 17 m";
}

TEST_F(CreatureSetupTest, AKeyWithoutARowIsLoggedOnceAndFreedBeforeItsFirstStep) {
    std::vector<std::string> warnings;
    // The sink holds a reference to the local list. It is replaced before the first ASSERT, since
    // a failed ASSERT returns at once and would leave the log writing to a destroyed vector.
    engine::set_log_sink([&](engine::LogLevel, std::string_view message) { warnings.emplace_back(message); });
    engine::Node3D* first = world->spawn_creature("no_such_beast", "ghost_1", {2, 0, 2}, -1, true);
    engine::Node3D* second = world->spawn_creature("no_such_beast", "ghost_2", {4, 0, 2}, -1, true);
    tree.step(creature_test::STEP);
    engine::set_log_sink(engine::LogSink{});
    // The step has freed both nodes, so these pointers may be compared with null but no longer
    // followed.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(world->enemies.size(), 2u);
    EXPECT_EQ(world->enemies[0].get(), nullptr) << "a freed entry that users skip";
    EXPECT_EQ(world->enemies[1].get(), nullptr);
    int logged = 0;
    // Other messages may reach the sink as well, so only those naming the key are counted.
    for (const std::string& w : warnings) {
        logged += w.find("no_such_beast") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(logged, 1);
}

TEST_F(CreatureSetupTest, OnlineEveryCreatureFleesHarmlessAndIsNotHurt) {
    // The wrapper is needed because a fatal failure inside a helper ends only the helper; without
    // it the test would go on offline.
    ASSERT_NO_FATAL_FAILURE(go_online());
    QNCreature* raptor = spawn("raptor", "raptor_online", {0.0f, 0.0f, 1.2f});
    ASSERT_NE(raptor, nullptr);
    EXPECT_EQ(engine::text_field(raptor->defn, "disposition"), "flee");
    EXPECT_EQ(engine::float_field(raptor->defn, "damage"), 0.0);
    raptor->hit(30.0);
    EXPECT_EQ(raptor->hp, 60.0);
    // Called directly at 1.2 m, well within a raptor's reach, so the unchanged health is due to
    // the harmless temper and not to distance.
    raptor->resolve_attack();
    EXPECT_EQ(player_hp(), 100.0);
}

} // namespace
