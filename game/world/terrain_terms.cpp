// terrain_terms — the calls to the owners of the terrain's foreign height terms.
#include "game/world/terrain_terms.h"

#include "game/core/eras.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/present_standin.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v29_content.h"
#include "game/districts/v50_world_standin.h"
#include "game/quests/v18_content.h"
#include "game/scenery/release_harbor.h"
#include "game/scenery/release_world.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v56_world.h"
#include "game/scenery/v57_world.h"

namespace terrain_terms {

namespace {
using eras::INDUSTRIAL;
}

// The contract buildings' levelled boxes come before the city's own rule.
double present(double x, double z) {
    // The city height is computed first on each call and handed in as the height to level, so
    // level_ground decides the value returned.
    return QNV18Content::level_ground(eras::PRESENT, x, z, QNPresent::terrain_height(x, z));
}

double industrial(double x, double z) {
    // Nested the same way: the era's own relief goes in and the content's ground rule has the last
    // word.
    return QNV29Content::ground(INDUSTRIAL, x, z, QNV25Industrial::terrain_height(x, z));
}

double cave_mountains(int era, double x, double z, double h) {
    return QNV11Caves::mountain_height(era, x, z, h);
}

double harbour(int era, double x, double z, double h) {
    // This owner takes the era as its last argument, after the height, unlike the other
    // era-dependent terms here.
    return QNReleaseHarbor::terrain_height(x, z, h, era);
}

double landmarks(double x, double z, double h) {
    return QNReleaseWorld::landmark_height(x, z, h);
}

double ancient(double x, double z, double h) {
    return QNAncient::terrain_height(x, z, h);
}

double expedition_sites(int era, double x, double z, double h) {
    return QNV18Content::level_ground(era, x, z, h);
}

double era_overrides(int era, double x, double z, double h) {
    // Each owner receives the height the previous one returned, so where two of them shape the
    // same spot the later call prevails. Reordering these lines changes the ground there.
    h = QNV29Content::ground(era, x, z, h);
    h = QNV50World::terrain(era, x, z, h);
    h = QNV56World::ground(era, x, z, h);
    return QNV57World::ground(era, x, z, h);
}

double cave_cut(int era, double x, double z) {
    // The floor is returned as the owner gives it; add_triangle compares it with NO_CUT.
    return QNV11Caves::cut_floor(era, {x, z});
}

} // namespace terrain_terms
