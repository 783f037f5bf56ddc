// QNReleaseWorld — the frontier of eras 0 to 2: eight landmarks near the map's edges (an outpost, a scout,
// resources, a treasure cache and a guard each), the seeded pine ring of the outermost band, the two river
// bridges, the terrain's flattening under the landmarks and the test that keeps random placement off the routes.
// Stateless but for the two pine meshes, built once per process and shared by every pine batch.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/transform.h"

class QNWorld;

namespace QNReleaseWorld {

// The landmark sites (x, z), landmarks 0 to 7.
inline constexpr std::array<glm::vec2, 8> SITES{{{309.0f, 30.0f},
                                                 {310.0f, 155.0f},
                                                 {308.0f, 233.0f},
                                                 {-309.0f, -20.0f},
                                                 {-310.0f, 170.0f},
                                                 {-304.0f, 236.0f},
                                                 {-190.0f, 296.0f},
                                                 {45.0f, 296.0f}}};

// A landmark's pad: level at PAD_HEIGHT within PAD_FLAT, blended back to the terrain by PAD_BLEND.
inline constexpr double PAD_HEIGHT = 6.0;
inline constexpr double PAD_FLAT = 13.0;
inline constexpr double PAD_BLEND = 24.0;
// Random placement keeps this far from a building pad and a landmark, and off the bridge lines' band.
inline constexpr double PAD_RESERVE = 27.0;
inline constexpr double SITE_RESERVE = 14.0;
inline constexpr double BRIDGE_HALF_Z = 7.0;
inline constexpr double BRIDGE_HALF_X = 46.0;

// The bridge: 32 sections of 2 m, at least DECK_MIN high within the river's band, settling onto the ground.
inline constexpr int BRIDGE_SECTIONS = 32;
inline constexpr double DECK_MIN = 5.20;
inline constexpr double DECK_LIFT = 0.12;
inline constexpr double DECK_DIP = 0.08;

// The pine batches switch from the near to the distant mesh here, with a 1 m fade margin.
inline constexpr float NEAR_END = 74.0f;
inline constexpr float FAR_BEGIN = 72.0f;
inline constexpr float FAR_END = 165.0f;
inline constexpr float FADE_MARGIN = 1.0f;
// The pine ring's cells: (2 RING_CELLS + 1)² cells of RING_CELL metres, RING_CANDIDATES candidates each.
inline constexpr int RING_CELLS = 6;
inline constexpr float RING_CELL = 50.0f;
inline constexpr int RING_CANDIDATES = 26;
inline constexpr uint64_t RING_SEED = 120200;
inline constexpr uint64_t RING_SEED_STEP = 31;

// The shown texts.
inline constexpr const char* CACHE_NAME = "Ascunzătoarea exploratorului";
inline constexpr const char* BED_TEXT = "Popas • ultimul checkpoint";

// The per-era content of the landmarks (eras 0 to 2).
struct EraLook {
    const char* home;
    const char* scout;
    const char* guard;
    const char* label;
    engine::Color pine;
};
EraLook look(int era);
// The cache's rarity of landmark i.
std::string cache_rarity(int index);

// The height h flattened around the landmarks.
double landmark_height(double x, double z, double h);
// Whether random placement is barred at p; `era` is the terrain's current era (0 when none was loaded).
bool reserved_route(const glm::vec3& p, int era = 0);
// The height of a bridge deck's section end `offset` metres in x from the river's centre, over ground at
// `surface`; the outermost ends dip into the ground.
double deck_height(double surface, double offset, bool outermost);
// Builds the bridge across the river at line z into the world's zone.
void bridge(QNWorld& w, double z);
// Builds the eight landmarks and the pine ring of the era into the world's zone.
void populate(QNWorld& w, int era);
// A near and a distant instanced pine batch of the crown transforms (each in the parent's space) under the
// parent; nulls for an empty list.
std::array<engine::MultiMeshInstance3D*, 2> pine_batch(engine::Node* parent,
                                                       const std::vector<engine::Transform3D>& transforms, int era);
// The cached near or distant pine mesh, about unit size.
std::shared_ptr<engine::Mesh> pine_mesh(bool distant);

} // namespace QNReleaseWorld
