// Stand-in: QNV30City — the plain ground colour of the city eras.
#include "game/districts/v30_city_standin.h"

#include "game/geometry/visual.h"

namespace QNV30City {
std::shared_ptr<engine::Material> ground_material(int /*era*/) {
    return QNVisual::mat(engine::Color::hex("#6f8f4e"));
}
} // namespace QNV30City
