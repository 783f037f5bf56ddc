// QNBronzeGuardian — one of the two short-lived sword-bearing allies the temple spell of Mars summons beside the
// caster: it seeks the creature nearest the caster, strikes and staggers it, and vanishes after LIFE seconds or when
// the caster dies or is gone.
#pragma once

#include "engine/physics/character_body_3d.h"
#include "game/geometry/avatar_model.h"

class Game;
class QNCreature;
class QNPlayer;

class QNBronzeGuardian : public engine::CharacterBody3D {
    BEHAVIOUR_CLASS(QNBronzeGuardian, engine::CharacterBody3D)

    static constexpr double LIFE = 12.0;
    static constexpr double BLOW = 18.0;
    static constexpr double STAGGER = 0.35;
    static constexpr double BLOW_COOLDOWN = 1.0;
    static constexpr double THINK = 0.3;
    // Targets within SEEK of the caster; the guardian strikes within REACH and jumps back beyond LEASH.
    static constexpr double SEEK = 12.0;
    static constexpr double REACH = 1.8;
    static constexpr double SPEED = 4.8;
    static constexpr double LEASH = 22.0;
    // Its post beside the caster, in world axes (x times the side).
    static constexpr float POST_SIDE = 1.5f;
    static constexpr float POST_BACK = 1.5f;

    engine::NodeRef<QNPlayer> player;
    // -1 or 1: which side of the caster it guards.
    int side = 1;
    double life = LIFE;
    double attack_clock = 0.0;
    double think = 0.0;
    engine::NodeRef<QNCreature> target;
    double clock = 0.0;
    AvatarModel model;

    // The creatures a guardian leaves alone unless provoked.
    static bool peaceful(const QNCreature& c);

protected:
    void _ready() override;
    void _physics_process(double delta) override;

private:
    void step(QNPlayer& caster, double dt);
    void choose_target(const QNPlayer& caster);
    void strike(QNCreature& foe);
    bool clear_line(const glm::vec3& from, const glm::vec3& to) const;
    bool set_up_ = false;
};
