// QNWorld — the staged era load: teardown in slices, the new zone, the builders in their fixed order, the
// graphics warm-up, the quality setting and the emergency recovery zone.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/geometry/materials.h"
#include "game/geometry/textures.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/online/online.h"
#include "game/online/v44_solo.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v32_quest_objects.h"
#include "game/root/v26_maps_build.h"
#include "game/server_ops/v45_production.h"
#include "game/ui/v46_loading.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/grounding.h"
#include "game/world/terrain_state.h"
#include "game/world/v18_catalog.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"

namespace {

// Each label goes through _load_step, which appends it to step_labels and shows it on the loading
// screen. Polling loops and consecutive stages reuse the same text, so one label can appear in
// step_labels many times during a load.
const std::string UNLOADING = "Unloading previous era…";
const std::string LOADING_ERA = "Loading era…";
const std::string SCENE_RESOURCES = "Loading scene resources…";
const std::string NAVIGATION = "Preparing navigation…";
// A reference to the constant in QNWorld, not a second copy; VISUAL and ENVIRONMENT are bound the
// same way, so their text is changed in the class.
const std::string& ERA_CONTENT = QNWorld::ERA_CONTENT_STEP;
const std::string LANDMARKS = "Building era landmarks…";
const std::string SETTLEMENTS = "Building settlements…";
const std::string BUILDING_CONTENT = "Building era content…";
const std::string& VISUAL = QNWorld::VISUAL_STEP;
const std::string SCENERY = "Preparing scenery…";
const std::string POPULATION = "Preparing population…";
const std::string& ENVIRONMENT = QNWorld::ENVIRONMENT_STEP;
const std::string SAFE_SPAWN = "Validating SafeSpawn…";
const std::string RECOVERY_MESSAGE = "Scene recovery active. Return to the menu and retry loading.";

// The open world of the industrial era stands on a packaged scene; the other eras start from an empty zone.
constexpr const char* INDUSTRIAL_SCENE = "scenes/worlds/industrial";

// The recovery platform: a 10 m square 0.2 m thick, its centre 0.2 m under the player's feet.
constexpr glm::vec3 PLATFORM_SIZE{10.0f, 0.2f, 10.0f};
// With half of the 0.2 m thickness above the centre, the platform's top lies 0.1 m below the
// player's position. A body at height 1.0 gets a platform from 0.7 to 0.9 and so does not start
// inside it.
constexpr float PLATFORM_DROP = 0.2f;
// Lower bound for the recovery height. Saved heights above it are kept, so the platform is built
// wherever the player was.
constexpr float RECOVERY_MIN_HEIGHT = 1.0f;

// The marker: an upside-down glowing cone.
constexpr glm::vec3 MARKER_SIZE{0.7f, 1.0f, 0.7f};
constexpr float MARKER_GLOW = 1.3f;

// Era look: fog light, sky top, sky horizon.
struct EraLook {
    // The three colours are hex digits without a leading sign, parsed by Color::hex only when
    // apply_era_look uses the row.
    const char* fog;
    const char* sky_top;
    const char* sky_horizon;
};
// Rows are indexed by era number, so their order must follow the era constants. A new era needs
// its own row here, or the lookup with at() throws once eras::LAST grows past the table.
constexpr std::array<EraLook, 6> ERA_LOOKS = {{
    {"b4d4c4", "5898ac", "d4e7cd"},
    {"ddc7a0", "8db2bc", "efd8b2"},
    {"839eae", "213e5a", "6fa0ae"},
    {"d9bd88", "7aa4c3", "f0d7a8"},
    {"b7cbd2", "6ca8c3", "d2e3e6"},
    {"b1ada0", "7c969e", "d2c7b4"},
}};

// The quality profile of each `quality` setting 0 to 2 when the automatic choice is off.
constexpr std::array<int, 3> QUALITY_PROFILES = {0, 2, 3};

// The packaged scene that becomes the zone: the special map's own, the industrial world, or none ("").
std::string scene_for(const std::string& key, int era) {
    // A special map takes its scene from its key alone; the era plays no part in that choice.
    if (key != "world") {
        return std::string(QNV26Maps::scene(key));
    }
    // An empty string tells load_era to skip the scene loader and start from a bare Node3D.
    return era == eras::INDUSTRIAL ? INDUSTRIAL_SCENE : "";
}

// Frees a detached subtree at the end of the frame (at once outside a tree).
void free_at_frame_end(engine::SceneTree* tree, std::unique_ptr<engine::Node> node) {
    // With no tree the node is destroyed as the by-value parameter goes out of scope, which is the
    // immediate free.
    if (tree == nullptr || node == nullptr) {
        return;
    }
    // A closure that captured the unique_ptr directly could not be copied. The shared_ptr around
    // it makes the closure copyable, and the reset frees the subtree when the call runs, even if a
    // copy of the closure lives on.
    auto held = std::make_shared<std::unique_ptr<engine::Node>>(std::move(node));
    tree->call_deferred([held] { held->reset(); });
}

} // namespace

