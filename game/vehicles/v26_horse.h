// QNV26Horse — a rideable horse or camel of a stable: a physics body with its model, driven by the rider's stick,
// camera and sprint, that jumps, falls and plays its gait by the speed it makes.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/character_body_3d.h"
#include "game/geometry/mount_model.h"

class QNV26Horse : public engine::CharacterBody3D {
    BEHAVIOUR_CLASS(QNV26Horse, engine::CharacterBody3D)

    static constexpr uint32_t BODY_LAYER = 8;
    static constexpr uint32_t BODY_MASK = 1 | 4;
    static constexpr float RADIUS = 0.47f;
    static constexpr float HEIGHT = 1.9f;
    static constexpr float CENTRE = 1.05f;
    static constexpr float WALK = 3.8f;
    static constexpr float SPRINT = 10.5f;
    static constexpr float JUMP = 8.3f;
    static constexpr float GRAVITY = 25.0f;
    static constexpr float ACCELERATION = 8.0f;
    static constexpr float BRAKING = 12.0f;
    static constexpr const char* COAT = "78513b";
    static constexpr const char* GREY_COAT = "9a9691";
    static constexpr const char* BAY_COAT = "805034";

    std::string id;
    // The model's pivots and gait clock; its rig is the model's root, whose yaw is the mount's heading.
    MountModel body;

    // Gives the body its id, shape, layers and model (a camel for camel ids, a grey or bay horse otherwise).
    void build(const std::string& mount_id);
    // One physics step: input is the stick (up is negative y) turned by the camera yaw; see the rules in the
    // source. The gait plays at the horizontal speed made.
    void drive(glm::vec2 input, float yaw, bool sprint, bool jump, double dt);
    // The model's yaw: where the mount faces.
    float heading() const;
    void set_heading(float yaw);
    float horizontal_speed() const;

    static bool is_camel(const std::string& mount_id);
    static bool is_grey(const std::string& mount_id);
    // A horse model of the coat under parent (the rideable body's own look).
    static MountModel model(engine::Node* parent, const std::string& coat = COAT);
    // The model of a mount id: the camel, or the horse of its coat.
    static MountModel model_of(engine::Node* parent, const std::string& mount_id);
};
