// Shots in flight on a small physics site (a floor, walls, raptors and the player): the stretch each step probes,
// who a shot can and cannot strike, the aegis turning a shot back, visual flights, the looks by weapon alias and
// the thrown-hit count, and the pause.
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/projectile.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "tests/support/game_tree.h"

using engine::Color;

namespace {

// Distances in the cases rest on 60 ticks a second: a shot at 60 m/s covers 1 m in a step, one at
// 300 m/s covers 5 m. Another tick rate would shift the expected positions and step counts.
constexpr double STEP = 1.0 / engine::SceneTree::PHYSICS_TICKS_PER_SECOND;
// Shots fly at chest height, along +z from the origin unless a case says otherwise.
constexpr float CHEST = 1.0f;
// Kept at unit length, because the aegis test compares the turned shot's direction with its exact
// negative.
const glm::vec3 AHEAD{0.0f, 0.0f, 1.0f};

// Fixture for one shot or a few at a time. The helpers put walls, the player and visual flights
// straight into the zone, while raptors and real shots go through the world's own spawn_creature
// and shoot. raptor() and player_at() also step the tree, which would move shots already flying,
// so the tests place their bodies first and fire last.
class ProjectileTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;

    void SetUp() override {
        // A fatal failure inside the base set-up only returns from that function. The wrapper ends
        // this one as well, before it uses the tree and the game.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        // The zone that came with the world is queued for removal and world->zone is pointed at a
        // new, empty one, so bursts() looks through a list that holds just what has been added
        // since.
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        zone = world->add_new<engine::Node3D>("Zone");
        world->zone = zone;
        // The floor: 1 m thick and centred at -0.5, so its top lies at y = 0, where the raptors'
        // feet are placed and 1 m below the line of flight.
        wall({200.0f, 1.0f, 200.0f}, {0.0f, -0.5f, 0.0f});
        // Needed for anything to fly: a shot does not move while the game is not started, as the
        // last test shows.
        game->started = true;
        game->state["era"] = 0;
        // The starting value that the tests compare save_hp() with.
        game->state["hp"] = 100.0;
        // The raptors stand still and never bite, so whatever changes is the shots' doing.
        engine::Variant& raptor_row = game->data["creatures"]["raptor"];
        // raptor_row is a reference into game->data, so these writes change the table itself. They
        // are made here, before a test spawns its first raptor.
        raptor_row["speed"] = 0.0;
        raptor_row["damage"] = 0.0;
        raptor_row["disposition"] = "defensive";
        // Every burst shows all its particles.
        QNV151Performance::set_current(tree, 3);
        tree.step(STEP);
    }

    // A box on the world layer.
    engine::StaticBody3D* wall(glm::vec3 size, glm::vec3 centre) {
        // size is the full extent and centre the middle of the box. wall_at relies on this: a box
        // 0.05 m thick with its centre at z + 0.025 has its near face exactly at z, and a height
        // of 3 m centred at 1.5 stands on the floor and covers chest height.
        auto* body = zone->add_new<engine::StaticBody3D>();
        body->set_position(centre);
        body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
        return body;
    }
    // A thin wall across the flight line whose near face lies at z.
    engine::StaticBody3D* wall_at(float z, float x = 0.0f) { return wall({2.0f, 3.0f, 0.05f}, {x, 1.5f, z + 0.025f}); }

    // Returns null, with a failure recorded, when the spawn gives no QNCreature. It uses EXPECT
    // because a fatal ASSERT is not allowed in a function that returns a value. The step
    // afterwards runs the tree once with the new body in it before the caller goes on.
    QNCreature* raptor(const std::string& id, glm::vec3 at) {
        auto* creature = dynamic_cast<QNCreature*>(world->spawn_creature("raptor", id, at, -1, true));
        EXPECT_NE(creature, nullptr) << id;
        steps(1);
        return creature;
    }

