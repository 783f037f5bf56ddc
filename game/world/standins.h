// Stand-ins for the rift service, the era ground and the Industrial migration; the world root is in world.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/player/standins.h"
#include "game/world/world.h"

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
