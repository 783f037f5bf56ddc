// QNCompanionBody — what creatures see of the one companion in the world's slot, pet or gunslinger alike: its
// health, whether it is down and the damage it takes. QNCompanion — the pet that follows the player in solo play,
// bites creatures, carries loot bags home and is down for a while at 0 health, never for good.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/character_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "game/creatures/v16_wildlife.h"

class Game;
class QNWorld;
class QNPlayer;
class QNCreature;

class QNCompanionBody : public engine::CharacterBody3D {
public:
    explicit QNCompanionBody(std::string name) : engine::CharacterBody3D(std::move(name)) {}
    BEHAVIOUR_IDENTITY(QNCompanionBody)

    // Down for this long at 0 health; creatures neither strike nor see a companion that is down.
    static constexpr double DOWN_SECONDS = 20.0;

    // Set by the spawner: the save state's `companion`.
    std::string kind;
    double health = 0.0;
    // Seconds left while down; above 0 means down.
    double recovering = 0.0;
    double cooldown = 0.0;
    double clock = 0.0;
    engine::NodeRef<engine::Label3D> title;

    bool down() const { return recovering > 0.0; }
    virtual double max_health() const = 0;
    // Nothing while down; at 0 health the companion goes down for DOWN_SECONDS.
    virtual void take_damage(double amount);

protected:
    Game* game() const;
    QNWorld* world() const;
    // The player the companion follows, when play runs solo or online: null while the game has not started or
    // is paused, or the player is missing or dead.
    QNPlayer* leader() const;
    // The player's right and back axes, flat.
    static glm::vec3 right_of(const QNPlayer& p);
    static glm::vec3 back_of(const QNPlayer& p);
    // Counts the time down; true while still down. At the end the companion stands at the point back_at gives,
    // with full health.
    bool recover(double dt, const std::function<glm::vec3()>& back_at);
    // Hides or shows the body while it is down.
    virtual void show_body(bool shown) = 0;
    // A clear line on the world layer between two points, ignoring the companion itself.
    bool clear_line(const glm::vec3& from, const glm::vec3& to) const;
    void set_label(const std::string& text);
    // The ground point near p that the world keeps free.
    glm::vec3 safe_point(const glm::vec3& p) const;
    // Turns the rig about the vertical toward the heading by that share of the remaining angle (at most all).
    static void turn_rig(engine::Node3D* rig, const glm::vec3& heading, double factor);
};

class QNCompanion : public QNCompanionBody {
public:
    QNCompanion() : QNCompanionBody("QNCompanion") { kind = "raptor"; }
    BEHAVIOUR_IDENTITY(QNCompanion)

    static constexpr uint32_t BODY_LAYER = 8;
    static constexpr uint32_t BODY_MASK = 1;
    // Prey stays within these of the pet and of the player; the bite lands closer than BITE_REACH.
    static constexpr double PREY_RANGE = 9.0;
    static constexpr double PREY_PLAYER_RANGE = 13.0;
    static constexpr double BITE_REACH = 2.0;
    static constexpr double BITE_COOLDOWN = 1.35;
    static constexpr double THREAT_SECONDS = 3.0;
    static constexpr double PET_MASTER_BITE = 1.3;
    static constexpr double LEASH = 20.0;
    static constexpr double STUCK_SECONDS = 3.0;
    static constexpr double SPEED = 6.3;
    static constexpr double LOOT_REACH = 2.2;
    static constexpr double PET_MASTER_LOOT_REACH = 3.2;
    // Kinds the pet leaves alone unless provoked.
    static bool tame(const std::string& kind);
    // The model's scale of a kind: the furred animals, the robot and the rest.
    static float model_scale(const std::string& kind);
    // The pet's body of a kind under parent at its scale (the keeper's previews take their own scale).
    static AnimalModel build_body(engine::Node* parent, const std::string& kind);

    AnimalModel model;
    std::vector<glm::vec3> route;
    double path_clock = 0.0;
    double idle_time = 0.0;
    glm::vec3 last{0.0f};

    int level() const;
    double max_health() const override;
    // The bite, with the skill's share.
    double bite_damage() const;
    void take_damage(double amount) override;

protected:
    void _ready() override;
    void _physics_process(double delta) override;
    void show_body(bool shown) override;

private:
    void step(QNPlayer& p, double dt);
    QNCreature* prey(const QNPlayer& p) const;
    void bite(QNCreature& target);
    void move(const glm::vec3& goal, double dt);
    void unstick(const QNPlayer& p, const glm::vec3& goal, double dt);
    void pose(double speed);
    void fetch_loot();
    std::string display_name() const;
    bool set_up_ = false;
};
