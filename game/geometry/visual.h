// QNVisual — the procedural visual kit: primitive meshes, colour materials, rods, colliders, labels, creature rigs.
// Every builder of the game assembles its models from these, so that a whole era shares a few meshes and
// materials. Models face -z, y is up, lengths are metres.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

struct AvatarModel;

// The pivots of a procedural creature, for the callers that animate it: legs swing about x, wings flap
// about z, the jaw opens about x. The references read null once the model is freed.
struct CreatureRig {
    engine::NodeRef<engine::Node3D> rig;
    std::vector<engine::NodeRef<engine::Node3D>> legs;
    std::vector<engine::NodeRef<engine::Node3D>> wings;
    engine::NodeRef<engine::Node3D> jaw; // null for the robot
};

namespace QNVisual {

// The shared colour material of (colour, glow, alpha): roughness 0.85, emissive when glowing, unshaded,
// two-sided and blended when translucent. Callers that need a variant copy it.
std::shared_ptr<engine::StandardMaterial> mat(const engine::Color& color, float glow = 0.0f, float alpha = 1.0f);

// The shared unit mesh of a primitive kind: "box", "sphere", "cylinder", "cone", "torus", "roof", "rock".
// Any other kind gives null, remembered like the others.
std::shared_ptr<engine::Mesh> shape(const std::string& kind);

// A mesh node under parent: the kind's shared mesh scaled to size (full extents), the shared material, no
// shadow when translucent or glowing. Null only without a parent.
engine::MeshInstance3D* mesh(engine::Node* parent, const std::string& kind, const glm::vec3& position,
                             const glm::vec3& size, const engine::Color& color, float glow = 0.0f, float alpha = 1.0f);
engine::MeshInstance3D* box(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                            const engine::Color& color, float glow = 0.0f);
engine::MeshInstance3D* ball(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                             const engine::Color& color, float glow = 0.0f);

// A rod of diameter r from a to b (a cone has its apex at b): centred between the ends, its y axis along
// a -> b.
engine::MeshInstance3D* segment(engine::Node* parent, const glm::vec3& a, const glm::vec3& b, float r,
                                const engine::Color& color, bool cone = false);

// A static body with one box shape of that size on the default layer and mask; draws nothing.
engine::StaticBody3D* collider(engine::Node* parent, const glm::vec3& position, const glm::vec3& size);

// A camera-facing text label, translated, drawn up to 40 m away.
engine::Label3D* label(engine::Node* parent, const std::string& text, const glm::vec3& position,
                       const engine::Color& color = engine::Color::white(), int font_size = 26);

// A humanoid explorer figure, as the character-model kit builds it.
AvatarModel explorer(engine::Node* parent, bool npc = false);

// A creature model under parent: "robot", "trex", "triceratops", "dragon" or any other kind (a small
// two-legged beast).
CreatureRig creature(engine::Node* parent, const std::string& kind);

// A new lumpy rock mesh of about unit size (shape("rock") keeps one).
std::shared_ptr<engine::Mesh> organic_rock();

// Forgets the colour materials; the world root calls it at every era load. Nodes keep what they have.
void clear_cache();
// How many colour materials and meshes are cached.
size_t material_count();
size_t mesh_count();

} // namespace QNVisual
