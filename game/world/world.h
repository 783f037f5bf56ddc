// QNWorld — the world root: the loaded zone with its player, sky and sun, the lists every content builder fills,
// the staged era load, the graphics warm-up, the emergency recovery zone, and the navigation grid.
//
// The drops, loot bags and storage boxes live in world_loot.cpp.
//
// The content builders the load calls are the entries of zone_builders; the interactables live in
// interactables.cpp, the frame work and the creature spawns in world_frame.cpp, the effects and shots in
// world_effects.cpp, the local NPCs and the campfire heal in world_locals.cpp, construction in construction.cpp
// and construction_rules.cpp, and the piece builder in pieces.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/nav/astar_grid_2d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/geometry/avatar_model.h"

namespace engine {
class CollisionObject3D;
}
class Game;
class QNCreature;
class QNPlayer;
class QNProjectile;

// A footprint on the navigation grid: the box's centre and full extents; only x, z and the horizontal
// extents matter for the grid. `body` is set only for obstacles made by `solid`.
struct ObstacleRecord {
    glm::vec3 pos{0.0f};
    glm::vec3 size{0.0f};
    engine::NodeRef<engine::CollisionObject3D> body;
};

// A placed player structure: its built node and its stored row ("id", "era", "pos", "rotation", ...).
struct StructureEntry {
    engine::NodeRef<engine::Node3D> node;
    engine::Variant data;
};

// An entry of a zone list whose node a builder made: interactables, ladders and home points.
struct NodeEntry {
    engine::NodeRef<engine::Node3D> node;
    engine::Variant data;
};

// A local NPC placed by a scenery builder: its node, its figure (empty while a lazily built one waits for the
// population to give it one), the centre of its wander and the offset of its wander and gait (the builders
// use twice its index). A seated figure never moves. The body, the armour look (empty: the explorer's), the
// shield and the weapon in the hand (empty: none) are what a figure built later is given; the talk entry is
// the interactable on the row's node (QNDetail::talk_entry). The style marks dress the figure once it exists: a
// civilian carries no gear, a worker of the industrial era wears a hat, an ancient region's people its costume.
struct LocalNpcRecord {
    engine::NodeRef<engine::Node3D> node;
    glm::vec3 home{0.0f};
    bool seated = false;
    AvatarModel model{};
    double phase = 0.0;
    bool v56_lazy = false;
    bool female = false;
    std::string outfit{};
    bool armed = false;
    std::string weapon{};
    bool v57_civilian = false;
    bool v57_industrial_hat = false;
    std::string v57_ancient_region{};
    bool v57_ancient_guard = false;
};
using LocalEntry = LocalNpcRecord;

// The physics layer of the static world (terrain, walls, buildings, scenery): the ground tests look at it alone.
inline constexpr uint32_t WORLD_LAYER = 1;

class QNWorld : public engine::Node3D {
    BEHAVIOUR_CLASS(QNWorld, engine::Node3D)

    // The navigation region: cells x in NAV_MIN_X..NAV_MAX_X and z in NAV_MIN_Z..NAV_MAX_Z (673 x 641).
    static constexpr int NAV_MIN_X = -336;
    static constexpr int NAV_MAX_X = 336;
    static constexpr int NAV_MIN_Z = -320;
    static constexpr int NAV_MAX_Z = 320;
    // Footprints are widened by this margin on every side when marked.
    static constexpr double NAV_MARGIN = 0.3;
    // Where safe_position sends a point that has no free cell near it: the default start.
    static constexpr glm::vec3 DEFAULT_START{-21.0f, 1.0f, 15.0f};
    // The world root the game of the node's tree runs (a game given is taken itself), or null outside a tree,
    // without a game or while it runs none: the one way code reaches the world from a node.
    static QNWorld* of(const engine::Node& node);
    // Loading-step labels that builders outside the load itself (terrain, the Nexus) show too.
    static inline const std::string VISUAL_STEP = "Preparing visual resources…";
    static inline const std::string ENVIRONMENT_STEP = "Preparing environment…";
    static inline const std::string ERA_CONTENT_STEP = "Preparing era content…";

    // Groups of top-level zone nodes the warm-up reveals per frame, and the retirement's slice periods.
    static constexpr size_t REVEAL_GROUP = 32;
    static constexpr size_t RETIRE_COLLECT_SLICE = 128;
    static constexpr size_t RETIRE_FREE_SLICE = 32;
    // The fallback start when a saved position fails the pose test.
    static constexpr double FALLBACK_X = -21.0;
    static constexpr double FALLBACK_Z = 15.0;

