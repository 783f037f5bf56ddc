// QNV52Nexus — the hub's wayfinding: larger outlined labels, floor arrows and a sign towards each division, the
// Flooded City and Temporal Prison portals with their markers, and the training lane's sign.
#pragma once

#include <glm/vec3.hpp>

class QNWorld;
class QNV32Nexus;

namespace QNV52Nexus {

inline constexpr glm::vec3 FLOOD_PORTAL{20.0f, 0.17f, 20.0f};
inline constexpr glm::vec3 PRISON_PORTAL{-20.0f, 0.17f, 20.0f};
// Labels under the hub from this size up are enlarged to at least LABEL_SIZE and outlined.
inline constexpr int LARGE_LABEL = 21;
inline constexpr int LABEL_SIZE = 30;
inline constexpr int LABEL_OUTLINE = 10;

// Adds the group "V52Wayfinding" under the hub node.
void build(QNWorld& world, QNV32Nexus& hub);

} // namespace QNV52Nexus
