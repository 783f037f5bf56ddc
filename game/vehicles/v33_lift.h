// QNV33Lift — one lift between a ground cabin and a top cabin, 4 seconds a ride: its two cabins with doors, label
// and interactable, the trip, and the server's start and finish rules of a ride online. The node is named
// "V33Lift_" + id, which the cabins' interactable entries name as their `lift`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"

namespace engine {
class SceneTree;
}
class QNTerrainState;
class QNWorld;

class QNV33Lift : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV33Lift, engine::Node3D)

public:
    static constexpr double TIME = 4.0;
    static constexpr double FLOOR_HEIGHT = 3.2;
    static constexpr std::array<std::string_view, 4> IDS = {"Skyscraper_10", "Skyscraper_16", "MeridianHospital",
                                                            "FutureMountainLift"};
    static constexpr std::string_view NODE_PREFIX = "V33Lift_";

    static bool known(std::string_view id);
    static int era_for(std::string_view id);
    // The ground and top anchors of the lift, from the terrain both sides share; none for an unknown id.
    static std::optional<std::array<glm::dvec3, 2>> points(QNTerrainState& terrain, std::string_view id);

    struct Trip {
        double t = 0.0;
        glm::dvec3 from{0.0};
        glm::dvec3 to{0.0};
        bool up = true;
        bool committed = false;
        int64_t start_seq = 0;
        int64_t finish_seq = 0;
    };

    std::string id;
    // Ground, then top.
    std::array<glm::dvec3, 2> anchors{};
    std::optional<Trip> trip;
    std::array<engine::NodeRef<engine::Node3D>, 2> cabins;

    // The lift id is the building node's name.
    void setup(QNWorld& world, const engine::Node3D& building);
    void setup_points(QNWorld& world, const std::string& lift_id, const std::array<glm::dvec3, 2>& points);
    bool start(bool up);
    void cancel_trip(bool voluntary = false);
    void _physics_process(double dt) override;
    // The closing fraction of the doors: 0 open, 1 shut; place_doors slides the leaves to it.
    double door_closing() const;
    void place_doors();

    // Server rules of "v33_lift_start" and "v33_lift_finish": "" when accepted, else the refusal.
    static std::string server_request(engine::SceneTree& tree, int peer, engine::Variant& account,
                                      const std::string& kind, const engine::Variant& data);

private:
    engine::Node3D* build_cabin(QNWorld& world, const glm::dvec3& anchor, bool ground);
    void on_reply(int64_t seq, bool ok, const std::string& message);
    bool connected_ = false;
};
