// QNV29Content — the large landmarks of the Medieval and Industrial eras; built so far: the rules that keep
// generated content off them and level or carve the ground under them (pure, shared with the dedicated server).
#pragma once

#include <glm/vec3.hpp>

namespace QNV29Content {
// Whether the era's landmarks keep the point free (only x and z count).
bool reserved(int era, const glm::vec3& p);
// The height h computed so far, levelled or carved under the era's landmarks.
double ground(int era, double x, double z, double h);
} // namespace QNV29Content
