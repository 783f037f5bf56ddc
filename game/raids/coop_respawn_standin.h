// Stand-in: the solo respawn of the two co-op maps — health back to full, the local player and the saved position
// at the run's checkpoint, saved quietly — until each map's own rule (with its rollback) replaces it.
#pragma once

#include <glm/vec3.hpp>

namespace engine {
class Node;
}

namespace QNCoopRespawn {
// Offline only: false online or outside a game, where nothing changes.
bool solo(engine::Node& service, glm::vec3 checkpoint);
} // namespace QNCoopRespawn