    // Puts the player 5 cm above the given point and gives it ten steps to settle on the floor.
    // The surface sampler is replaced by one that returns a default sample, so the ground's own
    // surface plays no part. world->player must be set here, since this player is made directly
    // and not by the world.
    QNPlayer* player_at(glm::vec3 at) {
        auto* player = zone->add_new<QNPlayer>();
        player->set_position(at + glm::vec3(0.0f, 0.05f, 0.0f));
        player->force_update_transform();
        player->surface_sample = [](const QNPlayer&) { return QNV42Surface::Sample{}; };
        world->player = player;
        steps(10);
        return player;
    }

    // The order of arguments differs from world->shoot, which takes the damage before the speed.
    // With the defaults a shot flies 1 m a step for 30 steps. The result is a raw pointer that
    // dangles once the shot is freed, so tests that step afterwards keep it in a NodeRef.
    QNProjectile* fire(glm::vec3 from, glm::vec3 direction, bool hostile, engine::CollisionObject3D* owner = nullptr,
                       const std::string& weapon = "bow", double speed = 60.0, double reach = 30.0,
                       double damage = 12.0) {
        return world->shoot(from, direction, weapon, damage, speed, reach, hostile, owner);
    }

    // A visual flight, made as the online views make theirs.
    QNProjectile* fire_visual(glm::vec3 from, glm::vec3 direction, bool hostile, double reach) {
        // Bypasses world->shoot, so the fields a flight needs are filled in by hand, and before
        // the node joins the zone. No weapon, damage or owner is set.
        auto shot = std::make_unique<QNProjectile>();
        shot->set_position(from);
        shot->direction = glm::normalize(direction);
        shot->speed = 60.0;
        shot->remaining = reach;
        shot->hostile = hostile;
        shot->visual_only = true;
        return zone->add(std::move(shot));
    }

    // Counts physics ticks, not seconds: at the default speed steps(n) is also n metres of flight,
    // unless something stops the shot first.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            tree.step(STEP);
        }
    }

    // Finds bursts by node name among the zone's direct children, in child order. Those of an
    // earlier case may still be listed, so tests with several cases compare with a count taken
    // before firing.
    std::vector<engine::Node*> bursts() const {
        std::vector<engine::Node*> out;
        for (const auto& child : zone->get_children()) {
            if (child->name == "Burst") {
                out.push_back(child.get());
            }
        }
        return out;
    }

    // Reads the player's health from the game state, not from the player node, so it also works in
    // tests that have no player.
    double save_hp() const { return engine::float_field(game->state, "hp"); }
    int64_t thrown_hits() const { return engine::int_field(engine::field(game->state, "v16_stats"), "thrown_hits"); }
};

