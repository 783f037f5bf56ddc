// zone_builders — the calls an era load makes into the content subsystems, in the order the load makes them.
// Each entry is one operation of its owner, named after both, so the owners fill in their builders without
// touching the load. Until an owner is built its entry (in zone_builders_standin.cpp) does nothing and answers
// whether the loading ticket still lives (ticket 0 always does); controller entries add a plain node named after the
// controller's class to the zone and return it.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"

class QNWorld;

namespace zone_builders {

// Before the new zone: the quality profile the load starts from, and the gear materials' cache.
void v151_performance_select_initial(QNWorld& w);
void v19_materials_clear_cache();

// Special maps and the open world alike: the social, district and item content, then the hub's content.
bool v36_world_build(QNWorld& w, int64_t ticket);
bool v37_world_build(QNWorld& w, int64_t ticket);
bool v38_world_build(QNWorld& w, int64_t ticket);
engine::Task<bool> v39_world_build(QNWorld& w, int64_t ticket);

// The quality controller, its profile and the application of that profile.
engine::Node* v151_performance_setup(QNWorld& w);
void v151_performance_set_current(engine::Node& controller, int profile);
void v151_performance_apply(engine::Node& controller);

// The open world, in load order: the save's structures brought up to date, the era's scenery over its terrain
// (terrain and scenery are built for real), the player's structures, the player's position out of a cave, the drops
// and loot.
void v29_building_migrate(engine::Variant& structures);
engine::Task<bool> scenery_build(QNWorld& w, int era, int64_t ticket);
bool world_add_structure(QNWorld& w, const engine::Variant& row, int64_t ticket);
glm::vec3 v11_caves_restore_position(int era, const glm::vec3& position);
bool world_refresh_drops(QNWorld& w, int64_t ticket);
bool world_refresh_loot(QNWorld& w, int64_t ticket);

// The ambient population, then the era controllers: eras 3 to 5 ...
engine::Node* v56_population_setup(QNWorld& w, int era);
engine::Node* expansion_spawn_companion(QNWorld& w, int era);
engine::Node* adventure_node(QNWorld& w, int era);
engine::Node* v8_world_node(QNWorld& w, int era);
engine::Node* ancient_quest_setup(QNWorld& w);
engine::Node* present_quest_setup(QNWorld& w);
engine::Node* traffic_setup(QNWorld& w);
bool v25_industrial_build(QNWorld& w, int64_t ticket);
// ... and eras 0 to 2.
bool detail_populate(QNWorld& w, int era, int64_t ticket);
engine::Node* expansion_setup(QNWorld& w, int era);
engine::Node* adventure_setup(QNWorld& w, int era);
bool release_world_populate(QNWorld& w, int era, int64_t ticket);
bool magic_world_build(QNWorld& w, int era, int64_t ticket);
bool academy_build(QNWorld& w, int era, int64_t ticket);
engine::Node* v8_world_setup(QNWorld& w, int era);

// Every era: expeditions, accessible stairs, companions and flasks, mentor chains; era 0's portals; weather.
engine::Node* v18_content_setup(QNWorld& w);
bool v151_access_build(QNWorld& w, int era, int64_t ticket);
engine::Node* v151_progress_setup(QNWorld& w);
engine::Node* v15_quests_setup(QNWorld& w);
bool v10_castle_build_portal(QNWorld& w, int64_t ticket);
bool v11_arena_build_portal(QNWorld& w, int64_t ticket);
engine::Node* weather_node(QNWorld& w);

// Landmarks, settlements, era content, quest objects, roads, districts and scenery details.
bool v29_content_build(QNWorld& w, int era, int64_t ticket);
bool v30_city_build(QNWorld& w, int era, int64_t ticket);
bool v31_world_build(QNWorld& w, int era, int64_t ticket);
bool v33_roads_build(QNWorld& w, int era, int64_t ticket);
engine::Task<bool> v50_world_build(QNWorld& w, int era, int64_t ticket);
bool v57_world_build(QNWorld& w, int era, int64_t ticket);

// After the materials: level of detail, static batching, the showcase, the homes' repair.
engine::Task<bool> v31_lod_prepare(QNWorld& w, int64_t ticket);
engine::Task<bool> v151_optimizer_optimize(QNWorld& w, int64_t ticket);
bool v24_decor_showcase(QNWorld& w, int64_t ticket);
bool v50_world_repair_homes(QNWorld& w, int64_t ticket);

// Sector population, world events (eras 0 to 2), atmosphere and nature, upper floors, mounts (eras 1, 3, 5)
// and the scenery streaming.
engine::Node* population_setup(QNWorld& w, int era);
engine::Node* v102_events_setup(QNWorld& w, int era);
engine::Node* v16_atmosphere_setup(QNWorld& w);
engine::Node* v17_nature_setup(QNWorld& w);
bool v21_building_refresh_floors(QNWorld& w, int64_t ticket);
engine::Node* v26_mounts_setup(QNWorld& w, int era);
engine::Node* v26_streaming_node(QNWorld& w);
engine::Task<bool> v26_streaming_setup(engine::Node& streaming, QNWorld& w, int64_t ticket);

} // namespace zone_builders
