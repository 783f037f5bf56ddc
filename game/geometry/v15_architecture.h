// QNV15Architecture — the detail operations of the building kit: foundations down to the terrain, the smooth
// floor finish, office desks and statues (v15_architecture.cpp); helicopters, vehicle dressing, aircraft wings
// and dressing, prisms, sails and ship dressing (v15_aircraft.cpp); and the Roman and civic landmarks
// (v15_landmarks.cpp). Static operations without state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNV15Architecture {

// The kit block under a short name.
engine::MeshInstance3D* b(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                          const std::string& kind = "white_stone", const engine::Color& colour = engine::Color::white(),
                          bool collision = true);
// A limestone plinth under the building root, down to 0.25 m below the lowest terrain under its footprint.
void foundation(engine::Node3D* building_root, float width, float depth);
// The plain paint finish on the large floor and roof slabs directly under the node.
void modern_floors(engine::Node* node);
// An office desk detail node "OfficeDesk" with its dressing and a chair; the number does not change it.
engine::Node3D* office(engine::Node* node, const glm::vec3& position, int64_t desk = 0);
// A marble statue "MarbleStatue_<kind>" on a two-step plinth.
engine::Node3D* statue(engine::Node* node, const glm::vec3& position, int64_t kind = 0);

// A rescue helicopter "RescueHelicopter", nose towards -z.
engine::Node3D* helicopter(engine::Node* parent, const glm::vec3& position);
// The body dressing of a long traffic vehicle ("bus" or "truck"); the height is not used.
void vehicle_details(engine::Node* vehicle, float width, float length, float height, const engine::Color& colour,
                     const std::string& kind);
// Both wings and tailplanes of an airliner.
void aircraft_wings(engine::Node* aircraft);
// Cockpit, winglets, windows, stripes, gear and engine fans of an airliner.
void aircraft_details(engine::Node* aircraft);
// An extruded convex polygon (outline in (x, z), outward normals on its sides), no collider.
engine::MeshInstance3D* prism(engine::Node* parent, const std::vector<glm::vec2>& outline, const glm::vec3& centre,
                              float height, const std::shared_ptr<engine::Material>& material);
// A billowing square sail with its two sheets.
void sail(engine::Node* ship, float width);
// Life rings, rail posts and rigging or a mast.
void ship_details(engine::Node* ship, float width, float length, bool ancient);

// The walkable colosseum of the Ancient era; returns its root.
engine::Node3D* colosseum(QNWorld& world);
// The Roman forum and baths with their NPCs.
void ancient(QNWorld& world);
// The civic quarter of the Present era with its NPCs and street enemies.
void present(QNWorld& world);

} // namespace QNV15Architecture