// The stretch probed in a step is speed times STEP, cut to the range left. At 40 m/s a step would
// be 0.67 m, but a reach of 0.3 m ends the flight before the wall at 0.5 m, hence no burst. At 300
// m/s a step runs from 0 to 5 m: neither end touches the 5 cm wall at 3 m, so only a probe along
// the whole stretch finds it.
TEST_F(ProjectileTest, EachStepProbesExactlyTheStretchItFlies) {
    struct Case {
        const char* name;
        double speed;
        double reach;
        float wall; // near face of a wall across the line; 0 for none
        int steps;
        bool alive; // after the steps
        size_t bursts;
        float flown = 0.0f; // while alive
    };
    const std::vector<Case> cases = {
        {.name = "range shorter than a step: flies only that far, no burst",
         .speed = 40.0,
         .reach = 0.3,
         .wall = 0.5f,
         .steps = 1,
         .alive = false,
         .bursts = 0},
        {.name = "no wall: flies its whole range and vanishes without a burst",
         .speed = 60.0,
         .reach = 2.0,
         .wall = 0.0f,
         .steps = 2,
         .alive = false,
         .bursts = 0},
        {.name = "one step short of its range it still flies",
         .speed = 60.0,
         .reach = 2.0,
         .wall = 0.0f,
         .steps = 1,
         .alive = true,
         .bursts = 0,
         .flown = 1.0f},
        {.name = "a wall beyond this step's stretch is not met yet",
         .speed = 60.0,
         .reach = 30.0,
         .wall = 1.5f,
         .steps = 1,
         .alive = true,
         .bursts = 0,
         .flown = 1.0f},
        {.name = "met in the next step's stretch",
         .speed = 60.0,
         .reach = 30.0,
         .wall = 1.5f,
         .steps = 2,
         .alive = false,
         .bursts = 1},
        {.name = "a fast shot does not pass through a thin wall",
         .speed = 300.0,
         .reach = 30.0,
         .wall = 3.0f,
         .steps = 1,
         .alive = false,
         .bursts = 1},
    };
    float lane = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Walls stay up after their case. They are 2 m wide, so lanes 4 m apart leave 2 m between
        // neighbours and no shot meets another case's wall.
        lane += 4.0f;
        const size_t before = bursts().size();
        const glm::vec3 from{lane, CHEST, 0.0f};
        if (c.wall > 0.0f) {
            wall_at(c.wall, lane);
        }
        // The NodeRef reads as null once the shot is freed, which is how the tests tell that a
        // flight has ended.
        const engine::NodeRef<QNProjectile> shot = fire(from, AHEAD, true, nullptr, "bow", c.speed, c.reach);
        steps(c.steps);
        ASSERT_EQ(shot.get() != nullptr, c.alive);
        EXPECT_EQ(bursts().size() - before, c.bursts);
        if (QNProjectile* flying = shot.get()) {
            EXPECT_NEAR(glm::distance(flying->global_position(), from), c.flown, 1e-4f);
            // The range left shrinks by the distance flown: after one step at 60 m/s, 30 becomes
            // 29 and 2 becomes 1.
            EXPECT_NEAR(flying->remaining, c.reach - c.flown, 1e-4);
            // Out of the next cases' way.
            flying->set_physics_process(false);
            flying->queue_free();
        }
    }
}

TEST_F(ProjectileTest, AShotNeverStrikesItsOwner) {
    struct Case {
        const char* name;
        float start; // along the line, the owner standing at 0
    };
    const std::vector<Case> cases = {
        {.name = "starting inside the owner's body", .start = 0.0f},
        {.name = "starting behind the owner and flying through it", .start = -2.0f},
    };
    // Lanes run west, clear of the rift chamber's mound east of the village.
    float lane = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lane -= 5.0f;
        QNCreature* owner = raptor("owner_" + std::to_string(static_cast<int>(lane)), {lane, 0.0f, 0.0f});
        QNCreature* beyond = raptor("beyond_" + std::to_string(static_cast<int>(lane)), {lane, 0.0f, 5.0f});
        const double owner_hp = owner->hp;
        const double beyond_hp = beyond->hp;
        // Fired as friendly although a raptor owns it: a hostile shot passes creatures anyway, so
        // the owner would be spared for the wrong reason and the raptor beyond could not be
        // struck.
        const engine::NodeRef<QNProjectile> shot = fire({lane, CHEST, c.start}, AHEAD, false, owner, "bow", 60.0, 20.0);
        steps(15);
        EXPECT_EQ(shot.get(), nullptr);
        EXPECT_EQ(owner->hp, owner_hp);
        EXPECT_DOUBLE_EQ(beyond->hp, beyond_hp - 12.0) << "the first other body on the line takes the shot";
    }
}

