// QNV29Content — the large landmarks of the Medieval and Industrial eras; built so far: the rules that keep
// generated content off them and level or carve the ground under them (pure, shared with the dedicated server).
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/image/color.h"

class QNWorld;
namespace engine {
class MeshInstance3D;
class Node;
class Node3D;
} // namespace engine

namespace QNV29Content {
// Whether the era's landmarks keep the point free (only x and z count).
bool reserved(int era, const glm::vec3& p);
// The height h computed so far, levelled or carved under the era's landmarks.
double ground(int era, double x, double z, double h);

// The era-5 builders' box: the town kit's box with metal as the default kind.
engine::MeshInstance3D* b(engine::Node* n, const glm::vec3& p, const glm::vec3& s, const std::string& kind = "metal",
                          const engine::Color& color = engine::Color::white(), bool col = true);
// A thin visual rod from a to z; never solid.
engine::MeshInstance3D* line(engine::Node* n, const glm::vec3& a, const glm::vec3& z, float r = 0.05f,
                             const engine::Color& c = engine::Color::hex("8a8d91"));
// A new empty building root in the zone of w.
engine::Node3D* root(QNWorld& w, const std::string& name, const glm::vec3& p);
// A 1920 biplane "Biplane1920_<index>" (front toward -z) and the zeppelin "Zeppelin1920"; nothing solid.
engine::Node3D* plane(engine::Node* parent, const glm::vec3& p, int index);
engine::Node3D* zeppelin(engine::Node* parent, const glm::vec3& p);
// The aerodrome "V29Aerodrome" with its hangars, biplanes, zeppelin, tower and the aviators' quest markers.
engine::Node3D* airport(QNWorld& w);
// The era's large landmarks: the Castle of the Watch in era 1; the aerodrome, Paris, the laboratory and the
// liner harbour in era 5; nothing in the other eras.
void build(QNWorld& w, int era);
} // namespace QNV29Content