// A ticket of zero or less marks a load that nobody can cancel, so it counts as alive. A positive
// ticket needs a V47Rifts in the tree to vouch for it; without one it is dead.
bool QNWorld::ticket_alive(int64_t ticket) const {
    if (ticket <= 0) {
        return true;
    }
    V47Rifts* rifts = engine::find<V47Rifts>(get_tree());
    return rifts != nullptr && rifts->alive(ticket);
}

// Records the label, updates the loading screen, then waits. A false answer means the load must
// stop, and callers pass it straight up. The label is taken by value because the coroutine frame
// has to own it across the wait.
engine::Task<bool> QNWorld::_load_step(int64_t ticket, std::string label) {
    step_labels.push_back(label);
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        // With no tree there is no frame to wait for: a load without a ticket carries on, a
        // ticketed one ends.
        co_return ticket <= 0;
    }
    if (auto* loading = tree->find<V46Loading>()) {
        loading->set_progress(label);
    }
    if (ticket <= 0) {
        // A load without a ticket yields one frame per step and cannot fail here.
        co_await engine::next_frame(*tree);
        co_return true;
    }
    V47Rifts* rifts = tree->find<V47Rifts>();
    if (rifts == nullptr) {
        co_return false;
    }
    const bool alive = co_await rifts->step(ticket, std::move(label));
    co_return alive;
}

// Runs twice in a load: in tear_down before the old zone goes, and again in load_era once the new
// zone is adopted. The second pass drops anything registered while the teardown was waiting, so
// the builders start from empty lists.
void QNWorld::clear_lists() {
    building = false;
    clear_nearest();
    npc.reset();
    breach.reset();
    ghost.reset();
    interactables.clear();
    obstacles.clear();
    structures.clear();
    enemies.clear();
    spawn_registry = engine::Variant::object();
    v56_spawns = engine::Variant::object();
    locals.clear();
    ladders.clear();
    home_points.clear();
    mana_springs.clear();
}

// Resets the handles through a list of member addresses. A new controller field has to be added to
// this list, otherwise its handle from the previous era outlives the teardown.
void QNWorld::clear_controllers() {
    for (auto* field :
         {&expansion, &adventure, &v8, &v18_content, &v15_quests, &v102_events, &ancient, &present, &traffic, &v151,
          &v56_population, &population, &v151_perf, &v16_atmosphere, &v26_mounts, &v26_stream, &v33_present}) {
        field->reset();
    }
}

// Runs teardown, scene read, adoption and building in that order and stops at the first failure.
// Nothing is rolled back: a ticket that dies in the first step of tear_down leaves the old zone in
// place, but after that a false answer leaves the world without a finished zone.
engine::Task<bool> QNWorld::load_era(int era, int64_t ticket) {
    // No era outside the six has a world to build; the current zone stays as it is.
    if (get_tree() == nullptr || era < 0 || era > eras::LAST) {
        co_return false;
    }
    // From here step_labels describes this load only; a call rejected by the check above leaves
    // the previous list untouched.
    step_labels.clear();
    if (!co_await tear_down(era, ticket)) {
        co_return false;
    }
    // map_key is chosen inside tear_down, so the scene can only be looked up after it has
    // finished.
    const std::string scene = scene_for(map_key, era);
    if (!scene.empty()) {
        engine::SceneLoader& loader = get_tree()->service<engine::SceneLoader>();
        if (!loader.exists(scene) || !loader.load_threaded_request(scene)) {
            co_return false;
        }
        // True means only that the read is over, not that it worked. A failed read shows up below,
        // when scene_instance returns null.
        const bool read = co_await await_scene(scene, ticket);
        if (!read) {
            co_return false;
        }
    }
    std::unique_ptr<engine::Node3D> fresh =
        scene.empty() ? std::make_unique<engine::Node3D>("Zone") : scene_instance(scene);
    if (fresh == nullptr) {
        co_return false;
    }
    // Its nodes get no frame or physics callbacks until the transfer ends.
    fresh->set_process_mode(engine::ProcessMode::Disabled);
    // The resets that follow must come before any builder runs, because the builders fill the
    // lists and controller handles for the new zone.
    adopt_zone(std::move(fresh));
    clear_lists();
    reset_nav(false);
    clear_controllers();
    // One awaited call per branch, its answer kept: both builds end the load.
    bool built = false;
    if (map_key != "world") {
        built = co_await build_special_map(ticket);
    } else {
        built = co_await build_open_world(era, ticket);
    }
    co_return built;
}

