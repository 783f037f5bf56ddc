// QNV29Content — the landmarks' kept areas and ground.
#include "game/districts/v29_content.h"

#include <algorithm>
#include <cmath>

#include "game/core/eras.h"
#include "game/districts/v30_titanic.h"
#include "game/quests/v29_quests.h"
#include "game/scenery/v56_world.h"
#include "game/world/terrain.h"

using QNTerrain::L;
using QNTerrain::S;

namespace QNV29Content {

namespace {
using QNV29Quests::AIR;
using QNV56World::CASTLE;
// Decides where landmarks keep other content away and how they reshape the terrain beneath them.
// Both rules depend on the era and the horizontal position, while ground() also takes the height
// computed so far.
constexpr double FLAT = 1.4;
constexpr double PLATEAU = 6.0;
constexpr double SEINE_X = 171.0;
constexpr double SEINE_BED = -2.2;

bool inside(double x, double z, double cx, double cz, double half_x, double half_z) {
    return std::abs(x - cx) < half_x && std::abs(z - cz) < half_z;
}

bool in_paris(double x, double z) {
    return 110.0 < x && x < 284.0 && -242.0 < z && z < -90.0;
}

// Equals 1 on the edge of a 114 by 108 rectangle, less inside and more outside; an x offset of
// 62.7 alone gives 1.1.
double airfield_measure(double x, double z) {
    return std::max(std::abs(x - AIR.x) / 57.0, std::abs(z - AIR.z) / 54.0);
}

double castle_measure(double x, double z) {
    return std::max(std::abs(x - CASTLE.x) / 26.0, std::abs(z - CASTLE.z) / 29.0);
}
} // namespace

bool reserved(int era, const glm::vec3& p) {
    const double x = p.x;
    const double z = p.z;
    if (era == eras::MEDIEVAL) {
        return inside(x, z, CASTLE.x, CASTLE.z, 31.0, 34.0);
    }
    if (era != eras::INDUSTRIAL) {
        return false;
    }
    // The last rectangle is kept free but has no levelling rule of its own in ground().
    return inside(x, z, AIR.x, AIR.z, 64.0, 62.0) || QNV30Titanic::reserved(x, z) || in_paris(x, z) ||
           inside(x, z, 200.0, 28.0, 23.0, 22.0);
}

double ground(int era, double x, double z, double h) {
    if (era == eras::INDUSTRIAL) {
        // Runs first so the airfield's rim blends into the harbour's result.
        h = QNV30Titanic::ground(x, z, h);
        const double e = airfield_measure(x, z);
        if (e < 1.25) {
            return L(FLAT, h, S(1.0, 1.25, e));
        }
    }
    if (era == eras::MEDIEVAL) {
        const double d = castle_measure(x, z);
        // This 1.4 is a ratio, not a height: the slope ends 36.4 by 40.6 from the centre.
        if (d < 1.4) {
            return L(PLATEAU, h, S(1.0, 1.4, d));
        }
    }
    if (era == eras::INDUSTRIAL && in_paris(x, z)) {
        const double off = std::abs(x - SEINE_X);
        // The bed is flat within 7 of the centre line and meets the banks at 10; halfway, at 8.5,
        // the height is -0.4.
        return off < 10.0 ? L(SEINE_BED, FLAT, S(7.0, 10.0, off)) : FLAT;
    }
    return h;
}

} // namespace QNV29Content
