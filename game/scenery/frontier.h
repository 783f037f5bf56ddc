// QNFrontier — the four outpost shelters of eras 0 to 2 (a rest bed, a storage chest, a scout, supplies and a
// sentry each), the seeded forest ring around them and the marked trail of the shelter at (208, -172).
// Stateless: what it builds belongs to the zone, the world's lists and the solo save.
#pragma once

#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class QNWorld;

namespace QNFrontier {

// The outposts' sites (x, z), outposts 0 to 3.
inline constexpr std::array<glm::vec2, 4> SITES{
    {{-212.0f, -126.0f}, {208.0f, -172.0f}, {-211.0f, 153.0f}, {199.0f, 196.0f}}};

// The forest ring: (2 FOREST_CELLS + 1)² cells, those within INNER of the centre skipped, FOREST_CANDIDATES
// candidates each, seeded FOREST_SEED + FOREST_SEED_STEP · era.
inline constexpr int FOREST_CELLS = 4;
inline constexpr float CELL_X = 56.0f;
inline constexpr float CELL_Z = 52.0f;
inline constexpr float INNER = 170.0f;
inline constexpr int FOREST_CANDIDATES = 26;
inline constexpr uint64_t FOREST_SEED = 50517;
inline constexpr uint64_t FOREST_SEED_STEP = 101;

// The shelter trail: TRAIL_MARKERS markers along x = TRAIL_X from TRAIL_Z, TRAIL_STEP apart.
inline constexpr float TRAIL_X = 208.0f;
inline constexpr float TRAIL_Z = -173.0f;
inline constexpr float TRAIL_STEP = 3.15f;
inline constexpr int TRAIL_MARKERS = 20;

// The shown texts.
inline constexpr const char* TRAIL_LABEL = "TREPTELE SPRE VALE →";
inline constexpr const char* SHELTER_LABEL = "POPASUL EXPLORATORILOR ↑";
inline constexpr const char* SCOUT_TITLE = "Păstrătorul izvorului";
inline constexpr const char* BED_TEXT = "Pat • odihnă și checkpoint";
inline constexpr const char* UPSTAIRS_TEXT = "Dormitor la etaj • odihnă și checkpoint";
inline constexpr const char* CHEST_TEXT = "Cufărul avanpostului";

// The per-era content of the outposts (eras 0 to 2).
struct EraLook {
    const char* home;
    const char* label;
    const char* sentry;
};
EraLook look(int era);

// Builds the forest ring, the trail markers and the four outposts of the era into the world's zone.
void build(QNWorld& w, int era);

} // namespace QNFrontier