TEST_F(ProjectileTest, AShotOnAWallBurstsThereAndHarmsNobody) {
    // The player and a raptor stand behind the wall, on the line of the hostile shot; another raptor behind the
    // wall of the friendly one.
    player_at({0.0f, 0.0f, 6.0f});
    // The lanes are 4 m apart and the walls reach 1 m to each side, so each shot meets only its
    // own wall. The player stands on the hostile lane alone.
    for (const bool hostile : {true, false}) {
        SCOPED_TRACE(hostile ? "hostile" : "friendly");
        const float lane = hostile ? 0.0f : 4.0f;
        wall_at(2.5f, lane);
        QNCreature* creature = raptor(hostile ? "behind_h" : "behind_f", {lane, 0.0f, 4.5f});
        const double hp = creature->hp;
        const size_t before = bursts().size();
        const engine::NodeRef<QNProjectile> shot = fire({lane, CHEST, 0.0f}, AHEAD, hostile);
        // Stops at the step in which the shot ends, the third one here, as the wall at 2.5 m lies
        // in the stretch from 2 to 3 m. The burst is then examined before further steps can change
        // it.
        for (int i = 0; i < 10 && shot.get() != nullptr; ++i) {
            steps(1);
        }
        EXPECT_EQ(shot.get(), nullptr);
        // Fatal on purpose: the loop below calls back() on this list, which must not be empty.
        ASSERT_EQ(bursts().size(), before + 1);
        size_t particles = 0;
        for (const auto& child : bursts().back()->get_children()) {
            if (const auto* cube = dynamic_cast<const engine::MeshInstance3D*>(child.get())) {
                ++particles;
                // position() is relative to the burst node but is compared with a point in the
                // world, so this check holds only while the burst itself sits at the zone's
                // origin.
                EXPECT_LT(glm::distance(cube->position(), glm::vec3(lane, CHEST, 2.5f)), 0.2f) << "at the contact";
                const auto* material = dynamic_cast<const engine::StandardMaterial*>(cube->material_override.get());
                ASSERT_NE(material, nullptr);
                EXPECT_EQ(material->albedo_color, Color::hex("a5def5"));
            }
        }
        // The full number, which depends on the performance level chosen in SetUp.
        EXPECT_EQ(particles, 4u);
        EXPECT_EQ(save_hp(), 100.0);
        EXPECT_EQ(creature->hp, hp);
    }
}

TEST_F(ProjectileTest, UnderAnAegisAHostileShotTurnsBackAndCanStrikeItsShooter) {
    QNPlayer* player = player_at({0.0f, 0.0f, 0.0f});
    // Four seconds outlast the test, which takes at most 25 steps after this, under half a second.
    player->magic->aegis_time = 4.0;
    QNCreature* shooter = raptor("archer", {0.0f, 0.0f, -6.0f});
    const double shooter_hp = shooter->hp;
    // A short range, which the turn lengthens; fired from in front of the shooter towards the player.
    const glm::vec3 from{0.0f, CHEST, -5.0f};
    // The numbers make the longer range matter: the player is 5 m away, so about 3 m of the 8
    // would be left at the turn, too little to get back to the shooter at z = -6.
    const engine::NodeRef<QNProjectile> shot = fire(from, AHEAD, true, shooter, "crossbow", 60.0, 8.0, 15.0);
    bool turned = false;
    for (int i = 0; i < 10 && !turned; ++i) {
        steps(1);
        // The shot must survive the turn as the same node. Checking after each step also keeps the
        // next line from reading through a null reference.
        ASSERT_NE(shot.get(), nullptr);
        turned = !shot->hostile;
    }
    ASSERT_TRUE(turned);
    EXPECT_EQ(shot->direction, -AHEAD);
    // The turned shot belongs to the player, so the rule that spares the owner now covers the
    // player and no longer the shooter.
    EXPECT_EQ(shot->owner_rid.get(), player);
    EXPECT_GE(shot->remaining, 24.0);
    EXPECT_LT(shot->global_position().z, -0.3f) << "placed off the player's body, along the way back";
    EXPECT_NEAR(glm::dot(-shot->global_transform().basis[2], -AHEAD), 1.0f, 1e-4f) << "facing back";
    EXPECT_TRUE(bursts().empty());
    EXPECT_EQ(save_hp(), 100.0);
    steps(15);
    EXPECT_EQ(shot.get(), nullptr);
    EXPECT_DOUBLE_EQ(shooter->hp, shooter_hp - 15.0) << "the shot comes back on its shooter";
    EXPECT_EQ(save_hp(), 100.0);
}

