// Stand-in: QNV17Nature — plain landscape colours and no ridge.
#include "game/world/v17_nature_standin.h"

#include "game/geometry/visual.h"

namespace QNV17Nature {

std::shared_ptr<engine::Material> landscape(int /*era*/, bool rock_only) {
    return QNVisual::mat(engine::Color::hex(rock_only ? "#7d776d" : "#5f8a45"));
}

engine::Task<bool> build_ridge(QNWorld& /*w*/, int64_t /*ticket*/) {
    co_return true;
}

} // namespace QNV17Nature