// Retires the current zone and its caches in an order that leaves no member handle on dying nodes.
// The first step comes before any change, so a load cancelled there costs nothing.
engine::Task<bool> QNWorld::tear_down(int era, int64_t ticket) {
    if (!co_await _load_step(ticket, UNLOADING)) {
        co_return false;
    }
    engine::SceneTree& tree = *get_tree();
    if (auto* loading = tree.find<V46Loading>()) {
        loading->begin(LOADING_ERA, true);
    }
    if (auto* ledger = tree.find<V9World>()) {
        ledger->supply_nodes.clear();
    }
    if (auto* production = tree.find<V45Production>()) {
        // The name is built from the era number, so era 2 gives "era_2".
        production->client_scene = "era_" + std::to_string(era);
    }
    const Game* game = tree.find<Game>();
    // Chosen before the scene and the build branch, which both depend on it. Without a Game the
    // load falls back to the open world.
    map_key = game != nullptr ? QNV26Maps::local_key(*game) : "world";
    zone_builders::v151_performance_select_initial(*this);

    clear_lists();
    // The member handle is cleared two lines further on, so this copy is what still reaches the
    // old zone. The lists and handles are emptied before the first wait, so code running between
    // slices finds none of the dying nodes through them.
    engine::NodeRef<engine::Node3D> old = zone;
    player.reset();
    zone.reset();
    marker.reset();
    clear_controllers();
    nav.reset();

    if (engine::Node3D* old_zone = old.get()) {
        // Hidden and stopped first because in the fallback below the zone is not detached here and
        // lasts until its queued free.
        old_zone->hide();
        old_zone->set_process_mode(engine::ProcessMode::Disabled);
        if (std::unique_ptr<engine::Node> detached = remove_child(old_zone)) {
            // Ownership moves into _retire_scene, which also arranges for the remainder to be
            // freed if the ticket dies midway.
            if (!co_await _retire_scene(std::move(detached), ticket)) {
                co_return false;
            }
        } else {
            old_zone->queue_free(); // a zone held elsewhere goes with its holder's frame
        }
    }
    // Materials of a retired era must not pile up; shaders, textures and primitive meshes stay.
    QNVisual::clear_cache();
    QNMaterials::clear_cache();
    QNV14Materials::clear_cache();
    QNTextures::clear_cache();
    zone_builders::v19_materials_clear_cache();
    co_return co_await _load_step(ticket, SCENE_RESOURCES);
}

// Loops only while the status is InProgress, so a failed read also ends the loop with true. Each
// poll goes through _load_step and adds a label: a read that takes 30 polls leaves 30 entries in
// step_labels.
engine::Task<bool> QNWorld::await_scene(std::string scene, int64_t ticket) {
    engine::SceneLoader& loader = get_tree()->service<engine::SceneLoader>();
    // The file is read on the engine's worker; the load polls it once a frame.
    while (loader.load_threaded_get_status(scene) == engine::LoadStatus::InProgress) {
        const bool stepped = co_await _load_step(ticket, SCENE_RESOURCES);
        if (!stepped) {
            co_return false;
        }
    }
    co_return true;
}

// Returns null when the read did not end as Loaded, when the loader hands back no scene, or when
// the root is not a Node3D. load_era treats all three as a failed load.
std::unique_ptr<engine::Node3D> QNWorld::scene_instance(const std::string& scene) {
    engine::SceneLoader& loader = get_tree()->service<engine::SceneLoader>();
    if (loader.load_threaded_get_status(scene) != engine::LoadStatus::Loaded) {
        return nullptr;
    }
    const std::shared_ptr<const engine::PackedScene> packed = loader.load_threaded_get(scene);
    std::unique_ptr<engine::Node> instance = packed != nullptr ? packed->instantiate() : nullptr;
    // The type is tested while the unique_ptr still owns the node, so a root of the wrong type is
    // destroyed on return instead of leaking.
    if (dynamic_cast<engine::Node3D*>(instance.get()) == nullptr) {
        return nullptr; // a zone must be a 3D node
    }
    // The cast was proved by the check above, and the released pointer gets its new owner in the
    // same expression.
    return std::unique_ptr<engine::Node3D>(static_cast<engine::Node3D*>(instance.release()));
}

// Frees a large subtree over several frames in two passes: collect handles from parent to child,
// then free them in reverse. For a root A with children B and C, where C has a child D, the stack
// yields A, C, D, B, and the reversed order B, D, C, A frees D before C and A last.
engine::Task<bool> QNWorld::_retire_scene(std::unique_ptr<engine::Node> old_zone, int64_t ticket) {
    engine::SceneTree* tree = get_tree();
    if (old_zone == nullptr) {
        co_return true;
    }
    // Depth first; weak handles, since builders of the dying zone may still free nodes while this waits.
    std::vector<engine::NodeRef<engine::Node>> order;
    std::vector<engine::NodeRef<engine::Node>> stack{engine::NodeRef<engine::Node>(old_zone.get())};
    while (!stack.empty()) {
        engine::Node* node = stack.back().get();
        stack.pop_back();
        // A handle goes empty when its node was freed during a slice; its children went with it,
        // so there is nothing left to collect.
        if (node == nullptr) {
            continue;
        }
        order.emplace_back(node);
        for (const auto& child : node->get_children()) {
            stack.emplace_back(child.get());
        }
        // The count includes the node just added, so it is at least 1 here and the test cannot
        // fire on an empty list.
        if (order.size() % RETIRE_COLLECT_SLICE == 0) {
            const bool alive = co_await V47Rifts::slice(tree, ticket, UNLOADING);
            if (!alive) {
                // The whole remaining tree is handed over in one piece; the handles in order do
                // not own anything.
                free_at_frame_end(tree, std::move(old_zone));
                co_return false;
            }
        }
    }
    // Every node before its ancestors: each is a leaf when it goes.
    std::reverse(order.begin(), order.end());
    size_t freed = 0;
    // A node added to the subtree after the collecting pass has no entry here and is freed
    // together with its parent.
    for (const auto& ref : order) {
        engine::Node* node = ref.get();
        if (node == nullptr) {
            continue;
        }
        // The detached root has no parent to remove it from, so it is freed through its owner. It
        // comes last in the order.
        if (node == old_zone.get()) {
            old_zone.reset();
        } else if (engine::Node* parent = node->get_parent()) {
            parent->remove_child(node); // the returned owner frees it here
        }
        if (++freed % RETIRE_FREE_SLICE == 0) {
            const bool alive = co_await V47Rifts::slice(tree, ticket, UNLOADING);
            if (!alive) {
                // If the root itself was the node that completed the slice, old_zone is already
                // null and this call does nothing.
                free_at_frame_end(tree, std::move(old_zone));
                co_return false;
            }
        }
    }
    co_return true;
}

