// zone_builders — the entries of the content subsystems an era load calls that reach their built owners; the
// entries of owners not built yet are in zone_builders_standin.cpp.
#include "game/world/zone_builders.h"

#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic_world.h"
#include "game/creatures/v50_companions.h"
#include "game/creatures/v56_population.h"
#include "game/districts/v25_industrial_town.h"
#include "game/districts/v29_content.h"
#include "game/geometry/v151_access.h"
#include "game/geometry/v151_optimizer.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v26_streaming.h"
#include "game/geometry/v31_lod.h"
#include "game/items/v151_progress.h"
#include "game/items/v19_materials.h"
#include "game/quests/adventure.h"
#include "game/quests/expansion.h"
#include "game/quests/v102_events.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/quests/v8_world.h"
#include "game/scenery/detail.h"
#include "game/scenery/frontier.h"
#include "game/scenery/release_world.h"
#include "game/scenery/scenery.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v39_world.h"
#include "game/scenery/v56_world.h"
#include "game/scenery/v57_world.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/population.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_atmosphere.h"
#include "game/world/v17_nature.h"
#include "game/world/v21_building.h"
#include "game/world/v24_decor.h"
#include "game/world/v29_building.h"
#include "game/world/weather.h"
#include "game/world/world.h"

namespace zone_builders {

void v19_materials_clear_cache() {
    QNV19Materials::clear_cache();
}
void v151_performance_select_initial(QNWorld& w) {
    // The selection works on the scene tree and not on w.zone, so it can run before the new zone
    // exists. A world outside a tree selects nothing, and the caller is not told.
    if (engine::SceneTree* tree = w.get_tree()) {
        QNV151Performance::select_initial(*tree);
    }
}
// The task holds w by reference, so the world must outlive it. The ticket is not tested here but
// handed on to the owner's build, whose answer becomes this one's.
engine::Task<bool> v39_world_build(QNWorld& w, int64_t ticket) {
    co_return co_await QNV39World::build(w, ticket);
}
// Null without a zone. The caller has to test the result before handing it to
// v151_performance_set_current or v151_performance_apply, since both take a reference.
engine::Node* v151_performance_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* quality = w.zone->add_new<QNV151Performance>();
    quality->setup(w);
    return quality;
}
// The controller only serves to find the scene tree: the profile is set on the tree, and no member
// of the controller is called. Outside a tree the call does nothing.
void v151_performance_set_current(engine::Node& controller, int profile) {
    if (engine::SceneTree* tree = controller.get_tree()) {
        QNV151Performance::set_current(*tree, profile);
    }
}
void v151_performance_apply(engine::Node& controller) {
    // Unlike the profile call, this one needs the real controller, because apply is a member. A
    // node of another class is passed over without a sign.
    if (auto* quality = dynamic_cast<QNV151Performance*>(&controller)) {
        quality->apply();
    }
}
// Nothing is returned, so the caller finds the outcome in the same Variant it passed in.
void v29_building_migrate(engine::Variant& structures) {
    QNV29Building::migrate(structures);
}
engine::Task<bool> scenery_build(QNWorld& w, int era, int64_t ticket) {
    co_return co_await QNScenery::build(w, era, ticket);
}
bool world_add_structure(QNWorld& w, const engine::Variant& row, int64_t ticket) {
    // The ticket is tested before the world is touched, so a load that has been overtaken adds
    // nothing. The ticketed entries below that start with this test follow the same rule: false
    // means the ticket is dead, and true means the owner was called, not that its work succeeded.
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    w.add_structure(row);
    return true;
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
bool detail_populate(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    // The owner gets no ticket, so once started it runs to its end, and the true below is returned
    // without a second test.
    QNDetail::populate(w, era);
    return true;
}
bool release_world_populate(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNReleaseWorld::populate(w, era);
    return true;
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
bool v151_access_build(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNV151Access::build(w, era);
    return true;
}
// The weather node gets neither a setup nor an era from here; it is only added. Null means there
// was no zone to add it to.
engine::Node* weather_node(QNWorld& w) {
    return w.zone ? w.zone->add_new<QNWeather>() : nullptr;
}
// As a coroutine this may outlive the call that made it, with w kept only as a reference. The
// ticket travels along so that the owner can test it between its own steps.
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
// The expansion of every era spawns the save's companion as the era loads.
engine::Node* expansion_spawn_companion(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* expansion = w.zone->add_new<QNExpansion>();
    // The node is attached to the world and era first. The spawn below is a static call that
    // receives only the world, so it is given no pointer to this node.
    expansion->attach(w, era);
    QNExpansion::spawn_companion(w);
    return expansion;
}
// The counterpart of expansion_spawn_companion, with setup in place of attach and the separate
// spawn. Both add a new QNExpansion and neither looks for an earlier one, so a load should call
// just one of them.
engine::Node* expansion_setup(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* expansion = w.zone->add_new<QNExpansion>();
    expansion->setup(w, era);
    return expansion;
}
// Eras without an adventure keep its checkpoints, shelters and fast travel.
engine::Node* adventure_node(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    // Only attach is called here, so neither the adventure's setup nor QNFrontier::build runs on
    // this path; adventure_setup is the entry that does both.
    auto* adventure = w.zone->add_new<QNAdventure>();
    adventure->attach(w, era);
    return adventure;
}
// The adventure layer's setup ends with the frontier's outposts, forest and trail.
engine::Node* adventure_setup(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* adventure = w.zone->add_new<QNAdventure>();
    adventure->setup(w, era);
    // Reached only with a zone and after the adventure's own setup. The frontier is built by a
    // static call on the world, so the returned node does not stand for it.
    QNFrontier::build(w, era);
    return adventure;
}
// The fairs of eras 3 to 5 have no stalls: the node only knows the world and the era.
engine::Node* v8_world_node(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* fairs = w.zone->add_new<QNV8World>();
    fairs->attach(w, era);
    return fairs;
}
// The full form of v8_world_node: the same class is added, but setup runs instead of attach.
// Calling both for one load would leave two such nodes in the zone.
engine::Node* v8_world_setup(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* fairs = w.zone->add_new<QNV8World>();
    fairs->setup(w, era);
    return fairs;
}
engine::Node* v102_events_setup(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* events = w.zone->add_new<QNV102Events>();
    events->setup(w, era);
    return events;
}
engine::Node* v151_progress_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* progress = w.zone->add_new<QNV151Progress>();
    progress->setup(w);
    return progress;
}
// The world map's keepers; the special maps have none.
engine::Task<bool> v50_world_build(QNWorld& w, int era, int64_t ticket) {
    // This body never awaits anything, so nothing can suspend it between this test and the build,
    // and one test is enough.
    if (!w.ticket_alive(ticket)) {
        co_return false;
    }
    // A special map skips the build but still answers true. With map_key "world" and a live ticket
    // the companions are built; with another key the result is the same true and nothing is added.
    // False is kept for a dead ticket.
    if (w.map_key == "world") {
        QNV50Companions::build(w, era);
    }
    co_return true;
}
engine::Node* v26_mounts_setup(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    // The era is passed on but not checked here, so choosing the eras that have mounts is up to
    // the caller.
    auto* stables = w.zone->add_new<QNV26Mounts>();
    stables->setup(w, era);
    return stables;
}
// The Industrial town, built once per era load.
bool v25_industrial_build(QNWorld& w, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    // The owner is given no era and this entry keeps no record of earlier calls, so both the right
    // era and the single call rest with the caller.
    QNV25Industrial::build(w);
    return true;
}
// The eras' large landmarks: the Medieval castle and road (which place the castle quest's markers), the
// Industrial aerodrome and the other era-5 landmarks.
bool v29_content_build(QNWorld& w, int era, int64_t ticket) {
    if (!w.ticket_alive(ticket)) {
        return false;
    }
    QNV29Content::build(w, era);
    return true;
}
bool v57_world_build(QNWorld& w, int era, int64_t ticket) {
    QNV57World::build(w, era);
    return w.ticket_alive(ticket);
}
// The saved point put back into the era's caves or onto its ground, before the player stands there.
glm::vec3 v11_caves_restore_position(int era, const glm::vec3& position) {
    // A terrain state made for this one lookup and dropped on return. The function takes no world,
    // so it can work from the era number alone, and the caller's position is left as it was.
    QNTerrainState terrain(era, false);
    return QNV11Caves::restore_position(terrain, position);
}

// The era stays in the signature declared by the header but is unused: the owner's setup takes
// only the world.
engine::Node* v56_population_setup(QNWorld& w, int /*era*/) {
    if (!w.zone) {
        return nullptr;
    }
    auto* population = w.zone->add_new<QNV56Population>();
    population->setup(w);
    return population;
}
engine::Node* population_setup(QNWorld& w, int era) {
    if (!w.zone) {
        return nullptr;
    }
    auto* population = w.zone->add_new<QNPopulation>();
    population->setup(w, era);
    return population;
}
engine::Node* v16_atmosphere_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* atmosphere = w.zone->add_new<QNV16Atmosphere>();
    atmosphere->setup(w);
    return atmosphere;
}
// The expeditions and the mentor chains build their era's sites and people after the other era content.
engine::Node* v18_content_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* content = w.zone->add_new<QNV18Content>();
    content->setup(w);
    return content;
}
engine::Node* v15_quests_setup(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* mentors = w.zone->add_new<QNV15Quests>();
    mentors->setup(w);
    return mentors;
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
// Creating the node and setting it up are separate calls, because the setup is a task to be
// awaited. The node returned here is what v26_streaming_setup expects, once the caller has ruled
// out null.
engine::Node* v26_streaming_node(QNWorld& w) {
    return w.zone ? w.zone->add_new<QNV26Streaming>() : nullptr;
}
engine::Task<bool> v26_streaming_setup(engine::Node& streaming, QNWorld& w, int64_t ticket) {
    auto* controller = dynamic_cast<QNV26Streaming*>(&streaming);
    // A node of another class has nothing to set up. That is no failure, so the answer is just
    // whether the load is still current.
    if (controller == nullptr) {
        co_return w.ticket_alive(ticket);
    }
    // The controller is used across suspensions, so the node must stay alive until the task has
    // finished, as must the world.
    co_return co_await controller->setup(w, ticket);
}

} // namespace zone_builders