    // The node holding everything of the loaded era or map; replaced by every load.
    engine::NodeRef<engine::Node3D> zone;
    engine::NodeRef<QNPlayer> player;
    // The map key of what the world shows ("world" for the open world).
    std::string map_key = "world";
    // The waypoint marker "MissionWaypoint" of the zone, the environment (sky, ambient light, fog) and the sun.
    engine::NodeRef<engine::Node3D> marker;
    engine::NodeRef<engine::WorldEnvironment> environment;
    engine::NodeRef<engine::DirectionalLight3D> sun;

    // The zone's lists, emptied at every load and filled by the builders.
    std::vector<NodeEntry> interactables;
    // The interactable nearest to the player; an empty object when none.
    engine::Variant nearest = engine::Variant::object();
    // The node and list index of that entry: the action takes the entry at the index while its node is the same.
    engine::NodeRef<engine::Node3D> nearest_node;
    size_t nearest_index = 0;
    std::vector<ObstacleRecord> obstacles;
    std::vector<StructureEntry> structures;
    std::vector<engine::NodeRef<engine::Node>> enemies;
    // Creature id to {"kind", "pos", "event"} of every creature asked for in the zone, and to {"kind", "pos"} of
    // those left to the ambient population.
    engine::Variant spawn_registry = engine::Variant::object();
    engine::Variant v56_spawns = engine::Variant::object();
    std::vector<LocalEntry> locals;
    std::vector<NodeEntry> ladders;
    std::vector<NodeEntry> home_points;
    std::vector<glm::vec3> mana_springs;
    engine::NodeRef<engine::Node3D> npc;
    engine::NodeRef<engine::Node3D> breach;
    engine::NodeRef<engine::Node3D> companion;

    // Construction state.
    bool building = false;
    int recipe_index = 0;
    int build_rotation = 0;
    engine::NodeRef<engine::Node3D> ghost;
    glm::vec3 build_position{0.0f};
    bool build_valid = false;
    double build_cooldown = 0.0;
    // For stairs between storeys and full roofs: the whole row the preview would place, and the JSON text of the
    // row the ghost was last built from.
    engine::Variant v21_preview;
    std::string v21_preview_key;

    // Frame-loop clocks in seconds.
    double clock = 0.0;
    double local_update_clock = 0.0;
    double map_clock = 0.0;
    double interaction_clock = 0.0;
    double heal_clock = 0.0;

    // The per-era controllers, children of the zone, or none.
    engine::NodeRef<engine::Node> expansion, adventure, v8, v18_content, v15_quests, v102_events, ancient, present,
        traffic, v151, v56_population, population, v151_perf, v16_atmosphere, v26_mounts, v26_stream, v33_present;

    // Unprepared until an open-world load prepares it; special maps keep it so (marks do nothing, every cell
    // reads as free and routes give no path).
    engine::AStarGrid2D nav;

    // A fresh grid for a new load: prepared with every cell free on the open world, unprepared elsewhere.
    void reset_nav(bool open_world);

    // A textured box with a collider in the zone; a blocking one is also an obstacle with its cells marked.
    // Returns the collider (null without a zone).
    engine::CollisionObject3D* solid(const glm::vec3& pos, const glm::vec3& size, const engine::Color& color,
                                     bool blocks = true);
    // Marks the cells under the box's footprint, widened by NAV_MARGIN and taken outward to whole cells.
    void mark_nav(const glm::vec3& pos, const glm::vec3& size);
    // Clears the grid and marks it again from the obstacles and the structures.
    void rebuild_nav();
    // Marks one structure's footprint by the rules rebuild_nav uses (walkable modules mark their ground
    // walls; flat pieces and homes mark nothing).
    void mark_structure(const StructureEntry& structure);
    // The cells of the path from a to b as points (x, 0, z); empty when either end cell is solid or on a
    // grid that is not prepared. An unreachable b leads to the reachable cell nearest to it.
    std::vector<glm::vec3> route(const glm::vec3& a, const glm::vec3& b);
    // The ground point of a free cell near p (squares of radius 0 to 4), else DEFAULT_START.
    glm::vec3 safe_position(const glm::vec3& p) const;

