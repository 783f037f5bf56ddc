// Stand-ins for the world root and the rift service, enough for start-up and the frame tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/player/player_standin.h"

// Stand-in: registers itself as the world of Game; builds nothing yet and counts the story's calls.
class QNWorld : public engine::Node {
public:
    QNWorld() : Node("QNWorld") {}
    std::string_view class_name() const override { return "QNWorld"; }
    bool is_behaviour() const override { return true; }

    engine::NodeRef<QNPlayer> player;
    // The map key of what the world shows ("world" for the open world).
    std::string map = "world";
    int tutorial_spawns = 0;
    int breach_spawns = 0;
    int breach_closes = 0;
    int robot_alerts = 0;

    void spawn_tutorial() { ++tutorial_spawns; }
    void spawn_breach() { ++breach_spawns; }
    void close_breach() { ++breach_closes; }
    void alert_robots() { ++robot_alerts; }

protected:
    void _enter_tree() override;
};

// Stand-in: records the eras Game asks to travel to and the travel requests; no transition ever runs.
class V47Rifts : public engine::Node {
public:
    V47Rifts() : Node("V47Rifts") {}
    std::string_view class_name() const override { return "V47Rifts"; }
    bool is_behaviour() const override { return true; }

    bool transition_in_progress = false;
    std::vector<int> requested_eras;

    std::vector<int> travel_requests;

    void from_state(int era) { requested_eras.push_back(era); }
    // Asks for a transfer to the era; the stand-in accepts every era 0..5.
    bool request(int era) {
        travel_requests.push_back(era);
        return era >= 0 && era <= 5;
    }

protected:
    void _enter_tree() override;
};

// Stand-in until the terrain is built: every era's ground is flat at height 0.
namespace QNV18Catalog {
// The point on an era's ground at (x, z), 0.08 m above the surface.
glm::vec3 ground(int64_t era, double x, double z);
} // namespace QNV18Catalog

// The industrial era's one-time migration of a save state.
namespace QNV25Industrial {
// Once per state, marks the Industrial chapter complete when the state is in, or has visited, the Present
// or Future era (both open only after it).
void migrate(engine::Variant& s);
} // namespace QNV25Industrial
