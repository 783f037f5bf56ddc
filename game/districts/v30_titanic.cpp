// QNV30Titanic — the liner harbour's ground rules.
#include "game/districts/v30_titanic.h"

#include "game/world/terrain.h"

namespace QNV30Titanic {

namespace {
// Reserves the harbour strip and replaces its terrain with a quay that drops into a basin.
constexpr double WEST = -302.0;
constexpr double EAST = -146.0;
constexpr double KEPT_FROM_Z = 220.0;
constexpr double CARVED_FROM_Z = 218.0;
constexpr double QUAY = 1.4;
constexpr double BASIN = -6.0;

bool across(double x) {
    return WEST < x && x < EAST;
}
} // namespace

bool reserved(double x, double z) {
    return across(x) && z > KEPT_FROM_Z;
}

double ground(double x, double z, double h) {
    if (!across(x) || z <= CARVED_FROM_Z) {
        return h;
    }
    // The incoming h is ignored here: 1.4 up to z = 247, -2.3 at 251 and -6 from 255.
    return QNTerrain::L(QUAY, BASIN, QNTerrain::S(247.0, 255.0, z));
}

} // namespace QNV30Titanic
