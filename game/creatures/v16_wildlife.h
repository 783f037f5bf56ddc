// QNV16Wildlife — the procedural animal kit (coats, parts, lofts, tubes, pivots), the twelve kit-built animals
// and their one animation, and the AnimalModel record every animal builder returns.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

// One animal's nodes, shared by every holder; references read null once the model is freed. Callers scale,
// turn and animate a model only through it. A null pivot is a part the model does not have.
struct AnimalModel {
    engine::NodeRef<engine::Node3D> rig;
    // For four legs: left front, left hind, right front, right hind (left is -x).
    std::vector<engine::NodeRef<engine::Node3D>> legs;
    std::vector<engine::NodeRef<engine::Node3D>> wings; // always empty for animals
    // Kit-built models: animated by QNV16Wildlife::animate rather than a generic leg swing.
    bool v16 = false;
    std::string kind;
    // The rig itself for the crocodile and the spiders (no head motion then).
    engine::NodeRef<engine::Node3D> head;
    std::vector<engine::NodeRef<engine::Node3D>> knees; // same order as legs
    engine::NodeRef<engine::Node3D> tail;               // swung about y
    engine::NodeRef<engine::Node3D> jaw;                // pitched about x
    // The snake's body, head end first; present and empty for the carnivore plant, absent otherwise.
    std::optional<std::vector<engine::NodeRef<engine::MeshInstance3D>>> segments;
    engine::NodeRef<engine::Node3D> mouth; // the carnivore plant's head pivot
    std::string form_id;                   // set by the shape-shift forms
};

namespace QNV16Wildlife {

inline constexpr std::array<std::string_view, 12> KINDS = {
    "bear", "tiger", "lion", "dog", "cat", "fox", "bison", "deer", "boar", "crocodile", "spider", "spider_queen"};

bool is_kind(std::string_view kind);

// One elliptical section of a loft: its z, the height of its centre, its half-width and half-height.
struct Section {
    float z = 0.0f;
    float centre = 0.0f;
    float half_width = 0.0f;
    float half_height = 0.0f;
};

// The coat material of a coat kind, built once for the process: the same object on every call, so a coat's
// meshes can be told by material identity. A kind outside the table gets the neutral brown without pattern.
std::shared_ptr<engine::ShaderMaterial> coat(const std::string& kind);

// The sphere under every part: radius 0.5, height 1, 16 segments and 8 rings, built once.
std::shared_ptr<engine::Mesh> unit_sphere();

// An ellipsoid of full extents size at a position, drawn with the material.
engine::MeshInstance3D* part(engine::Node* node, const glm::vec3& position, const glm::vec3& size,
                             const std::shared_ptr<engine::Material>& material);
// A triangle mesh, three indices per triangle; indices outside the vertices are dropped with their triangle.
engine::MeshInstance3D* surface(engine::Node* node, const std::vector<glm::vec3>& vertices,
                                const std::vector<int>& indices, const std::shared_ptr<engine::Material>& material);
// A body through elliptical sections listed front to back (increasing z); the ends stay open.
engine::MeshInstance3D* loft(engine::Node* node, const std::vector<Section>& sections,
                             const std::shared_ptr<engine::Material>& material, int sides = 16);
// A tube along a polyline, one radius per point; the ends stay open.
engine::MeshInstance3D* tube(engine::Node* node, const std::vector<glm::vec3>& points, const std::vector<float>& radii,
                             const std::shared_ptr<engine::Material>& material, int sides = 9);
// An empty joint node.
engine::Node3D* pivot(engine::Node* node, const glm::vec3& position);

// Poses a kit-built model: t is the gait phase (one stride per 2 pi), motion 0 standing to 1 full gait, attack
// the attack's progress 0..1 or -1. Writes rotations and the rig's height only.
void animate(AnimalModel& model, float t, float motion, float attack = -1.0f);

// The body of a kind of KINDS under parent (any other kind gets the quadruped body in the neutral coat).
AnimalModel create(engine::Node* parent, const std::string& kind);
AnimalModel crocodile(engine::Node* parent);
// "spider" or "spider_queen".
AnimalModel spider(engine::Node* parent, const std::string& kind);

} // namespace QNV16Wildlife
