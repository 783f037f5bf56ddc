// QNV28Companion — the gunslinger Matei, the companion recruited in the Medieval era who then follows into every
// era: he shoots creatures at range, punches them up close and never fights from the gap between; down for a while
// at 0 health. Online he stands still.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "game/creatures/companion.h"
#include "game/geometry/avatar_model.h"

class QNUI;

class QNV28Companion : public QNCompanionBody {
public:
    QNV28Companion() : QNCompanionBody("QNV28Companion") { kind = KIND; }
    BEHAVIOUR_IDENTITY(QNV28Companion)

    static inline const std::string KIND = "gunslinger";
    static constexpr double MAX_HEALTH = 125.0;
    // Punches below PUNCH_REACH, shoots from SHOT_MIN to SHOT_MAX, walks up to the target otherwise.
    static constexpr double PUNCH_REACH = 1.95;
    static constexpr double SHOT_MIN = 4.0;
    static constexpr double SHOT_MAX = 13.0;
    static constexpr double PUNCH_DAMAGE = 18.0;
    static constexpr double SHOT_DAMAGE = 22.0;
    static constexpr double PUNCH_COOLDOWN = 0.9;
    static constexpr double SHOT_COOLDOWN = 1.4;
    static constexpr double TRACER_SECONDS = 0.1;
    // Targets within SIGHT of him and PLAYER_RANGE of the player.
    static constexpr double SIGHT = 15.0;
    static constexpr double PLAYER_RANGE = 18.0;
    static constexpr double LEASH = 28.0;
    static constexpr double STUCK_SECONDS = 2.5;
    static constexpr int RECRUIT_ERA = 1;
    static inline const std::string RECRUIT_TITLE = "MATEI • OM CU REVOLVER ȘI PUMNI";
    static inline const std::string RECRUIT_TEXT =
        "Te urmează în campanie. Trage la distanță și folosește pumnii de aproape. Recrutare în lumea Medievală.";

    double phase = -1.0;
    // "punch" or "shot": the last attack.
    std::string attack_mode;
    double stuck = 0.0;
    glm::vec3 last_position{0.0f};
    AvatarModel model;

    double max_health() const override { return MAX_HEALTH; }
    // Solo in the Medieval era only: owned from then on, made the companion and spawned; false when refused.
    static bool recruit(Game& game);
    // The gunslinger's card in the open modal's body, with its recruit or summon button.
    static void menu(QNUI& ui);

protected:
    void _ready() override;
    void _physics_process(double delta) override;
    void show_body(bool shown) override;

private:
    void step(QNPlayer& p, double dt);
    QNCreature* target(const QNPlayer& p) const;
    // Faces the target and attacks from where he stands, or walks up; the goal he heads for.
    glm::vec3 fight(QNCreature& foe);
    void punch(QNCreature& foe);
    void shoot(QNCreature& foe);
    void move(const glm::vec3& goal, bool facing, double dt);
    void unstick(const QNPlayer& p, const glm::vec3& goal, double dt);
    void pose(bool moving, double dt);
    bool set_up_ = false;
};
