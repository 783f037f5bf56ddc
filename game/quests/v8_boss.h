// QNV8Boss — the portal guardian, the guard of the fifth seal mission: a creature of 900 health in three phases
// that throws fire circles at the player or round itself. QNV8Hazard — one fire circle: a warning ring that hurts
// a player still inside it, with no wall between, when it goes off.
#pragma once

#include <glm/vec3.hpp>

#include "engine/scene3d/node3d.h"
#include "game/creatures/creature.h"

class QNV8Boss : public QNCreature {
    BEHAVIOUR_CLASS(QNV8Boss, QNCreature)

    static constexpr const char* NAME = "IGNAR • Gardianul Portalului";
    static constexpr const char* TITLE = "IGNAR • FAZA %d\n%d / %d";
    static constexpr const char* WARNING = "IGNAR • evită cercurile de foc!";
    static constexpr double MAX_HEALTH = 900.0;
    static constexpr double DETECT = 30.0;
    static constexpr double MELEE_DAMAGE = 26.0;
    static constexpr double REACH = 4.4;
    static constexpr double SPEED = 3.1;
    static constexpr double FIRST_ATTACK = 4.0;
    // The fire attacks wait while the player is farther than this.
    static constexpr double ATTACK_RANGE = 30.0;
    static constexpr double SLOWED = 0.4;
    static constexpr float CIRCLE_SPACING = 3.0f;
    static constexpr double SELF_RADIUS = 5.2;
    static constexpr double PLAYER_RADIUS = 3.0;

    int phase = 1;
    double special = FIRST_ATTACK;
    int attack_cycle = 0;

    // 3 below 30 % of the maximum, 2 below 65 %, else 1.
    static int phase_for(double health, double maximum);
    // The seconds between fire attacks in a phase, and a circle's damage.
    static double period(int phase) { return 6.0 - 0.9 * phase; }
    static double circle_damage(int phase) { return 24.0 + 8.0 * phase; }
    // The fire attack's part of a physics step: phase, title, timer and circles.
    void fire_step(double dt);

protected:
    void _ready() override;
    void _physics_process(double delta) override;

private:
    void throw_circles();
};

class QNV8Hazard : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV8Hazard, engine::Node3D)

    static constexpr double DELAY = 1.2;
    static constexpr const char* COLOR = "ff674b";
    static constexpr const char* BURST_COLOR = "ff974f";

    double delay = DELAY;
    double radius = 3.5;
    double damage = 34.0;
    glm::vec3 source{0.0f};
    engine::NodeRef<engine::Node3D> ring;

    // Counts the delay down; at 0 hurts the player when inside and in the open, bursts and goes.
    void advance(double dt);

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    // The player is inside the ring with no wall between the ring's centre and it.
    bool reaches(const glm::vec3& player) const;
    bool gone_ = false;
};
