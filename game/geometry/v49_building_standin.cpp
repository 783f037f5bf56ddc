// Stand-in: QNV49Building — the roots handed over, noted.
#include "game/geometry/v49_building_standin.h"

namespace QNV49Building {

namespace {
std::vector<engine::NodeRef<engine::Node>>& roots() {
    static std::vector<engine::NodeRef<engine::Node>> list;
    return list;
}
} // namespace

void prepare(engine::Node* root) {
    if (root != nullptr) {
        roots().emplace_back(root);
    }
}

const std::vector<engine::NodeRef<engine::Node>>& prepared() {
    return roots();
}

void forget_prepared() {
    roots().clear();
}

} // namespace QNV49Building
