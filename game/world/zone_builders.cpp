// zone_builders — the entries of the content subsystems an era load calls; those not built yet only answer
// whether the ticket lives, or add their controller as a plain named node.
#include "game/world/zone_builders.h"

#include <string>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic_world.h"
#include "game/geometry/v151_access.h"
#include "game/geometry/v151_optimizer.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v26_streaming.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/visual.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/scenery/detail.h"
#include "game/scenery/scenery.h"
#include "game/scenery/v39_world.h"
#include "game/world/population.h"
#include "game/world/v16_atmosphere.h"
#include "game/world/v17_nature.h"
#include "game/world/v21_building.h"
#include "game/world/v24_decor.h"
#include "game/world/v29_building.h"
#include "game/world/weather.h"
#include "game/world/world.h"

namespace zone_builders {

namespace {

// A controller not built yet: a plain node in the zone under the controller's class name, so that the load's
// order and the zone's contents can be seen. Null without a zone.
engine::Node* controller(QNWorld& w, const std::string& name) {
    return w.zone ? w.zone->add_new<engine::Node>(name) : nullptr;
}

// The liner's surprise chests, each with its "v30_surprise" entry.
void chests(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    for (const QNV30Quests::Surprise& chest : QNV30Quests::surprises()) {
        auto* node = zone->add_new<engine::Node3D>("V30Surprise_" + chest.id);
        node->set_position(glm::vec3(chest.chest));
        QNVisual::box(node, {0.0f, 0.3f, 0.0f}, {0.9f, 0.6f, 0.6f}, engine::Color::hex("6b4a2b"));
        QNVisual::box(node, {0.0f, 0.62f, 0.0f}, {0.95f, 0.08f, 0.65f}, engine::Color::hex("d9b45a"), 0.4f);
        w.interactables.push_back({engine::NodeRef<engine::Node3D>(node),
                                   engine::Variant{{"type", "v30_surprise"}, {"id", chest.id}, {"text", chest.title}}});
    }
}

} // namespace

void v151_performance_select_initial(QNWorld& w) {
    if (engine::SceneTree* tree = w.get_tree()) {
        QNV151Performance::select_initial(*tree);
    }
}
void v19_materials_clear_cache() {}

bool v36_world_build(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
bool v37_world_build(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
bool v38_world_build(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
engine::Task<bool> v39_world_build(QNWorld& w, int64_t ticket) {
    co_return co_await QNV39World::build(w, ticket);
}

engine::Node* v151_performance_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* quality = w.zone->add_new<QNV151Performance>();
    quality->setup(w);
    return quality;
}
void v151_performance_set_current(engine::Node& controller, int profile) {
    if (engine::SceneTree* tree = controller.get_tree()) {
        QNV151Performance::set_current(*tree, profile);
    }
}
void v151_performance_apply(engine::Node& controller) {
    if (auto* quality = dynamic_cast<QNV151Performance*>(&controller)) {
        quality->apply();
    }
}

void v29_building_migrate(engine::Variant& structures) {
    QNV29Building::migrate(structures);
}
engine::Task<bool> scenery_build(QNWorld& w, int era, int64_t ticket) {
    co_return co_await QNScenery::build(w, era, ticket);
}
bool world_add_structure(QNWorld& w, const engine::Variant& row, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    w.add_structure(row);
    return true;
}
glm::vec3 v11_caves_restore_position(int /*era*/, const glm::vec3& position) {
    return position;
}
bool world_refresh_drops(QNWorld& w, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    w.refresh_drops();
    return true;
}
bool world_refresh_loot(QNWorld& w, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    w.refresh_loot();
    return true;
}

engine::Node* v56_population_setup(QNWorld& w, int /*era*/) {
    return controller(w, "QNV56Population");
}
engine::Node* expansion_spawn_companion(QNWorld& w, int /*era*/) {
    return controller(w, "QNExpansion");
}
engine::Node* adventure_node(QNWorld& w, int /*era*/) {
    return controller(w, "QNAdventure");
}
engine::Node* v8_world_node(QNWorld& w, int /*era*/) {
    return controller(w, "QNV8World");
}
engine::Node* ancient_quest_setup(QNWorld& w) {
    return controller(w, "QNAncientQuest");
}
engine::Node* present_quest_setup(QNWorld& w) {
    return controller(w, "QNPresentQuest");
}
engine::Node* traffic_setup(QNWorld& w) {
    return controller(w, "QNTraffic");
}
bool v25_industrial_build(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}

bool detail_populate(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNDetail::populate(w, era);
    return true;
}
engine::Node* expansion_setup(QNWorld& w, int /*era*/) {
    return controller(w, "QNExpansion");
}
engine::Node* adventure_setup(QNWorld& w, int /*era*/) {
    return controller(w, "QNAdventure");
}
bool release_world_populate(QNWorld& w, int /*era*/, int64_t ticket) {
    return w.ticket_alive(ticket);
}
bool magic_world_build(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNMagicWorld::build(w, era);
    return true;
}
bool academy_build(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNAcademy::build(w, era);
    return true;
}
engine::Node* v8_world_setup(QNWorld& w, int /*era*/) {
    return controller(w, "QNV8World");
}

engine::Node* v18_content_setup(QNWorld& w) {
    return controller(w, "QNV18Content");
}
bool v151_access_build(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNV151Access::build(w, era);
    return true;
}
engine::Node* v151_progress_setup(QNWorld& w) {
    return controller(w, "QNV151Progress");
}
engine::Node* v15_quests_setup(QNWorld& w) {
    return controller(w, "QNV15Quests");
}
bool v10_castle_build_portal(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
bool v11_arena_build_portal(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
engine::Node* weather_node(QNWorld& w) {
    return w.zone ? w.zone->add_new<QNWeather>() : nullptr;
}

// Stand-in: of the landmark builders only the step quests' markers (the castle's until its own builder).
bool v29_content_build(QNWorld& w, int era, int64_t ticket) {
    if (era == 1) {
        QNV29Quests::markers(w, "castle");
    } else if (era == 5) {
        QNV29Quests::markers(w, "air");
        QNV29Quests::markers(w, "museum");
    }
    return w.ticket_alive(ticket);
}
// Stand-in: of the district and liner builders only the city quests' markers and the liner's chests.
bool v30_city_build(QNWorld& w, int era, int64_t ticket) {
    if (era == 4) {
        QNV30Quests::markers(w, "present_grid");
    } else if (era == 5) {
        QNV30Quests::markers(w, "titanic");
        QNV30Quests::markers(w, "works");
        chests(w);
    }
    return w.ticket_alive(ticket);
}
bool v31_world_build(QNWorld& w, int /*era*/, int64_t ticket) {
    return w.ticket_alive(ticket);
}
bool v33_roads_build(QNWorld& w, int /*era*/, int64_t ticket) {
    return w.ticket_alive(ticket);
}
engine::Task<bool> v50_world_build(QNWorld& w, int /*era*/, int64_t ticket) {
    co_return w.ticket_alive(ticket);
}
bool v57_world_build(QNWorld& w, int /*era*/, int64_t ticket) {
    return w.ticket_alive(ticket);
}

engine::Task<bool> v31_lod_prepare(QNWorld& w, int64_t ticket) {
    co_return co_await QNV31LOD::prepare(w, ticket);
}
engine::Task<bool> v151_optimizer_optimize(QNWorld& w, int64_t ticket) {
    co_return co_await QNV151Optimizer::optimize(w, ticket);
}
bool v24_decor_showcase(QNWorld& w, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNV24Decor::showcase(w);
    return true;
}
bool v50_world_repair_homes(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}

engine::Node* population_setup(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* population = w.zone->add_new<QNPopulation>();
    population->setup(w, era);
    return population;
}
engine::Node* v102_events_setup(QNWorld& w, int /*era*/) {
    return controller(w, "QNV102Events");
}
engine::Node* v16_atmosphere_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* atmosphere = w.zone->add_new<QNV16Atmosphere>();
    atmosphere->setup(w);
    return atmosphere;
}
engine::Node* v17_nature_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* sky = w.zone->add_new<QNV17Nature>();
    sky->setup(w);
    return sky;
}
bool v21_building_refresh_floors(QNWorld& w, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNV21Building::refresh_floors(w);
    return true;
}
engine::Node* v26_mounts_setup(QNWorld& w, int /*era*/) {
    return controller(w, "QNV26Mounts");
}
engine::Node* v26_streaming_node(QNWorld& w) {
    return w.zone ? w.zone->add_new<QNV26Streaming>() : nullptr;
}
engine::Task<bool> v26_streaming_setup(engine::Node& streaming, QNWorld& w, int64_t ticket) {
    auto* controller = dynamic_cast<QNV26Streaming*>(&streaming);
    if (controller == nullptr) {
        co_return w.ticket_alive(ticket);
    }
    co_return co_await controller->setup(w, ticket);
}

} // namespace zone_builders