// Runs the stages in order, each one building first and then waiting under its label. The vector
// is taken by value because the loop holds references into it across waits. Both parts are
// optional: without a build the stage is a pure wait, and without a label the next stage follows
// in the same frame.
engine::Task<bool> QNWorld::run_stages(int64_t ticket, std::vector<Stage> stages) {
    for (const Stage& stage : stages) {
        // A build that returns false ends the chain before its label is recorded, so step_labels
        // does not show the failed stage.
        if (stage.build && !stage.build()) {
            co_return false;
        }
        if (!stage.label.empty()) {
            const bool stepped = co_await _load_step(ticket, stage.label);
            if (!stepped) {
                co_return false;
            }
        }
    }
    co_return true;
}

std::vector<QNWorld::Stage> QNWorld::shared_content_stages(int64_t ticket) {
    using namespace zone_builders;
    // Shared by the open world and the special maps. The last entry has no build and only adds one
    // more wait after v38_world_build.
    return {
        {[this, ticket] { return v36_world_build(*this, ticket); }, ERA_CONTENT},
        {[this, ticket] { return v37_world_build(*this, ticket); }, ERA_CONTENT},
        {[this, ticket] { return v38_world_build(*this, ticket); }, ERA_CONTENT},
        {{}, ERA_CONTENT},
    };
}

// Special maps skip the saved structures, scenery and era controllers of the open world. This
// method does not place a player itself, so the closing check fails the load if none of the
// builders it calls did.
engine::Task<bool> QNWorld::build_special_map(int64_t ticket) {
    const bool built = co_await QNV26Maps::build(*this, map_key, ticket);
    if (!built) {
        co_return false;
    }
    std::vector<Stage> stages = shared_content_stages(ticket);
    const bool shared = co_await run_stages(ticket, std::move(stages));
    if (!shared) {
        co_return false;
    }
    const bool hub = co_await zone_builders::v39_world_build(*this, ticket);
    if (!hub) {
        co_return false;
    }
    // The handle must be set before apply_quality, which returns without effect while v151_perf is
    // empty.
    v151_perf = zone_builders::v151_performance_setup(*this);
    apply_quality();
    const bool stepped = co_await _load_step(ticket, SAFE_SPAWN);
    co_return stepped&& player.get() != nullptr;
}

// Builds from the ground up: navigation and terrain state, scenery, saved structures, player,
// drops and loot, controllers, era content, then the finishing steps. Later stages rely on the
// player and lists left by earlier ones, so the order is part of the contract.
engine::Task<bool> QNWorld::build_open_world(int era, int64_t ticket) {
    reset_nav(true);
    if (!co_await _load_step(ticket, NAVIGATION)) {
        co_return false;
    }
    engine::SceneTree& tree = *get_tree();
    Game* game = tree.find<Game>();
    if (game == nullptr) {
        co_return false;
    }
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    // Terrain state is set before scenery_build runs. preserved_buildings ends with one position
    // for each saved structure of this era, in the same order as rows.
    terrain.water_era = era;
    terrain.preserved_buildings.clear();
    // This is a reference into the save itself: a missing or malformed list is replaced there by
    // an empty array, and the migration below also edits it in place.
    engine::Variant& saved = game->state["structures"];
    if (!saved.is_array()) {
        saved = engine::Variant::array();
    }
    zone_builders::v29_building_migrate(saved);
    // A copy: the save may change while the builders wait for frames.
    std::vector<engine::Variant> rows;
    for (const engine::Variant& row : saved) {
        // A row without an era reads as -1 and matches nothing, since load_era admits only eras
        // from 0 upwards.
        if (engine::int_field(row, "era", -1) == era) {
            rows.push_back(row);
            terrain.preserved_buildings.push_back(QNV18Catalog::vector(engine::field(row, "pos")));
        }
    }
    if (!co_await zone_builders::scenery_build(*this, era, ticket)) {
        co_return false;
    }
    for (const engine::Variant& row : rows) {
        if (!zone_builders::world_add_structure(*this, row, ticket)) {
            co_return false;
        }
    }
    // The player has to exist before the later stages: protected_nodes shields it during the
    // texture pass, and finish_open_world fails without it.
    place_player_from_save(era);
    if (!zone_builders::world_refresh_drops(*this, ticket) || !zone_builders::world_refresh_loot(*this, ticket)) {
        co_return false;
    }
    v56_population = zone_builders::v56_population_setup(*this, era);
    if (!co_await run_stages(ticket, era_controller_stages(era, ticket))) {
        co_return false;
    }
    if (!co_await build_era_content(era, ticket)) {
        co_return false;
    }
    co_return co_await finish_open_world(era, ticket);
}

