// Stand-in: QNWorld's building mode keys (enter or leave, turn, remove, choose a recipe), as far as the player's
// keys and the building bar reach them, and the frame work's calls to the local NPCs, the construction preview and
// the dropped items, only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/world/world.h"

namespace QNWorldActions {
inline void toggle_building(QNWorld& world) {
    world.building = !world.building;
}
inline void rotate_building(QNWorld& world) {
    world.build_rotation = (world.build_rotation + 1) % 4;
}
inline void remove_building(QNWorld& /*world*/) {}
// The building bar's recipe arrows: the index is kept as asked, with no recipe list to wrap it in.
inline void select_recipe(QNWorld& world, int index) {
    world.recipe_index = index;
}
// The frame work's calls, in order, and the elapsed time of each local NPC tick.
inline std::vector<std::string> frame_calls;
inline std::vector<double> local_ticks;
inline void update_locals(QNWorld& /*world*/, double elapsed) {
    frame_calls.emplace_back("update_locals");
    local_ticks.push_back(elapsed);
}
inline void update_ghost(QNWorld& /*world*/) {
    frame_calls.emplace_back("update_ghost");
}
inline void pick_up_drops(QNWorld& /*world*/) {
    frame_calls.emplace_back("pick_up_drops");
}
} // namespace QNWorldActions
