// QNV11World — the frontier's smaller marks: in era 0 the expedition port, over each building pad its label, and
// five landmark clusters of rocks with a loot chest and resources. Stateless.
#pragma once

#include <array>

#include <glm/vec2.hpp>

class QNWorld;

namespace QNV11World {

// The clusters' sites (x, z), clusters 0 to 4.
inline constexpr std::array<glm::vec2, 5> CLUSTERS{
    {{274.0f, 147.0f}, {-275.0f, -155.0f}, {64.0f, 263.0f}, {-190.0f, 262.0f}, {275.0f, -120.0f}}};
// A cluster this little above its water is left out whole.
inline constexpr float DRY_MARGIN = 0.8f;

// The shown texts.
inline constexpr const char* PAD_LABEL = "TERASĂ PENTRU CONSTRUCȚII";
inline constexpr const char* CHEST_NAME = "Provizii ale frontierei";

// The cluster label of the era (eras 0 to 2).
const char* cluster_label(int era);

// Builds the port (era 0), the pad labels and the clusters of the era into the world's zone.
void build(QNWorld& world, int era);
// Builds the era-0 harbour.
void jurassic_port(QNWorld& world);

} // namespace QNV11World