// Expects an adopted zone and a Game in the tree. The position set here is provisional;
// place_player_on_ground checks and corrects it once everything is built.
void QNWorld::place_player_from_save(int era) {
    const Game* game = get_tree()->find<Game>();
    glm::vec3 at =
        zone_builders::v11_caves_restore_position(era, QNV18Catalog::vector(engine::field(game->state, "position")));
    auto* body = zone->add_new<QNPlayer>();
    body->set_meta("v37_fall_peak", static_cast<double>(at.y));
    if (!game->started) {
        // Only the height is replaced for a game that has not started: (3, 12, -4) becomes (3,
        // 0.05, -4).
        at.y = 0.05f;
    }
    body->set_position(at);
    player = body;
}

// Returns the era's own stages followed by four common ones. Stages made with keep cannot fail the
// load, whatever their setup returns, while the plain build stages can.
std::vector<QNWorld::Stage> QNWorld::era_controller_stages(int era, int64_t ticket) {
    using namespace zone_builders;
    // A controller stage: the node is kept in its field, and the chain always goes on.
    const auto keep = [](engine::NodeRef<engine::Node>& field, auto make) {
        // The captured reference names the member of this world, not the parameter, so it stays
        // valid after keep returns. make is copied and runs only when its stage is reached, which
        // keeps the setups in list order.
        return [&field, make] {
            field = make();
            return true;
        };
    };
    std::vector<Stage> stages;
    // Stages from ANCIENT on carry no label, so run_stages does not wait between them. In the
    // ancient era four setups and v18_content_setup run back to back before the first wait; in the
    // present era there are five before it.
    if (era >= eras::ANCIENT) {
        stages = {
            {keep(expansion, [this, era] { return expansion_spawn_companion(*this, era); }), ""},
            {keep(adventure, [this, era] { return adventure_node(*this, era); }), ""},
            {keep(v8, [this, era] { return v8_world_node(*this, era); }), ""},
        };
        if (era == eras::ANCIENT) {
            stages.push_back({keep(ancient, [this] { return ancient_quest_setup(*this); }), ""});
        } else if (era == eras::PRESENT) {
            stages.push_back({keep(present, [this] { return present_quest_setup(*this); }), ""});
            stages.push_back({keep(traffic, [this] { return traffic_setup(*this); }), ""});
        } else {
            // Takes whichever era from ANCIENT on is neither ANCIENT nor PRESENT.
            stages.push_back({[this, ticket] { return v25_industrial_build(*this, ticket); }, ""});
        }
    } else {
        stages = {
            {[this, era, ticket] { return detail_populate(*this, era, ticket); }, ERA_CONTENT},
            {keep(expansion, [this, era] { return expansion_setup(*this, era); }), ERA_CONTENT},
            {keep(adventure, [this, era] { return adventure_setup(*this, era); }), ERA_CONTENT},
            {[this, era, ticket] { return release_world_populate(*this, era, ticket); }, ERA_CONTENT},
            {[this, era, ticket] { return magic_world_build(*this, era, ticket); }, ERA_CONTENT},
            {[this, era, ticket] { return academy_build(*this, era, ticket); }, ERA_CONTENT},
            {keep(v8, [this, era] { return v8_world_setup(*this, era); }), ERA_CONTENT},
        };
    }
    const std::vector<Stage> every_era = {
        {keep(v18_content, [this] { return v18_content_setup(*this); }), ERA_CONTENT},
        {[this, era, ticket] { return v151_access_build(*this, era, ticket); }, ERA_CONTENT},
        {keep(v151, [this] { return v151_progress_setup(*this); }), ERA_CONTENT},
        {keep(v15_quests, [this] { return v15_quests_setup(*this); }), ERA_CONTENT},
    };
    stages.insert(stages.end(), every_era.begin(), every_era.end());
    return stages;
}

std::vector<QNWorld::Stage> QNWorld::landmark_stages(int era, int64_t ticket) {
    using namespace zone_builders;
    return {
        {[this, era, ticket] { return v29_content_build(*this, era, ticket); }, LANDMARKS},
        {[this, era, ticket] { return v30_city_build(*this, era, ticket); }, SETTLEMENTS},
        {[this, era, ticket] { return v31_world_build(*this, era, ticket); }, BUILDING_CONTENT},
        {[this, ticket] {
             // upgrade gives no answer to test, so the stage reports the state of the ticket
             // instead.
             QNV32QuestObjects::upgrade(*this);
             return ticket_alive(ticket);
         },
         ERA_CONTENT},
        {[this, era, ticket] { return v33_roads_build(*this, era, ticket); }, ""},
    };
}

