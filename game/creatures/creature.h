// QNCreature — every hostile or wild creature of the solo world: its data row scaled by the era, its body and
// model, its perception and modes in the fixed-rate step, its strikes, the damage it takes and its defeat.
// Online it is harmless scenery that flees: it neither strikes nor is hurt.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/random.h"
#include "engine/core/variant.h"
#include "engine/physics/character_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "game/creatures/v16_wildlife.h"
#include "game/player/avatar.h"

class Game;
class QNWorld;
class QNPlayer;

class QNCreature : public engine::CharacterBody3D {
    BEHAVIOUR_CLASS(QNCreature, engine::CharacterBody3D)
    // For the kinds of creature built on this one.
    explicit QNCreature(std::string name) : engine::CharacterBody3D(std::move(name)) {}

    // Collision: the creature layer, looking at the world, the player and other creatures.
    static constexpr uint32_t BODY_LAYER = 4;
    static constexpr uint32_t BODY_MASK = 7;
    static constexpr uint32_t WORLD_LAYER = 1;
    // Beyond SLEEP_RANGE the step stops after the visibility update; beyond SHOW_RANGE the model is hidden;
    // within LABEL_RANGE the label shows and the pose runs every step.
    static constexpr double SLEEP_RANGE = 58.0;
    static constexpr double SHOW_RANGE = 64.0;
    static constexpr double LABEL_RANGE = 17.0;
    static constexpr double LEASH = 23.0;
    static constexpr double MEMORY = 7.0;
    static constexpr double WIND_UP = 0.42;
    static constexpr double SWING = 0.65;
    // Distances kept by the ranged humanoids, the skittish and the hurt.
    static constexpr double KEEP_AWAY = 4.0;
    static constexpr double FLEE_RANGE = 7.0;
    static constexpr double RETREAT_RANGE = 3.0;
    static constexpr double RETREAT_HEALTH = 0.35;
    static constexpr double RESPAWN_SECONDS = 360.0;
    // Roll, stillness and shrink of the death animation.
    static constexpr double DEATH_ROLL_SECONDS = 0.45;
    static constexpr double DEATH_STILL_SECONDS = 2.5;
    static constexpr double DEATH_SHRINK_SECONDS = 0.4;

    // The creature's data row key as spawned, then the kind of its body and behaviour.
    std::string kind = "raptor";
    std::string variant;
    std::string id;
    int event_id = -1;
    // Its row of the game data's creatures with hp, damage and xp scaled by the era ("name" is its display name).
    engine::Variant defn = engine::Variant::object();
    double hp = 65.0;
    bool dead = false;
    // Provoked: chases whatever its temper, and keeps its health readout.
    bool aggro = false;
    glm::vec3 home{0.0f};
    glm::vec3 patrol{0.0f};
    std::string mode = "Patrol";
    double cooldown = 1.4;
    double swing_timer = 0.0;
    double memory = 0.0;
    glm::vec3 last_seen{0.0f};
    double stagger = 0.0;
    double frozen_time = 0.0;
    glm::vec3 hit_push{0.0f};
    double pet_threat = 0.0;
    std::string raid_target;
    int boss_phase = 1;
    double rethink = 0.0;
    std::vector<glm::vec3> path;
    double sight_clock = 0.0;
    bool clear_sight = false;
    double avoid_clock = 0.0;
    glm::vec3 avoidance{0.0f};
    double clock = 0.0;
    double animation_clock = 0.0;
    // Set on humanoid rows: the figure is the model then, and `model` only holds its rig.
    bool humanoid = false;
    AnimalModel model;
    AvatarModel figure;
    engine::NodeRef<engine::Label3D> title;
    // The creature that last hurt it, and its infighting opponent (both weak: a freed one simply stops counting).
    engine::NodeRef<engine::Node> last_hostile;
    engine::NodeRef<engine::Node> hostile_target;
    // How many wall probes and sight rays it has cast (what the benchmark and its tests count).
    int sight_rays = 0;
    int wall_probes = 0;

    bool alive() const { return !dead; }
    // Whether its row says it never moves, and the row's numbers.
    bool stationary() const;
    double row(std::string_view key, double fallback = 0.0) const;
    double max_hp() const { return row("hp", 1.0); }
    // The era multipliers of hp, damage and xp for an era index.
    struct EraScale {
        double hp, damage, xp;
    };
    static EraScale era_scale(int64_t era);
    // The creature a hit can still reach at node: in the tree, not being freed, not dead; null otherwise.
    static QNCreature* live(engine::Node* node);
    // The kinds that shoot and keep their distance.
    static bool ranged(std::string_view kind);
    static bool keeps_distance(std::string_view kind);
    // The stable spread of periodic work by id.
    static uint32_t spread(const std::string& id, uint32_t modulo);

    // Strikes, damage and defeat.
    virtual void resolve_attack();
    virtual void hit(double amount);
    void hostile_damage(double amount, engine::Node* attacker);

protected:
    void _ready() override;
    void _physics_process(double delta) override;

    // The setup as the node enters the scene; false when the key has no data row (the creature then frees
    // itself).
    bool setup();
    // The fixed-rate step.
    void step(double dt);

    Game* game() const;
    QNWorld* world() const;
    QNPlayer* player() const;
    bool online() const;

private:
    void build_model();
    // Costumes and fittings by key.
    void decorate();
    void build_label();
    void show_label(bool near);
    // Steps of the fixed-rate step.
    bool knocked_down();
    void perceive(double dist, bool& vision, bool& hearing);
    void choose_mode(bool vision, bool hearing, bool player_alive);
    glm::vec3 chase_target(const QNPlayer& p, bool vision, double dist) const;
    // The brain's foe, when it names one, keeps it from striking the player (not from the companion).
    void attack_player(const QNPlayer& p, double dist, bool vision, bool foe, double dt, glm::vec3& target);
    void start_strike();
    // False when the sun mark's strike felled it.
    bool sun_strike(double dt);
    void count_timers(double dt);
    // The structure raided, when there is one to go to, else the fallback.
    glm::vec3 raid(double dist, const glm::vec3& fallback);
    // The mode's movement target, with the modes that the player's distance and the creature's health force.
    glm::vec3 mode_target(const QNPlayer& p, double dist, bool vision, double dt);
    void infight(engine::Node* foe, glm::vec3& target);
    void move_toward(const glm::vec3& target, double dt);
    void update_looks(double dist, double dt);
    void plan_path(const glm::vec3& target, double dt);
    glm::vec3 steer(const glm::vec3& target, double dt);
    void probe_walls(glm::vec3& direction, double dt);
    double move_speed() const;
    void heal_allies();
    void pose(double dt);
    void tilt(double dt);
    void face(const glm::vec3& point, double factor);
    engine::Node3D* rig() const;
    bool ray_clear(const glm::vec3& from, const glm::vec3& to) const;

    // Rolls over, lies still, shrinks away and frees the creature.
    void death_animation();
    void alarm_allies(const glm::vec3& player_position);

    bool set_up_ = false;
    engine::Rng rng_;
};