TEST_F(ProjectileTest, AHostileShotHarmsThePlayerAndPassesCreatures) {
    player_at({0.0f, 0.0f, 6.0f});
    // No fire between creatures: a raptor on the line is not struck.
    QNCreature* between = raptor("between", {0.0f, 0.0f, 3.0f});
    const double hp = between->hp;
    // Ten steps give 10 m of flight, enough to pass the raptor at 3 m and reach the player at 6 m.
    const engine::NodeRef<QNProjectile> shot = fire({0.0f, CHEST, 0.0f}, AHEAD, true, nullptr, "bow", 60.0, 20.0, 12.0);
    steps(10);
    EXPECT_EQ(shot.get(), nullptr);
    EXPECT_LT(save_hp(), 100.0);
    // Only the bounds are checked: some health is lost, and no more than the shot's damage.
    EXPECT_GE(save_hp(), 100.0 - 12.0);
    EXPECT_EQ(between->hp, hp);
    EXPECT_EQ(bursts().size(), 1u);
}

TEST_F(ProjectileTest, AFriendlyShotLowersACreaturesHpAndPassesThePlayer) {
    // The player's own shot from behind the player: the player's body is not in its way.
    player_at({0.0f, 0.0f, 2.0f});
    QNCreature* target = raptor("target", {0.0f, 0.0f, 6.0f});
    const double hp = target->hp;
    // No owner is given, so the shot passes the player because it is friendly and not because
    // owners are spared.
    const engine::NodeRef<QNProjectile> shot = fire({0.0f, CHEST, 0.0f}, AHEAD, false, nullptr, "bow", 60.0, 20.0, 9.5);
    steps(10);
    EXPECT_EQ(shot.get(), nullptr);
    EXPECT_DOUBLE_EQ(target->hp, hp - 9.5);
    EXPECT_EQ(save_hp(), 100.0);
    EXPECT_EQ(thrown_hits(), 0) << "an arrow is no thrown weapon";
}

TEST_F(ProjectileTest, AVisualShotPassesThroughEverything) {
    player_at({0.0f, 0.0f, 8.0f});
    for (const bool hostile : {true, false}) {
        SCOPED_TRACE(hostile ? "hostile" : "friendly");
        const float lane = hostile ? 0.0f : 4.0f;
        wall_at(3.0f, lane);
        QNCreature* creature = raptor(hostile ? "seen_h" : "seen_f", {lane, 0.0f, 5.0f});
        const double hp = creature->hp;
        const glm::vec3 from{lane, CHEST, 0.0f};
        const engine::NodeRef<QNProjectile> shot = fire_visual(from, AHEAD, hostile, 12.0);
        // Eleven of the 12 m of range: past the wall at 3 m, the raptor at 5 m and, on the hostile
        // lane, the player at 8 m. One more step uses up the range.
        steps(11);
        ASSERT_NE(shot.get(), nullptr);
        EXPECT_NEAR(shot->global_position().z, 11.0f, 1e-4f) << "through the wall, the raptor and the player";
        steps(1);
        EXPECT_EQ(shot.get(), nullptr) << "gone at the end of its range";
        EXPECT_TRUE(bursts().empty());
        EXPECT_EQ(creature->hp, hp);
        EXPECT_EQ(save_hp(), 100.0);
    }
}