    // Builds the era's open world, or the special map of the local map key, into a new zone; true when the new
    // zone holds a player at a finite position, false when the ticket died or a step failed. Virtual, like the
    // two below, so that the rift transfer tests can stand a scripted world in.
    virtual engine::Task<bool> load_era(int era, int64_t ticket);
    // Turns 3D rendering back on and reveals the zone's top-level nodes in groups; false when the ticket died.
    virtual engine::Task<bool> warm_graphics(int64_t ticket);
    // Replaces the zone by a flat recovery platform at the record's position.
    virtual void emergency_safe_spawn(const engine::Variant& s);
    // Applies the quality setting to the quality controller, when there is one.
    void apply_quality();

    // One loading step: shows the label, then waits for the rift service's step (a ticket above 0) or one
    // frame (ticket 0). Builders use it for their own labels; the labels since the latest load began are kept
    // in order.
    engine::Task<bool> _load_step(int64_t ticket, std::string label);
    std::vector<std::string> step_labels;
    // Frees a detached zone node by node from the leaves up, in slices; false when the ticket died, and the
    // rest is then freed at the end of the frame.
    engine::Task<bool> _retire_scene(std::unique_ptr<engine::Node> old_zone, int64_t ticket);
    // Puts every standing local NPC on clear ground; false when the ticket died or the zone changed.
    engine::Task<bool> _validate_grounded_async(int64_t ticket);
    // Ticket 0 (work outside any transfer) always lives; another lives while the rift service says so.
    bool ticket_alive(int64_t ticket) const;

    // Construction (construction.cpp). Build mode, recipe choice and the turn of the next piece.
    void toggle_building();
    void select_recipe(int64_t index);
    void rotate_building();
    // The preview: rebuilt for the current recipe, then placed and tinted every frame while building.
    void refresh_ghost();
    void update_ghost();
    static void ghost_tint(engine::Node* node, bool valid);
    // The local placement rules of every piece but the storey pieces.
    bool valid_placement(const std::string& id, const glm::vec3& position, int64_t rotation);
    void place_building();
    // Builds a row's node with its colliders and interactions and lists it; completes a row without uid or hp.
    void add_structure(engine::Variant row);
    void remove_building();
    void damage_structure(const std::string& uid, double amount);
    bool repair_nearest();

    // The piece builder (pieces.cpp): a new node in the zone at the position, turned by rotation quarter turns,
    // built by the id's family; colliders only when asked. Null without a zone.
    engine::Node3D* structure_mesh(const std::string& id, const glm::vec3& position, int64_t rotation, bool collision,
                                   const engine::Variant& data = engine::Variant::object());
    // The axis-aligned footprint of an id at a rotation: width along x, height, depth along z.
    static glm::vec3 bounds(const std::string& id, int64_t rotation);

    // Short-lived effects in the current zone (world_effects.cpp); each frees its own nodes when it ends, and
    // none is made without a zone. A burst shows at most the quality profile's share of the count asked for.
    static constexpr std::array<int, 4> BURST_CAPS{3, 5, 8, 16};
    static int burst_count(int requested, int profile);
    // Draws the bursts' sizes and flights.
    engine::Rng effect_rng;
    void burst(const glm::vec3& pos, const engine::Color& color, int count);
    void floating_text(const glm::vec3& pos, const std::string& text);
    void warning_ring(const glm::vec3& pos, double radius);
    void beam(const glm::vec3& start, const glm::vec3& end);
    void slash(const glm::vec3& pos);
    // Fires a projectile from the position; it ignores the owner's body in its hit test. Null without a zone.
    QNProjectile* shoot(const glm::vec3& pos, const glm::vec3& direction, const std::string& weapon, double damage,
                        double speed, double reach, bool hostile, engine::CollisionObject3D* owner);

    // The local NPCs' wander and the campfire heal (world_locals.cpp), one tick of the profile's NPC rate with
    // the time gathered since the last one. Figures beyond LOCAL_SHOW_RANGE are hidden, beyond LOCAL_MOVE_RANGE
    // they stand still, and within LOCAL_PLAYER_GAP of the player they wait.
    static constexpr double LOCAL_SHOW_RANGE = 65.0;
    static constexpr double LOCAL_MOVE_RANGE = 45.0;
    static constexpr double LOCAL_PLAYER_GAP = 3.0;
    static constexpr double LOCAL_SPEED = 0.7;
    // A step that changes the height by this much or more is not taken.
    static constexpr double LOCAL_MAX_RISE = 0.35;
    // Every HEAL_PERIOD seconds each campfire or garden within HEAL_REACH of the player heals HEAL_AMOUNT.
    static constexpr double HEAL_PERIOD = 2.0;
    static constexpr double HEAL_REACH = 3.0;
    static constexpr double HEAL_AMOUNT = 3.0;
    void update_locals(double elapsed);

