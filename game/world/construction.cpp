// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/world.h"

void QNWorld::toggle_building() {
    building = !building;
}
void QNWorld::select_recipe(int64_t index) {
    recipe_index = static_cast<int>(index);
}
void QNWorld::rotate_building() {
    build_rotation = (build_rotation + 1) % 4;
}
void QNWorld::refresh_ghost() {}
void QNWorld::update_ghost() {}
void QNWorld::ghost_tint(engine::Node* /*node*/, bool /*valid*/) {}
bool QNWorld::valid_placement(const std::string& /*id*/, const glm::vec3& /*position*/, int64_t /*rotation*/) {
    return true;
}
void QNWorld::place_building() {
    ++placements;
}
void QNWorld::add_structure(engine::Variant /*row*/) {}
void QNWorld::remove_building() {}
void QNWorld::damage_structure(const std::string& /*uid*/, double /*amount*/) {}
bool QNWorld::repair_nearest() {
    return false;
}