TEST_F(ProjectileTest, TheLookAndTheThrownCountFollowTheWeaponsAlias) {
    // A weapon of the data shown as a throwing knife, and a fireball whose row asks for an alias it never takes.
    game->data["weapons"]["test_dagger"] = engine::Variant{{"visual_alias", "throwing_knife"}, {"type", "projectile"}};
    game->data["weapons"]["lava_blaster"]["visual_alias"] = "bow";
    // Rod is a single cylinder, Ball a sphere with a tail, and Thrown a separate model that spins
    // in flight.
    enum class Look { Rod, Ball, Thrown };
    struct Case {
        const char* weapon;
        const char* shown;
        Look look;
        float radius = 0.0f; // rods
        const char* color = "";
        bool glow = false;
        float spin = 0.0f; // thrown models, rad/s
        int64_t counted = 0;
    };
    // The look follows the alias shown, not the weapon's id: era0_rare is drawn as a bow and
    // plasma_cannon as a laser. Bow and crossbow get the thin rod and the other rods the thick
    // one, including a sword's. Of the rods, the pistol's and the laser's glow.
    const std::vector<Case> cases = {
        {.weapon = "bow", .shown = "bow", .look = Look::Rod, .radius = 0.035f, .color = "e8c996"},
        {.weapon = "crossbow", .shown = "crossbow", .look = Look::Rod, .radius = 0.035f, .color = "e8c996"},
        {.weapon = "era0_rare", .shown = "bow", .look = Look::Rod, .radius = 0.035f, .color = "e8c996"},
        {.weapon = "rifle", .shown = "rifle", .look = Look::Rod, .radius = 0.065f, .color = "e8c996"},
        {.weapon = "pistol", .shown = "pistol", .look = Look::Rod, .radius = 0.065f, .color = "e8c996", .glow = true},
        {.weapon = "laser", .shown = "laser", .look = Look::Rod, .radius = 0.065f, .color = "65dcfa", .glow = true},
        {.weapon = "plasma_cannon",
         .shown = "laser",
         .look = Look::Rod,
         .radius = 0.065f,
         .color = "65dcfa",
         .glow = true},
        {.weapon = "dragon_sword", .shown = "sword", .look = Look::Rod, .radius = 0.065f, .color = "e8c996"},
        {.weapon = "lava_blaster", .shown = "lava_blaster", .look = Look::Ball},
        {.weapon = "throwing_axe", .shown = "throwing_axe", .look = Look::Thrown, .spin = 16.0f, .counted = 1},
        {.weapon = "throwing_knife", .shown = "throwing_knife", .look = Look::Thrown, .spin = 23.0f, .counted = 1},
        {.weapon = "test_dagger", .shown = "throwing_knife", .look = Look::Thrown, .spin = 23.0f, .counted = 1},
    };
    float lane = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        lane -= 3.0f; // west, clear of the rift chamber's mound
        QNCreature* target = raptor(std::string("mark_") + c.weapon, {lane, 0.0f, 6.0f});
        const double hp = target->hp;
        const int64_t count = thrown_hits();
        // Aimed a little downhill, so the facing is not just the default one.
        const glm::vec3 aim = glm::normalize(glm::vec3(0.0f, -0.05f, 1.0f));
        // The aim drops 5 cm for each metre forward, so from 1.2 m the shot is at about 0.9 m when
        // it reaches the raptor 6 m away, still at body height.
        const engine::NodeRef<QNProjectile> shot =
            fire({lane, CHEST + 0.2f, 0.0f}, aim, false, nullptr, c.weapon, 60.0, 20.0, 7.0);
        // The look is examined before any step, so it has to be complete when shoot returns.
        ASSERT_NE(shot.get(), nullptr);
        EXPECT_EQ(shot->weapon, c.shown);
        EXPECT_NEAR(glm::dot(-shot->global_transform().basis[2], aim), 1.0f, 1e-4f) << "faces its flight";
        // Only direct children are gathered. A thrown weapon's mesh hangs below thrown_model, so
        // for that look the list stays empty.
        std::vector<const engine::MeshInstance3D*> meshes;
        for (const auto& child : shot->get_children()) {
            if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get())) {
                meshes.push_back(mesh);
            }
        }
        switch (c.look) {
        case Look::Rod: {
            ASSERT_EQ(meshes.size(), 1u);
            const engine::MeshInstance3D& rod = *meshes[0];
            EXPECT_EQ(rod.mesh, QNVisual::shape("cylinder"));
            EXPECT_NEAR(rod.scale().x, 2.0f * c.radius, 1e-5f);
            EXPECT_NEAR(rod.scale().y, 0.70f, 1e-5f);
            // The model faces along -z, so a rod 0.70 m long centred at -0.15 runs from -0.5,
            // ahead of the shot, to +0.2 behind it.
            EXPECT_NEAR(rod.position().z, -0.15f, 1e-5f) << "0.2 m behind to 0.5 m ahead";
            const auto* material = dynamic_cast<const engine::StandardMaterial*>(rod.material_override.get());
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->albedo_color, Color::hex(c.color));
            EXPECT_EQ(material->emission_enabled, c.glow);
            EXPECT_EQ(shot->thrown_model.get(), nullptr);
            break;
        }
        case Look::Ball: {
            ASSERT_EQ(meshes.size(), 2u) << "a ball and its tail";
            // Relies on the ball being added before its tail.
            EXPECT_EQ(meshes[0]->mesh, QNVisual::shape("sphere"));
            const auto* material = dynamic_cast<const engine::StandardMaterial*>(meshes[0]->material_override.get());
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->albedo_color, Color::hex("ff6b27"));
            EXPECT_TRUE(material->emission_enabled);
            break;
        }
        case Look::Thrown: {
            ASSERT_NE(shot->thrown_model.get(), nullptr);
            EXPECT_FALSE(shot->thrown_model->get_children().empty()) << "the weapon's own mesh";
            EXPECT_TRUE(meshes.empty()) << "no rod";
            break;
        }
        }
        steps(1);
        if (c.look == Look::Thrown) {
            ASSERT_NE(shot.get(), nullptr);
            // One step of spin: 16 rad/s gives about 0.27 rad and 23 rad/s about 0.38.
            EXPECT_NEAR(shot->thrown_model->rotation().x, c.spin * STEP, 1e-4f);
        }
        steps(10);
        EXPECT_EQ(shot.get(), nullptr);
        EXPECT_DOUBLE_EQ(target->hp, hp - 7.0);
        // Compared with the count before this case, because the total carries over from one weapon
        // to the next.
        EXPECT_EQ(thrown_hits() - count, c.counted);
    }
}