    // Interactables. The reach of the nearest search, the distance within which a resource shows its label,
    // and the world time a gathered-out resource takes to grow back.
    static constexpr double INTERACT_REACH = 3.5;
    static constexpr double RESOURCE_LABEL_RANGE = 8.0;
    static constexpr double REGROW_SECONDS = 240.0;
    // A gatherable resource and its entry, unless the position is reserved by the era's districts.
    void resource(const std::string& id, const std::string& item, const glm::vec3& pos, int64_t amount,
                  int64_t charges);
    // A work station or terminal and its entry.
    void station(const std::string& type, const std::string& title, const glm::vec3& pos);
    // A rift portal to the era and its entry.
    void add_rift(const glm::vec3& pos, int dest, const std::string& title, double yaw);
    // Empties `nearest` (data, node and index) and sets it to the nearest usable entry within reach (the first on
    // a tie).
    void clear_nearest();
    void find_nearest();
    // The interact action: the guards in their order, then the entry's handler.
    void interact();

    // Frame work. Periods of the nearest search and of the map reveal.
    static constexpr double INTERACTION_PERIOD = 0.10;
    static constexpr double MAP_REVEAL_PERIOD = 0.7;
    // The story points: the echo cave (era 0) and the village breach trigger (era 1), their radii, the
    // story NPC's two posts and speed.
    static constexpr glm::vec3 ECHO_CAVE{23.0f, 0.0f, -8.0f};
    static constexpr double ECHO_CAVE_RADIUS = 6.0;
    static constexpr glm::vec3 BREACH_TRIGGER{-3.0f, 0.0f, 2.0f};
    static constexpr double BREACH_TRIGGER_RADIUS = 11.0;
    static constexpr glm::vec3 NPC_ALARM_POST{-4.0f, 0.0f, 13.0f};
    static constexpr glm::vec3 NPC_HOME{-4.0f, 0.0f, 1.0f};
    static constexpr double NPC_SPEED = 3.0;
    static constexpr double BREACH_CLOSE_SECONDS = 1.3;
    // Where the waypoint stands in a Nexus hub, from its centre, and where the adventure begins.
    static constexpr glm::vec3 NEXUS_HUB_OFFSET{0.0f, 0.0f, -3.0f};
    static constexpr glm::vec3 ADVENTURE_START{-132.0f, 0.0f, -101.0f};
    // Where the current objective is; with the fallback the player's position stands in for none.
    std::optional<glm::vec3> objective_position(bool player_fallback = true) const;
    // The single way creatures enter the zone: null when the id is dead, cooling down or deferred.
    engine::Node3D* spawn_creature(const std::string& kind, const std::string& id, const glm::vec3& pos, int event = -1,
                                   bool immediate = false);
    // The opening story's creatures: the tutorial raptor (era 0), the breach and its two raptors, the breach
    // shrinking away, and every robot turning hostile.
    engine::Node3D* spawn_tutorial();
    void spawn_breach();
    void close_breach();
    void alert_robots();