// Gathers the nodes that the texture pass is told to guard: the player, the npc, the locals, and
// those interactables that are mesh instances. The result holds raw pointers, so it must be turned
// into handles before any wait, as build_era_content does.
std::vector<engine::Node*> QNWorld::protected_nodes() const {
    std::vector<engine::Node*> guarded{player.get(), npc.get()};
    for (const LocalEntry& local : locals) {
        guarded.push_back(local.node.get());
    }
    for (const NodeEntry& entry : interactables) {
        if (auto* node = entry.node.get(); node != nullptr && node->is<engine::MeshInstance3D>()) {
            guarded.push_back(node);
        }
    }
    std::erase(guarded, nullptr);
    return guarded;
}

// Adds what depends on era and story stage, then the shared content and landmarks, and only then
// runs the texture, detail-level and optimiser passes over the finished zone. A builder placed
// after those passes would have its nodes missed by them.
engine::Task<bool> QNWorld::build_era_content(int era, int64_t ticket) {
    using namespace zone_builders;
    if (era == eras::PREHISTORIC &&
        (!v10_castle_build_portal(*this, ticket) || !v11_arena_build_portal(*this, ticket))) {
        co_return false;
    }
    weather_node(*this);
    auto* cone =
        QNVisual::mesh(add_marker(), "cone", glm::vec3(0.0f), MARKER_SIZE, engine::Color::hex("ffe1a0"), MARKER_GLOW);
    cone->set_rotation({0.0f, 0.0f, glm::pi<float>()});

    const int64_t stage = engine::int_field(get_tree()->find<Game>()->state, "stage");
    // The breach needs stage 5 exactly, while the tutorial applies from stage 2 upwards: a
    // medieval save at stage 6 gets no breach, a prehistoric one at stage 6 still gets the
    // tutorial.
    if (era == eras::MEDIEVAL && stage == 5) {
        spawn_breach();
    } else if (era == eras::PREHISTORIC && stage >= 2) {
        spawn_tutorial();
    }
    apply_era_look(era);
    if (!co_await run_stages(ticket, shared_content_stages(ticket))) {
        co_return false;
    }

    // Taken before the landmarks, as handles: a builder may free one of them while the load waits.
    std::vector<engine::NodeRef<engine::Node>> guarded_refs;
    for (engine::Node* node : protected_nodes()) {
        guarded_refs.emplace_back(node);
    }
    if (!co_await run_stages(ticket, landmark_stages(era, ticket))) {
        co_return false;
    }
    if (!co_await v50_world_build(*this, era, ticket)) {
        co_return false;
    }
    if (!zone_builders::v57_world_build(*this, era, ticket)) {
        co_return false;
    }
    if (!co_await _load_step(ticket, ERA_CONTENT)) {
        co_return false;
    }
    if (!co_await _load_step(ticket, VISUAL)) {
        co_return false;
    }
    // Checked again after the waits above, because the next call needs a live zone pointer.
    if (!zone) {
        co_return false;
    }
    std::vector<engine::Node*> guarded;
    // Handles are resolved only now, right before use, so nodes freed by the landmark builders
    // drop out of the list.
    for (const auto& ref : guarded_refs) {
        if (engine::Node* node = ref.get()) {
            guarded.push_back(node);
        }
    }
    if (!co_await QNTextures::complete_async(zone.get(), std::move(guarded), this, ticket)) {
        co_return false;
    }
    if (!co_await _load_step(ticket, SCENERY)) {
        co_return false;
    }
    if (!co_await v31_lod_prepare(*this, ticket)) {
        co_return false;
    }
    if (!co_await v151_optimizer_optimize(*this, ticket)) {
        co_return false;
    }
    if (!v24_decor_showcase(*this, ticket) || !v50_world_repair_homes(*this, ticket)) {
        co_return false;
    }
    if (!co_await _load_step(ticket, ERA_CONTENT)) {
        co_return false;
    }
    if (!co_await _load_step(ticket, POPULATION)) {
        co_return false;
    }
    // The second run of v31_lod_prepare comes after the optimiser, the decor showcase and the home
    // repair, and its answer decides the whole stage.
    co_return co_await v31_lod_prepare(*this, ticket);
}

// The era is clamped to the table, so this lookup cannot go out of range. A missing environment or
// sun is skipped rather than failing the load.
void QNWorld::apply_era_look(int era) {
    const EraLook& look = ERA_LOOKS.at(static_cast<size_t>(std::clamp(era, 0, eras::LAST)));
    if (environment && environment->environment) {
        engine::Environment& env = *environment->environment;
        env.fog_light_color = engine::Color::hex(look.fog);
        env.sky_top_color = engine::Color::hex(look.sky_top);
        env.sky_horizon_color = engine::Color::hex(look.sky_horizon);
    }
    if (sun) {
        sun->light_color = engine::Color::hex(era == eras::FUTURE ? "c2e9f7" : "ffe6b5");
    }
}

