// QNDetail — the detail of the small eras and the models many builders share: the leaf card, its wind-driven
// material and the instanced foliage batches, the village forest, the era's plants, pebbles, creatures, local
// people and extra resources, the local NPC, the animal bodies, the seeded broadleaf tree and the small build
// pieces.
//
// The leaf parts live in detail_foliage.cpp, the forest and the era's population in detail_populate.cpp, the
// local people in detail_people.cpp, the animal bodies in detail_animals.cpp, the tree and the build pieces in
// detail_models.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/random.h"
#include "engine/core/task.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/transform.h"
#include "game/creatures/v16_wildlife.h"
#include "game/world/world.h"

namespace QNDetail {

// The leaf card: 0.36 m wide, 0.72 m long along +z from its stem at the origin; v runs from stem 0 to tip 1.
inline constexpr float LEAF_LENGTH = 0.72f;
// The wind strength the leaf material starts with, before the atmosphere sets it.
inline constexpr float DEFAULT_WIND = 0.4f;

// The shared leaf card mesh, built on first use.
std::shared_ptr<engine::Mesh> leaf();
// The shared leaf material, or null until the first foliage batch has made it.
std::shared_ptr<engine::ShaderMaterial> leaves_material();
// One instanced batch of leaf cards under the parent, one card per transform, in a shuffled order so that the
// quality profile's share thins it evenly; marked for the profile and thinned by it at once. Nothing for an
// empty list; the batch otherwise.
engine::MultiMeshInstance3D* foliage(engine::Node* parent, const std::vector<engine::Transform3D>& transforms);
// A leaf card's transform: at the position, turned by Euler angles (pitch, yaw, roll), scaled.
engine::Transform3D card(const glm::vec3& position, const glm::vec3& euler, const glm::vec3& scale);
// The stone material of the village pebbles.
std::shared_ptr<engine::ShaderMaterial> surface();

// The village forest of eras 0 and 1 from the scenery's generator: one trunk-and-branch batch with the bark
// material and one foliage batch. False as soon as a slice reports the ticket dead.
engine::Task<bool> forest(QNWorld& world, engine::Rng& rng, int era, int64_t ticket = 0);
// The plants, pebbles, creatures, local people and extra resources of eras 0 to 2; nothing for other eras.
void populate(QNWorld& world, int era);

// Places one named local NPC on grounded, free ground: its node in the zone, its title label, its row (the
// last of `locals`, returned) and its talk entry (the last interactable).
LocalNpcRecord& local_npc(QNWorld& world, const std::string& title, const glm::vec3& position,
                          const std::string& dialogue, bool female);
// The talk entry of a row: the interactable on the row's node, wherever the list has moved it since; null once
// it has gone.
NodeEntry* talk_entry(QNWorld& world, const LocalNpcRecord& row);
// Keeps the outfit and the shield in the row, and dresses the figure when it has been built.
void npc_outfit(LocalNpcRecord& row, const std::string& outfit, bool armed = false);

// The body of a non-human creature kind under the parent; see detail_animals.cpp for the kinds.
AnimalModel animal(engine::Node* parent, const std::string& kind);
// The seeded broadleaf tree under the parent: 585 leaf cards in one foliage batch, no collider.
void tree(engine::Node3D* parent, uint32_t seed);
// The build piece of the id into the node (placed and turned by the caller); static box colliders only with
// collision. Any other id builds nothing.
void build_piece(engine::Node3D* node, std::string_view id, bool collision);

} // namespace QNDetail
