// QNV35Population — the townspeople of the Nexus hub, the present-day city and the future city: a few walkers
// looping round small rectangles and fleeing from danger (a creature near, the player's swing, another player
// attacking), and the two service characters, the contracts giver and the merchant, who stand still and open
// their menus. Only the residents nearest the player are actors, within the profile's budget, one built a pass.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/physics/character_body_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"

class QNWorld;

class QNV35Population : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV35Population, engine::Node3D)

    static inline const std::string NODE_NAME = "V35Population";
    // Seconds between stream passes, between threat checks, and of a simulation batch.
    static constexpr double STREAM_PERIOD = 0.65;
    static constexpr double THINK_PERIOD = 0.45;
    static constexpr double BATCH = 0.10;
    // A service character is kept within this many metres whatever the crowd ranges say.
    static constexpr double SERVICE_RANGE = 70.0;
    // Actors beyond this are frozen.
    static constexpr double FREEZE_RANGE = 85.0;
    // Threats: a creature within CREATURE_ALARM, an attacking player within SWING_ALARM.
    static constexpr double CREATURE_ALARM = 12.0;
    static constexpr double SWING_ALARM = 9.0;
    static constexpr double FLEE_SPEED = 2.4;
    static constexpr double WALK_SPEED = 1.05;
    // A walker within ARRIVE of its route point turns to the next; a blocked one waits BLOCKED_WAIT.
    static constexpr double ARRIVE = 0.24;
    static constexpr double BLOCKED_WAIT = 0.6;
    // The body's mask: world geometry and the vehicles' layer.
    static constexpr uint32_t MASK = 9;
    static constexpr float BODY_RADIUS = 0.25f;
    static constexpr float BODY_HEIGHT = 1.70f;
    static constexpr float BODY_CENTRE = 0.89f;
    // Ground lift of the hub and of the eras' terrain.
    static constexpr float NEXUS_GROUND = 0.17f;
    static constexpr float TERRAIN_LIFT = 0.16f;
    // Look indices of the present-day residents start here.
    static constexpr int64_t LOOK_OFFSET = 48;

    static inline const std::string QUEST_LABEL = "! CONTRACTS";
    static inline const std::string FUTURE_QUEST_LABEL = "ASTRA • FUTURE MISSIONS";
    static inline const std::string MERCHANT_LABEL = "⇄ MERCHANT";
    static inline const std::string QUEST_TEXT = "CONTRACTS";
    static inline const std::string MERCHANT_TEXT = "SHOP / TRADING";
    static inline const std::string MERCHANT_MENU = "v35_shop";
    static inline const std::string MERCHANT_TITLE = "PRESENT MERCHANT";
    static inline const std::string MERCHANT_SUBTITLE = "Buy 5 coins • sell 2 coins • inventory saved on server";
    static constexpr std::array<const char*, 5> MERCHANT_ITEMS{"wood", "stone", "metal", "food", "crystal"};

    // The residents' home spots (x, z) of the hub and of the present-day city.
    static const std::vector<glm::vec2> NEXUS_HOMES;
    static const std::vector<glm::vec2> PRESENT_HOMES;

    struct Descriptor {
        int64_t id = 0;
        glm::vec3 home{0.0f};
        std::array<glm::vec3, 4> route{};
        std::string role;
        bool female = false;
    };
    struct Actor {
        engine::NodeRef<engine::CharacterBody3D> node;
        AvatarModel model;
        std::string role;
        std::array<glm::vec3, 4> route{};
        int next = 1;
        double wait = 0.0;
        double phase = 0.0;
        double think = 0.0;
        glm::vec3 threat{std::numeric_limits<float>::infinity()};
        double anim = 0.0;
        double sim_clock = 0.0;
        bool service = false;
    };

    engine::NodeRef<QNWorld> w;
    bool nexus = false;
    std::vector<Descriptor> descriptors;
    std::map<int64_t, Actor> active;
    int max_active = 1;
    double clock = 0.0;
    double stream_clock = 0.0;

    // Makes the population node of the world's zone with the place's residents (the hub's with is_nexus, else
    // the present-day city's); null without a zone.
    static QNV35Population* build(QNWorld& world, bool is_nexus = false);
    // The residents of the homes: roles by index (the last the merchant, the one before the quest giver, then
    // civil on multiples of 3 and pedestrian otherwise), women on even indices, 4 × 3 m loops on the ground.
    static std::vector<Descriptor> residents(QNWorld& world, const std::vector<glm::vec2>& homes, bool is_nexus);
    // The ground under (x, z): the hub's floor, else the terrain surface lifted.
    static glm::vec3 ground(QNWorld& world, float x, float z, bool is_nexus);
    // What talking to a service character does: the contracts board for the quest giver, the hub's market on
    // the hub, else the merchant's menu.
    static void interact(const std::string& role);
    // The merchant's shop: the solo market, or online the trade rows that ask the server.
    static void merchant_menu();
    // Whether an upright capsule (radius 0.27, height 1.68, centre 0.92 m above at) sweeps along motion clear of
    // world geometry and vehicles (or nearly so).
    static bool clear_motion(QNWorld& world, const glm::vec3& at, const glm::vec3& motion);

    static bool service_role(const std::string& role) { return role == "quest" || role == "merchant"; }

    // One stream pass: the nearest residents selected under the cap, the others taken away, one new actor.
    void stream();
    // The point an actor at `at` flees from, or an infinite point for none.
    glm::vec3 threat(const glm::vec3& at) const;
    // Simulates one actor for dt seconds.
    void tick(Actor& row, double dt);
    // The fixed-rate step: stream passes and batched simulation.
    void step(double delta);

protected:
    void _ready() override;
    void _physics_process(double delta) override;

private:
    void spawn_actor(const Descriptor& d);
    void remove_actor(int64_t id);
    void simulate(double batch);
    bool future_world() const;
    bool present_world() const;
};