// Sets up the systems that need a populated zone, then grounds the locals and finally the player.
// The load succeeds only if the player still exists and its position is finite.
engine::Task<bool> QNWorld::finish_open_world(int era, int64_t ticket) {
    using namespace zone_builders;
    engine::SceneTree& tree = *get_tree();
    population = population_setup(*this, era);
    if (!co_await _load_step(ticket, ENVIRONMENT)) {
        co_return false;
    }
    // For later eras v102_events stays empty, as clear_controllers left it.
    if (era <= eras::FUTURE) {
        v102_events = v102_events_setup(*this, era);
    }
    v151_perf = v151_performance_setup(*this);
    v16_atmosphere = v16_atmosphere_setup(*this);
    v17_nature_setup(*this);

    Game* game = tree.find<Game>();
    if (game_context::connected(*game)) {
        if (auto* ledger = tree.find<V9World>()) {
            ledger->build_supplies(*this);
        }
        if (auto* online = dynamic_cast<QNOnline*>(game->online.get())) {
            // The call runs later, when the online node may already be gone, so it holds a weak
            // handle and looks it up again.
            tree.call_idle([remote = engine::NodeRef<QNOnline>(online)] {
                if (QNOnline* node = remote.get()) {
                    node->restore_remotes();
                }
            });
        }
    }
    if (!v21_building_refresh_floors(*this, ticket)) {
        co_return false;
    }
    if (!co_await _load_step(ticket, ERA_CONTENT)) {
        co_return false;
    }
    if (era == eras::MEDIEVAL || era == eras::ANCIENT || era == eras::INDUSTRIAL) {
        v26_mounts = v26_mounts_setup(*this, era);
    }
    engine::Node* streaming = v26_streaming_node(*this);
    // The handle is stored before the null test; the load cannot finish without a streaming node.
    v26_stream = streaming;
    if (streaming == nullptr) {
        co_return false;
    }
    if (!co_await v26_streaming_setup(*streaming, *this, ticket)) {
        co_return false;
    }
    apply_quality();
    if (!co_await _load_step(ticket, SAFE_SPAWN)) {
        co_return false;
    }
    co_await engine::next_physics_step(tree);
    // The ground check looks at the ticket only per local; with none it would not notice a dead one.
    if (!ticket_alive(ticket)) {
        co_return false;
    }
    if (!co_await _validate_grounded_async(ticket)) {
        co_return false;
    }
    place_player_on_ground(era);
    co_return player&& engine::finite(player->position());
}

// Keeps a position that is valid for the era, otherwise uses a point 0.2 m above the ground at the
// fallback coordinates. Either one is then passed through clear_ground_position.
void QNWorld::place_player_on_ground(int era) {
    QNPlayer* body = player.get();
    if (body == nullptr) {
        return;
    }
    glm::vec3 at = body->position();
    if (!QNV44Solo::valid_pose(era, engine::from_vec3(at))) {
        at = QNV18Catalog::ground(get_tree(), era, FALLBACK_X, FALLBACK_Z) + glm::vec3(0.0f, 0.2f, 0.0f);
    }
    body->set_position(QNGrounding::clear_ground_position(*this, at));
    // Speed and fall state are cleared along with the move, so nothing gathered at the old
    // position carries over.
    body->velocity = glm::vec3(0.0f);
    QNV46Elevator::reset_fall(*body);
}

// Moves each standing local to clear ground, with one slice per entry. With no locals it returns
// true without looking at the ticket.
engine::Task<bool> QNWorld::_validate_grounded_async(int64_t ticket) {
    const engine::NodeRef<engine::Node3D> start = zone;
    // By index: a builder's entry may be added while this waits for a frame.
    for (size_t i = 0; i < locals.size(); ++i) {
        if (!co_await V47Rifts::slice(get_tree(), ticket, SAFE_SPAWN)) {
            co_return false;
        }
        // The zone may have been freed or replaced during the slice. In either case the locals no
        // longer belong to the zone this check started with.
        if (!start || zone.get() != start.get()) {
            co_return false;
        }
        // The list can also shrink during the wait, so the index is tested again before use.
        if (i >= locals.size()) {
            break;
        }
        // Taken after the wait and dropped before the next one, since an entry added in between
        // could move the vector's storage.
        LocalEntry& local = locals[i];
        engine::Node3D* node = local.node.get();
        // Seated locals keep the position their builder gave them.
        if (node == nullptr || local.seated) {
            continue;
        }
        const glm::vec3 at = QNGrounding::clear_ground_position(*this, node->global_position());
        node->set_global_position(at);
        // The home point follows the corrected position, so it does not stay at the spot the local
        // was moved from.
        local.home = at;
    }
    co_return true;
}