TEST_F(ProjectileTest, WhileTheGameIsPausedOrNotStartedNoShotMoves) {
    player_at({0.0f, 0.0f, 20.0f});
    struct Case {
        const char* name;
        bool paused;
        bool started;
    };
    const std::vector<Case> cases = {
        {.name = "paused", .paused = true, .started = true},
        {.name = "not started", .paused = false, .started = false},
    };
    float lane = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lane += 3.0f;
        // One of each kind: friendly, hostile, thrown and visual. They are fired while the game
        // still runs, but no step is taken before it is halted, so each should hang exactly at its
        // start with its full range of 30 m.
        const std::vector<engine::NodeRef<QNProjectile>> shots = {
            fire({lane, CHEST, 0.0f}, AHEAD, false, nullptr, "bow"),
            fire({lane, CHEST, 0.0f}, AHEAD, true, nullptr, "pistol"),
            fire({lane, CHEST, 0.0f}, AHEAD, false, nullptr, "throwing_axe"),
            fire_visual({lane, CHEST, 0.0f}, AHEAD, true, 30.0),
        };
        game->paused = c.paused;
        game->started = c.started;
        // Thirty steps would use up the whole range if the halt did not hold.
        steps(30);
        for (const auto& shot : shots) {
            ASSERT_NE(shot.get(), nullptr) << "none is lost";
            EXPECT_EQ(shot->global_position(), glm::vec3(lane, CHEST, 0.0f));
            EXPECT_EQ(shot->remaining, 30.0);
            if (engine::Node3D* model = shot->thrown_model.get()) {
                EXPECT_EQ(model->rotation().x, 0.0f) << "nor spins";
            }
        }
        game->paused = false;
        game->started = true;
        steps(1);
        for (const auto& shot : shots) {
            ASSERT_NE(shot.get(), nullptr);
            EXPECT_NEAR(shot->global_position().z, 1.0f, 1e-4f) << "flies on where it hung";
        }
        // Lets the released shots fly out their last 29 m, so none is left in the air when the
        // next case begins.
        steps(60);
    }
}

} // namespace
