// The legendary abilities of solo play, on the player's child node `legendary`: the fury and absolute shield
// timers the player's attack and harm read, the saved cooldowns, health regeneration, the double jump's air
// jump, and the cast of the six powers of the HUD's power button.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class Game;
class QNPlayer;
class QNCreature;

class QNV8Combat : public engine::Node {
    BEHAVIOUR_CLASS(QNV8Combat, engine::Node)

    static constexpr double FURY_TIME = 10.0;
    static constexpr double FURY_DAMAGE = 1.6;
    static constexpr double SHIELD_TIME = 4.0;
    static constexpr double REGEN_AFTER = 5.0;
    static constexpr double REGEN_RATE = 2.0;
    static constexpr double AIM_REACH = 32.0;

    // Seconds of fury and of absolute shield left, and seconds since the player last took damage.
    double fury = 0.0;
    double shield = 0.0;
    double since_hit = 10.0;
    // The air jump was used since the player last stood or swam.
    bool air_used = false;

    // The double jump is owned and its air jump not yet used.
    bool ready_air_jump() const;
    // Casts the save's selected power; false when refused (online, dead, paused, not owned, cooling down, short
    // of mana, or a passive).
    bool cast();

    // The frame's part, run by _process: timers, cooldowns, the air jump's reset and regeneration.
    void tick(double dt);

    // A power's cooldown in seconds (0 for the passives and unknown ids) and its mana cost.
    static double cooldown_of(const std::string& id);
    static double mana_cost(const std::string& id);

protected:
    void _ready() override { set_process(true); }
    void _process(double delta) override;

private:
    QNPlayer* player() const;
    Game* game() const;
    void cast_power(const std::string& id, QNPlayer& p, Game& g);
    // Every valid target's strike of the area: the slow raised to at least slow, the damage and the hit confirmed.
    void area_strike(QNPlayer& p, glm::vec3 point, double radius, double damage, double slow);
    void chain_lightning(QNPlayer& p, glm::vec3 aim);
    void slow_around(glm::vec3 point, double radius, double seconds);
};
