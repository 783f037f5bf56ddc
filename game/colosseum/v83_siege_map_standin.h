// Stand-in: QNV83SiegeMap — the Castle Siege map node, as far as the map build and the supreme casts ask: a counted
// create that only answers whether the loading ticket lives, a light hand-off that is only counted, and an aim
// assist that answers the point a test lays (else the aim itself).
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/task.h"
#include "engine/scene3d/node3d.h"

namespace engine {
struct Environment;
class DirectionalLight3D;
} // namespace engine
class QNPlayer;
class QNWorld;

class QNV83SiegeMap : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV83SiegeMap, engine::Node3D)

    // Builds the map through the world's loading steps; false when the ticket was cancelled. The world may be
    // absent.
    engine::Task<bool> create(QNWorld* world, int64_t ticket);
    int creates = 0;

    // The map's sky, fog, ambient light and sun; the stand-in changes nothing and counts the calls.
    static void configure_light(engine::Environment& environment, engine::DirectionalLight3D& sun);
    static inline int light_configs = 0;

    std::optional<glm::vec3> assisted;
    int assists = 0;
    glm::vec3 assist(const QNPlayer& /*player*/, const glm::vec3& aim, double /*reach*/, bool /*melee*/) {
        ++assists;
        return assisted.value_or(aim);
    }
};
