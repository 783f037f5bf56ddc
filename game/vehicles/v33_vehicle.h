// QNV33Vehicle — the drivable body of the present and future eras: a kinematic body of kind "car", "bike" or
// "yacht" placed from the spawn table, with its model, wheels and the drive step the local driver runs each
// physics step. It also offers the box and wheel builders other vehicle builders use.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/character_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/vehicles/v33_vehicle_tables.h"
#include "game/vehicles/v35_vehicle.h"

class QNV33Vehicle : public engine::CharacterBody3D {
    BEHAVIOUR_CLASS(QNV33Vehicle, engine::CharacterBody3D)

    static constexpr uint32_t BODY_LAYER = 8;
    static constexpr uint32_t BODY_MASK = 1 | 4 | 8;
    static constexpr float SNAP = 0.45f;
    static constexpr float MAX_FLOOR_DEGREES = 38.0f;
    static constexpr float REVERSE = 4.5f;
    static constexpr float GRAVITY = 25.0f;
    static constexpr float WHEEL_RADIUS = 0.35f;

    std::string id;
    std::string kind = "car";
    float speed = 0.0f;
    std::vector<QNV35Vehicle::Wheel> wheels;
    engine::NodeRef<engine::Node3D> model_root;
    float wheel_angle = 0.0f;
    float phase = 0.0f;
    float wheelie_left = 0.0f;
    float wheelie_cooldown = 0.0f;
    float visual_pitch = 0.0f;

    // Gives the body its kind, shape, layers and model; a car of a row that is not empty gets a seated driver.
    void build(const std::string& vehicle_id, const std::string& vehicle_kind, bool seated_driver = false);
    virtual void build_model();
    // The driver's seat origin in model coordinates.
    glm::vec3 seat() const;
    // One physics step: input.x steers right, input.y is the stick's back (forward is -1).
    void drive(glm::vec2 input, bool brake, float dt);
    float yaw() const { return rotation().y; }
    float top_speed() const;

    // The yacht's water rule: inside the sea and over deep enough water at all four hull corners.
    // The ground is the present era's in the tree's terrain (without a tree, as solo play with none loaded).
    static bool water_ok(const glm::vec3& p, engine::SceneTree* tree = nullptr);
    // The same over a ground height of (x, z).
    using Ground = std::function<float(float x, float z)>;
    static bool water_ok(const glm::vec3& p, const Ground& ground);
    // The model of a kind under n ("car", "bike", otherwise the yacht); its wheels appended to out.
    static void model(const std::string& type, engine::Node3D* n, std::vector<QNV35Vehicle::Wheel>& out);
    // A box of size s at p under n in the material kind and colour (hex); "glass" is its own see-through material.
    static engine::MeshInstance3D* b(engine::Node* n, const glm::vec3& p, const glm::vec3& s, std::string_view c,
                                     const std::string& mat = "paint", bool col = false);
    // A wheel of radius r at p: steer, spin, tyre, rims and spokes.
    static void wheel(engine::Node3D* n, const glm::vec3& p, float r, std::vector<QNV35Vehicle::Wheel>& out,
                      bool front);
    static void bike(engine::Node3D* n, std::vector<QNV35Vehicle::Wheel>& out);

private:
    void slide(const glm::vec3& horizontal);
    void hit_contacts(float impact);
    void turn_wheels(float steer, float dt);
    void lean(float steer, float dt);
};
