// V43Missions — the private missions' process-wide service: on the server the "v43_" request kinds, the placement
// at login, the weapon attacks and spell hits inside a run, the safe recovery and the 0.2 s enemy update of the
// runs that belong to no room; on every process the enemy figures of the local profile's run.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/creatures/v22_spell_job.h"
#include "game/geometry/avatar_model.h"

class V43Missions : public engine::Node {
    BEHAVIOUR_CLASS(V43Missions, engine::Node)

    static constexpr double UPDATE_SECONDS = 0.2;
    static constexpr const char* ENTER_REFUSED =
        "Use the Online House for multiplayer activities. Solo rifts return to the era.";
    static constexpr const char* NO_RUN = "Nu ești într-o misiune individuală.";
    static constexpr const char* TOO_FAR = "Apropie-te de Falia de revenire.";
    static constexpr const char* UNKNOWN = "Acțiune de misiune necunoscută.";
    static constexpr double EXIT_REACH = 5.0;
    static constexpr int64_t RECOVER_GAP_MS = 5000;
    // Enemies close in between these distances and strike within reach.
    static constexpr double NEAREST = 1.8;
    static constexpr double SIGHT = 18.0;
    static constexpr double REACH = 2.4;
    static constexpr double GUARD_SPEED = 2.8;
    static constexpr double BOSS_SPEED = 2.0;
    static constexpr double SLOWED_SPEED = 0.5;
    static constexpr double GUARD_STRIKE = 6.0;
    static constexpr double BOSS_STRIKE = 13.0;
    static constexpr double GUARD_STRIKE_GAP = 2.6;
    static constexpr double BOSS_STRIKE_GAP = 2.0;
    static constexpr double SLOW_SECONDS = 2.0;
    static constexpr double MOST_REACH = 35.0;
    static constexpr double RANGE_SLACK = 0.5;
    static constexpr double AIM_TOLERANCE = 2.3;

    // Server: a request kind the dispatcher hands over; "" when accepted, else the refusal.
    std::string mutate(int peer, engine::Variant& account, const std::string& kind, const engine::Variant& data);
    // Server: a login inside a run puts the player back in the arena.
    void reconnect(engine::Variant& account);
    // Server: a peer's weapon attack and a spell pulse inside its run; both ignore what fails a check.
    void attack(int peer, const std::string& weapon, const glm::vec3& aim);
    bool spell(int peer, const SpellJob& job, double damage, double radius);
    // Server: the safe-recovery hook; true when the peer is in a run (whether or not it moved).
    bool recover(int peer);
    // Server: the enemies of the runs outside a room close in and strike; every such player gets its profile.
    void tick(double dt);
    // Client: the figures of the local profile's run.
    void render();

    // Seconds gathered toward the next update.
    double clock = 0.0;
    struct Actor {
        engine::NodeRef<engine::Node3D> node;
        AvatarModel model;
        engine::NodeRef<engine::Node3D> label;
        double phase = 0.0;
    };
    std::map<std::string, Actor> actors;

protected:
    void _process(double delta) override;

private:
    bool serving() const;
    int64_t now_ms() const;
    engine::Variant* account(int peer) const;
    engine::Variant* player_row(int peer) const;
    bool persist() const;
    void send_profile(int peer) const;
    void warp(int peer, const glm::dvec3& to) const;
    // One peer's enemy turn; false when nothing was struck.
    bool enemy_turn(int peer, engine::Variant& a, const glm::dvec3& player, double dt, double now);
};
