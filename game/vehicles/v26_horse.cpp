// QNV26Horse — the rideable body and its drive.
#include "game/vehicles/v26_horse.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/physics/shapes.h"
#include "game/vehicles/v28_horse.h"
#include "game/vehicles/v37_camel.h"

// Builds a mount as a capsule body with a horse or camel model under it, then moves it one physics
// step at a time. The drive turns the stick and camera yaw into a velocity, slides the body, and
// last turns the model and plays its gait. Only the model's root is yawed here, so the heading
// reads 0 until build has made the model.
void QNV26Horse::build(const std::string& mount_id) {
    id = mount_id;
    name = mount_id;
    set_collision_layer(BODY_LAYER);
    set_collision_mask(BODY_MASK);
    floor_snap_length = 0.5f;
    floor_max_angle = glm::radians(45.0f);
    engine::Transform3D centre;
    centre.origin = {0.0f, CENTRE, 0.0f};
    add_shape(std::make_shared<engine::CapsuleShape3D>(RADIUS, HEIGHT), centre);
    set_meta("dynamic_geometry", true);
    body = model_of(this, mount_id);
}

void QNV26Horse::drive(glm::vec2 input, float yaw, bool sprint, bool jump, double dt) {
    const float step = static_cast<float>(dt);
    const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    const glm::vec3 forward(-std::sin(yaw), 0.0f, -std::cos(yaw));
    const glm::vec3 direction = right * input.x - forward * input.y;
    const float speed = sprint ? SPRINT : WALK;
    const glm::vec2 horizontal(velocity.x, velocity.z);
    const glm::vec2 wanted = glm::vec2(direction.x, direction.z) * speed;
    const glm::vec2 change = wanted - horizontal;
    // Caps the velocity change of one step: at 60 steps a second ACCELERATION allows 8 / 60 =
    // 0.133, so a walk of 3.8 takes about 0.48 s from rest.
    const float most = (glm::length(input) > 0.05f ? ACCELERATION : BRAKING) * step;
    const float change_length = glm::length(change);
    // The last step lands exactly on wanted, and a zero change is never divided by its length.
    const glm::vec2 next = change_length > most ? horizontal + change / change_length * most : wanted;
    velocity.x = next.x;
    velocity.z = next.y;
    if (is_on_floor()) {
        if (jump) {
            velocity.y = JUMP;
        }
    } else {
        velocity.y -= GRAVITY * step;
    }
    move_and_slide();
    if (glm::length(direction) > 0.04f) {
        const float target = std::atan2(-direction.x, -direction.z);
        const float now = heading();
        // remainder picks the short way round: from 3.0 to -3.0 the raw -6.0 becomes about 0.28.
        // The exponential closes about 11% of that per step at 60 Hz and cannot overshoot on a
        // long step.
        set_heading(now + std::remainder(target - now, glm::two_pi<float>()) * (1.0f - std::exp(-7.0f * step)));
    }
    QNV28Horse::animate(body, dt, horizontal_speed());
}

float QNV26Horse::heading() const {
    const engine::Node3D* root = body.root.get();
    return root != nullptr ? root->rotation().y : 0.0f;
}

void QNV26Horse::set_heading(float yaw) {
    if (engine::Node3D* root = body.root.get()) {
        // Starts from the current rotation so that pitch and roll survive the new yaw.
        glm::vec3 turn = root->rotation();
        turn.y = yaw;
        root->set_rotation(turn);
    }
}

float QNV26Horse::horizontal_speed() const {
    return std::hypot(velocity.x, velocity.z);
}

bool QNV26Horse::is_camel(const std::string& mount_id) {
    return mount_id.find("camel") != std::string::npos;
}

bool QNV26Horse::is_grey(const std::string& mount_id) {
    return mount_id.find("grey") != std::string::npos;
}

MountModel QNV26Horse::model(engine::Node* parent, const std::string& coat) {
    return QNV28Horse::model(parent, coat);
}

MountModel QNV26Horse::model_of(engine::Node* parent, const std::string& mount_id) {
    // Tested before the coat, so an id holding both words gives a camel.
    if (is_camel(mount_id)) {
        return QNV37Camel::model(parent);
    }
    return model(parent, is_grey(mount_id) ? GREY_COAT : BAY_COAT);
}