    // Drops, loot bags and storage boxes (world_loot.cpp), kept in the save's `drops`, `loot` and `storage`.
    // A drop lands this far behind the player and is picked up within the reach, both measured flat.
    static constexpr double DROP_DISTANCE = 2.7;
    static constexpr double DROP_REACH = 1.4;
    // The player takes a bag within LOOT_REACH; the companion within COMPANION_LOOT_REACH (PET_MASTER_REACH
    // with the skill) while the player stays within COMPANION_PLAYER_REACH.
    static constexpr double LOOT_REACH = 4.5;
    static constexpr double COMPANION_LOOT_REACH = 2.5;
    static constexpr double PET_MASTER_REACH = 3.2;
    static constexpr double COMPANION_PLAYER_REACH = 14.0;
    // One transfer moves 1..STORAGE_TRANSFER_MAX units; a per-item transfer leaves no count above
    // STORAGE_CAP.
    static constexpr int64_t STORAGE_TRANSFER_MAX = 1000;
    static constexpr int64_t STORAGE_CAP = 9999;
    // One unit of the item from the inventory onto the ground behind the player.
    void drop_item(const std::string& item);
    // Rebuilds the nodes (meta `drop`) of the current era's drops.
    void refresh_drops();
    // Every drop of the current era within reach goes to the inventory; run every frame, solo only.
    void pick_up_drops();
    // The bag of a defeated creature, once per creature id.
    void enemy_loot(const QNCreature& creature);
    // The uniform draws of the bags' equipment pieces: loot_rng's, unless loot_draw is set (tests set it).
    engine::Rng loot_rng{std::random_device{}()};
    std::function<double()> loot_draw;
    // Rebuilds the bag nodes of the current era and their "loot" interactables.
    void refresh_loot();
    // Takes the whole bag, for the player (no collector) or the companion; false when refused.
    bool collect_loot(const std::string& id, const engine::Node3D* collector = nullptr);
    // Takes one item (its whole count) or one gear piece of the bag for the player; false when refused.
    bool collect_one(const std::string& id, const std::string& entry, bool gear = false);
    bool loot_allowed(const engine::Variant& bag, const engine::Node3D* collector = nullptr) const;
    // Moves count units of an item between the inventory and the box of a chest or fridge; false (nothing
    // moved) when refused. Online the server is asked instead and nothing changes here.
    bool storage_transfer_item(const std::string& uid, const std::string& item, int64_t count, bool deposit);
    // Bulk transfer: the building materials into the box, or as much of every box entry as the inventory
    // takes out of it.
    void storage_transfer(const std::string& uid, bool deposit);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    // A node scaling down to nothing, then freed.
    struct Shrinking {
        engine::NodeRef<engine::Node3D> node;
        glm::vec3 from{1.0f};
        double elapsed = 0.0;
    };
    std::vector<Shrinking> shrinking;
    void advance_shrinking(double delta);
    // The end of a local NPC tick: the heal clock runs and, past its period, the nearby fires heal.
    void heal_at_campfires(double elapsed);
    // The steps of the frame work after the clocks.
    void update_marker();
    void story_triggers();
    void walk_story_npc(double delta);
    std::optional<glm::vec3> story_objective() const;
    // The quest, event and adventure objectives, before the opening story's points.
    std::optional<glm::vec3> quest_objective() const;
    std::optional<glm::vec3> adventure_objective(const Game& game) const;
    // One stage of a load's chain: a builder that runs within the frame (none: only the step), then the step
    // of its label (none when empty).
    struct Stage {
        std::function<bool()> build;
        std::string label;
    };
    engine::Task<bool> run_stages(int64_t ticket, std::vector<Stage> stages);
    // What the material completion leaves alone: the player, the story NPC, the locals and mesh interactables.
    std::vector<engine::Node*> protected_nodes() const;
    void create_environment();
    void create_sun();
    // The title zone "MainMenu": a player at (0, 1, 0) and a hidden marker.
    void build_title_zone();
    // A new zone node added to the world root, which becomes the zone.
    engine::Node3D* adopt_zone(std::unique_ptr<engine::Node3D> node);
    // Empties the zone's lists, sets the story nodes and the ghost to none and leaves construction.
    void clear_lists();
    void clear_controllers();
    // The teardown of a load: labels, process-wide resets, the old zone retired, material caches emptied.
    engine::Task<bool> tear_down(int era, int64_t ticket);
    // Waits, a step a frame, while the requested packaged scene is read; false when the ticket died.
    engine::Task<bool> await_scene(std::string scene, int64_t ticket);
    // A fresh zone from a loaded packaged scene; null when it did not load or is not a 3D node.
    std::unique_ptr<engine::Node3D> scene_instance(const std::string& scene);
    engine::Task<bool> build_special_map(int64_t ticket);
    engine::Task<bool> build_open_world(int era, int64_t ticket);
    std::vector<Stage> era_controller_stages(int era, int64_t ticket);
    std::vector<Stage> landmark_stages(int era, int64_t ticket);
    engine::Task<bool> build_era_content(int era, int64_t ticket);
    engine::Task<bool> finish_open_world(int era, int64_t ticket);
    // The social, district and item content, shared by special maps and the open world.
    std::vector<Stage> shared_content_stages(int64_t ticket);
    void place_player_from_save(int era);
    void apply_era_look(int era);
    void place_player_on_ground(int era);
    // A new marker "MissionWaypoint" in the zone, tagged for the missions.
    engine::Node3D* add_marker();
};
