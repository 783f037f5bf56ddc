// QNV33Present — the vehicle manager of the eras with drivable vehicles (2 and 4, "V33Present" of the world):
// it spawns the era's cars, bikes and yacht with their entries and labels, seats the local player as driver or
// passenger, finds a free spot to get out, runs the ride step in place of the player's own movement and, online,
// takes the player's seat from the profile and every other vehicle's motion from the shared vehicle rows.
#pragma once

#include <map>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/online/v42_sync.h"
#include "game/vehicles/v33_vehicle.h"

class QNPlayer;
class QNWorld;

class QNV33Present : public engine::Node {
    BEHAVIOUR_CLASS(QNV33Present, engine::Node)

    static constexpr float REACH = 4.0f;
    static constexpr float SHOW_RANGE = 170.0f;
    static constexpr float FALL_LIMIT = -5.0f;
    // Other drivers' vehicles: the shown delay behind their rows and how old the newest row may grow.
    static constexpr double DELAY = 0.28;
    static constexpr double STALE = 0.65;
    // Other drivers' pitch with the ground: refreshed this often near the player and beyond.
    static constexpr float PITCH_NEAR = 60.0f;
    static constexpr double PITCH_NEAR_EVERY = 0.05;
    static constexpr double PITCH_FAR_EVERY = 0.2;
    static constexpr int PROCESS_PRIORITY = -5;

    // One vehicle's received motion.
    struct Motion {
        QNV42Sync::Track track;
        int64_t last_stamp = -1;
        double visual_clock = 0.0;
    };

    engine::NodeRef<QNWorld> w;
    std::map<std::string, engine::NodeRef<QNV33Vehicle>> vehicles;
    // The vehicle the local player sits in ("" on foot) and the seat: 0 the driver, 1 to 3 a passenger.
    std::string current;
    int current_seat = 0;
    std::map<std::string, Motion> motion;

    // The manager of the world's era load in eras 2 and 4, in the zone and registered; null in other eras.
    static QNV33Present* create(QNWorld& world, int era);
    // The era's vehicles in the zone, each with its driver's and passenger's entries and its label.
    void setup(QNWorld& world, int era);

    bool riding() const;
    // The vehicle sat in, or null on foot.
    QNV33Vehicle* ridden() const;
    QNV33Vehicle* vehicle(const std::string& id) const;
    // The point a player boards from: the origin, the yacht's stern deck turned with it.
    static glm::vec3 access_point(const QNV33Vehicle& v);
    // A car that seats passengers (not the hover car).
    static bool passenger_seats(const QNV33Vehicle& v);

    // An entry's press: the seat asked of the server online, taken at once solo (a passenger sits in seat 1).
    bool mount(const std::string& id, bool as_passenger = false);
    void apply_mount(const std::string& id, int seat_index = 0);
    // A free standing spot beside the vehicle sat in; infinite when there is none.
    glm::vec3 exit_point() const;
    // The Action press while seated: the exit asked of the server online, taken at once solo.
    bool dismount();
    void finish_exit(const glm::vec3& at);
    // The player's physics step while seated.
    void ride_tick(QNPlayer& p, double dt);

    // Online: the seat the profile names, taken or left.
    void sync_seat(const engine::Variant& profile);
    // Online: every vehicle but the one the player drives follows its shared rows; now is the monotonic clock and
    // real_now the Unix time, in seconds.
    void follow(const engine::Variant& states, double now, double real_now, double delta);
    // Each vehicle shown near the player or while sat in; a car's civilian driver only while nobody drives it.
    void show_vehicles(const engine::Variant& states);
    void _process(double delta) override;

private:
    QNPlayer* player() const;
    bool online() const;
    bool driving(const std::string& id) const;
    void follow_one(const std::string& id, QNV33Vehicle& v, const engine::Variant& row, double now, double real_now,
                    double delta);
    void seat_player(QNPlayer& p, QNV33Vehicle& v, double dt);
    void arm_for_bike(QNPlayer& p);
    bool lifting() const;
};