// Hides the zone's visible top-level nodes, turns 3D drawing back on, then shows them group by
// group so that their first draw is spread over several frames. A headless run draws nothing and
// only checks the ticket.
engine::Task<bool> QNWorld::warm_graphics(int64_t ticket) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        co_return false;
    }
    if (tree->headless()) {
        co_return ticket_alive(ticket);
    }
    std::vector<engine::NodeRef<engine::Node3D>> hidden;
    if (zone) {
        for (const auto& child : zone->get_children()) {
            // Only nodes that are visible now are recorded, so anything a builder hid on purpose
            // stays hidden afterwards.
            if (auto* node = dynamic_cast<engine::Node3D*>(child.get()); node != nullptr && node->is_visible()) {
                node->hide();
                hidden.emplace_back(node);
            }
        }
    }
    // The opaque loading screen still covers the view while the zone comes back in groups.
    if (auto* loading = tree->find<V46Loading>()) {
        loading->restore_3d();
    }
    // Used on both early exits of the loop, so a cancelled warm-up does not leave part of the zone
    // invisible.
    const auto reveal_all = [&hidden] {
        for (const auto& ref : hidden) {
            if (engine::Node3D* node = ref.get()) {
                node->show();
            }
        }
    };
    for (size_t i = 0; i < hidden.size(); ++i) {
        if (!ticket_alive(ticket)) {
            reveal_all();
            co_return false;
        }
        if (engine::Node3D* node = hidden[i].get()) {
            node->show();
        }
        // If REVEAL_GROUP were 4 and there were 10 nodes, the waits would follow nodes 4 and 8;
        // the last two would get theirs from the step after the loop.
        if ((i + 1) % REVEAL_GROUP == 0) {
            const bool stepped = co_await _load_step(ticket, VISUAL);
            if (!stepped) {
                reveal_all();
                co_return false;
            }
        }
    }
    if (!co_await _load_step(ticket, SAFE_SPAWN)) {
        co_return false;
    }
    co_return ticket_alive(ticket);
}

// Does nothing until v151_perf is set, so both build paths call it after the performance setup. A
// manual level is stored first and then applied; with the automatic choice the controller is
// applied as it stands.
void QNWorld::apply_quality() {
    engine::Node* controller = v151_perf.get();
    if (controller == nullptr) {
        return;
    }
    const Game* game = engine::find<Game>(get_tree());
    // Without a Game the settings are empty, and the default below then selects automatic quality.
    const engine::Variant settings = game != nullptr ? game->settings : engine::Variant::object();
    if (!engine::bool_field(settings, "auto_quality", true)) {
        // Any number the save holds lands on a level; anything else is the default level.
        const int64_t quality = engine::clamped_int(engine::field(settings, "quality"), 0, 2, 1);
        // A setting of 1 picks profile 2; a saved 7 is clamped to 2 and picks profile 3; a text
        // value becomes 1 and picks profile 2.
        zone_builders::v151_performance_set_current(*controller, QUALITY_PROFILES.at(static_cast<size_t>(quality)));
    }
    zone_builders::v151_performance_apply(*controller);
}

// Replaces the zone at once, with no waits and no ticket, using the record passed in instead of
// the state held by Game. It builds only a player, a platform and a hidden marker, so it does not
// depend on the era builders.
void QNWorld::emergency_safe_spawn(const engine::Variant& s) {
    engine::SceneTree* tree = get_tree();
    map_key = QNV26Maps::for_account(s);
    if (engine::Node3D* old_zone = zone.get()) {
        // The same ownership split as in tear_down: a detached zone is freed at the end of the
        // frame, one held elsewhere is queued.
        if (std::unique_ptr<engine::Node> detached = remove_child(old_zone)) {
            free_at_frame_end(tree, std::move(detached));
        } else {
            old_zone->queue_free();
        }
    }
    clear_lists();
    V9World* ledger = engine::find<V9World>(tree);
    if (ledger != nullptr) {
        ledger->supply_nodes.clear();
    }

    adopt_zone(std::make_unique<engine::Node3D>("RecoverySafeSpawn"));
    glm::vec3 at = QNV18Catalog::vector(engine::field(s, "position"));
    // This test must come before the height limit: std::max with a NaN as its first argument
    // returns the NaN, and the limit does not touch x or z at all.
    if (!engine::finite(at)) {
        at = DEFAULT_START; // a record this broken still gets a place to stand
    }
    // A saved height of -40 becomes 1.0, which puts the platform's centre at 0.8.
    at.y = std::max(at.y, RECOVERY_MIN_HEIGHT);
    auto* body = zone->add_new<QNPlayer>();
    body->set_position(at);
    player = body;
    const glm::vec3 platform = at - glm::vec3(0.0f, PLATFORM_DROP, 0.0f);
    QNVisual::collider(zone.get(), platform, PLATFORM_SIZE);
    QNVisual::box(zone.get(), platform, PLATFORM_SIZE, engine::Color::hex("274739"));
    add_marker()->hide();
    body->velocity = glm::vec3(0.0f);
    QNV46Elevator::reset_fall(*body);

    // The recovery zone is complete by this point; only the message and the log entry need a tree.
    if (tree == nullptr) {
        return;
    }
    if (auto* game = tree->find<Game>()) {
        game->say(RECOVERY_MESSAGE);
    }
    if (auto* production = tree->find<V45Production>()) {
        production->log_event("rift_emergency_recovery", engine::Variant{{"era", engine::int_field(s, "era")}});
    }
}
