// QNV57World — the Future road's rules: the Medieval road's, in era 2.
#include "game/scenery/v57_world.h"

#include "game/scenery/v56_world.h"

namespace QNV57World {

double ground(int era, double x, double z, double h) {
    return era == 2 ? QNV56World::route_ground(x, z, h) : h;
}

bool reserved(int era, double x, double z) {
    return era == 2 && QNV56World::trail({x, z}).distance < CORRIDOR;
}

} // namespace QNV57World
