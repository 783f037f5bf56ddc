// QNScenery — the fixed scenery an era load lays into the world's zone: the terrain, then the district
// builders of the ancient and present eras or the three small hand-laid villages (Prehistoric 0, Medieval 1,
// Future 2); the industrial era gets its terrain only. Stateless: what it builds belongs to the zone and the
// world's lists. `batch` is the shared way to scatter many copies of one primitive as one instanced mesh.
//
// The build order and `batch` live in scenery.cpp, era 0 and the rift chamber in scenery_prehistoric.cpp, era 1
// with its houses and castle in scenery_medieval.cpp, era 2 and its city in scenery_future.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/task.h"
#include "engine/image/color.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/transform.h"

class QNWorld;

namespace QNScenery {

// The loading label of the scenery's own steps and of the forest's slices.
inline constexpr const char* STEP = "Building era scenery…";
// Every era's layout draws from one generator seeded SEED + era × SEED_STEP, in a fixed order.
inline constexpr uint64_t SEED = 8129;
inline constexpr uint64_t SEED_STEP = 50;

// The grass tufts of eras 0 and 1: candidates drawn over the village square, kept off the stream bed along
// z = STREAM_Z and out of the rift-chamber corner (x > CORNER_X, z < 0).
inline constexpr int TUFTS = 60;
inline constexpr float STREAM_Z = -18.0f;
inline constexpr float TUFT_STREAM_GAP = 4.0f;
inline constexpr float CORNER_X = 19.0f;

// Rocks of a batch mark the navigation grid under them with this share of their scale.
inline constexpr float ROCK_FOOTPRINT = 0.85f;

// Builds the era's scenery into the world's zone, under the loading ticket (0: no transfer runs, so steps only
// wait a frame and never cancel). False as soon as a step reports cancellation or the terrain or a district
// builder answers false; what was added by then stays in the zone.
engine::Task<bool> build(QNWorld& w, int era, int64_t ticket = 0);

// One instanced batch of the shared primitive of the kind under the parent, one instance per transform (each a
// full transform in the parent's space), in a plain colour material. The node stands at the mean of the
// transforms' origins and holds the instances relative to it. For "rock" every instance also gets a static body
// sharing one convex shape under its full transform, added before the batch node, and the world above the
// parent (when there is one) marks its navigation grid under each rock. The batch node is always the parent's
// last child after the call. An empty list adds nothing and gives null.
engine::MultiMeshInstance3D* batch(engine::Node* parent, const std::string& kind,
                                   const std::vector<engine::Transform3D>& transforms, const engine::Color& color);

// The grass tufts of eras 0 and 1, drawn from the generator (x, then z, per candidate); visual only.
void tufts(QNWorld& w, engine::Rng& rng);

// A box of the size with a matching box collider, turned by degrees about the x axis (the -z end rises), at the
// position in the zone; null without a zone.
engine::Node3D* ramp(QNWorld& w, const glm::vec3& position, const glm::vec3& size, float degrees,
                     const engine::Color& color);

// The old rift chamber at p, its mouth facing -x towards the village, with the approach tunnel before it.
void cave(QNWorld& w, const glm::vec3& p);
// A medieval village house at p (6 × 5 m, door facing +z) with a walkable roof reached by an outside stair,
// grouped under one root "V31MedievalHouse", which is returned.
engine::Node3D* house(QNWorld& w, const glm::vec3& p);
// Rovuvariv castle at p (gate facing +z): gatehouse, two watch towers and the keep, grouped under
// "V31MedievalCastle", which is returned.
engine::Node3D* castle(QNWorld& w, const glm::vec3& p);
// The future city around the origin: floor grid, tower ring (heights drawn from the generator in tower order)
// and the research hall with its ramp and racks.
void future(QNWorld& w, engine::Rng& rng);

// The content of each small era, in its fixed order: resources, buildings, rifts, stations, creatures, signs.
void prehistoric(QNWorld& w);
void medieval(QNWorld& w);
void future_era(QNWorld& w, engine::Rng& rng);

} // namespace QNScenery
