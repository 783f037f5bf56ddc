// QNV35Vehicle — the modern car body shared by the drivable car, the parked cars and the road traffic, built
// from lofted superellipse rings, glass panes and wheel arches; and the seated poses of drivers and passengers
// with their hidden gear. The seat offsets the server shares are in v33_vehicle_tables.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/physics/character_body_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"
#include "game/vehicles/v33_vehicle_tables.h"

namespace QNV35Vehicle {

// One wheel of a built model: steer turns about its vertical axis, spin (its child) about the axle.
struct Wheel {
    engine::NodeRef<engine::Node3D> steer;
    engine::NodeRef<engine::Node3D> spin;
    bool front = false;
};
// A loft section: z, half-width, centre height, half-height.
using Section = glm::vec4;

// A road traffic car as the traffic loop keeps it.
struct TrafficVehicleRecord {
    engine::NodeRef<engine::CharacterBody3D> node;
    std::string kind;
    float length = 0.0f;
    float width = 0.0f;
    float speed = 0.0f;
    float cruise = 7.2f;
    float distance = 0.0f;
    int route = 0;
    std::vector<Wheel> wheels;
    bool stop = false;
    std::string reason;
    float bus_wait = 0.0f;
    float last_stop = -99.0f;
    float wheel_angle = 0.0f;
};

inline constexpr const char* DEFAULT_PAINT = "1f5fa8";
// The rig's mark holding the gear visibility a seated pose saved.
inline constexpr const char* HIDDEN_MARK = "v35_hidden";

// The paint of a colour (hex text), one material per colour.
std::shared_ptr<engine::StandardMaterial> material(const std::string& color);
// A loft named title under n through the sections (see the source), one mesh per title and section list.
engine::MeshInstance3D* loft(engine::Node* n, const std::string& title, const std::vector<Section>& sections,
                             const std::string& color);
// A see-through quad a-b-c-d named name under node, visible from both sides.
engine::MeshInstance3D* glass(engine::Node* node, const std::string& name, const glm::vec3& a, const glm::vec3& b,
                              const glm::vec3& c, const glm::vec3& d);
// The half ring over a wheel on the side (-1 left, 1 right) at z.
engine::MeshInstance3D* arch(engine::Node* n, float side, float z, const std::string& color);
// The whole car body under n in the paint colour; its four wheels are appended to wheels.
void car(engine::Node3D* n, std::vector<Wheel>& wheels, const std::string& color = DEFAULT_PAINT);

// The car driver's seated pose in the vehicle model frame (its "SeatAnchor" and grips), gear hidden.
void pose(AvatarModel& model, engine::Node3D& node, engine::Node3D& frame);
// A passenger's seated pose in car seat seat_index (clamped).
void passenger_pose(AvatarModel& model, engine::Node3D& node, engine::Node3D& frame, int seat_index);
// Undoes the seated changes: feet straight and, when a pose saved it, the gear's visibility.
void restore(AvatarModel& model);
// Hides pack, helmet, shield and weapon socket, saving their visibility once.
void hide_gear(AvatarModel& model);
// The hips and legs of a seated figure, as the poses share them.
void sit(AvatarModel& model, float legs, float knees, float feet);

// A traffic car "Vehicle_<kind><index>" under manager, its body scaled to the kind's measures.
TrafficVehicleRecord traffic(engine::Node* manager, const std::string& kind, int index);

// The cached paints and loft meshes, for the caches' tests and benches.
size_t material_count();
size_t mesh_count();
void clear_cache();

} // namespace QNV35Vehicle
