// QNWorld — the world root: the loaded zone, its obstacles and navigation grid, and the story's calls.
//
// Built here: the zone, the obstacle list, the navigation grid and its operations (solid boxes, marking,
// rebuilding, routes, the safe cell near a point). Still stand-ins until the world root's loading is built:
// `_load_step`, `bounds` and the story's counters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/nav/astar_grid_2d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/player/player_standin.h"

namespace engine {
class CollisionObject3D;
}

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

    // The node holding everything of the loaded era or map; replaced by every load.
    engine::NodeRef<engine::Node3D> zone;
    engine::NodeRef<QNPlayer> player;
    // The map key of what the world shows ("world" for the open world).
    std::string map_key = "world";
    // The waypoint marker "MissionWaypoint" of the zone, the environment (sky, ambient light, fog) and the sun.
    engine::NodeRef<engine::Node3D> marker;
    engine::NodeRef<engine::WorldEnvironment> environment;
    engine::NodeRef<engine::DirectionalLight3D> sun;
    std::vector<ObstacleRecord> obstacles;
    std::vector<StructureEntry> structures;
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

    // Stand-in until the world root's loading is built: waits one frame and answers whether the ticket lives
    // (ticket 0 always does); the labels are kept in order for the loading screen's caption.
    engine::Task<bool> _load_step(int64_t ticket, std::string label);
    std::vector<std::string> step_labels;

    // Stand-in until the building pieces are built: every id takes the footprint of an id of no family,
    // 3 x 2.5 x 0.3, with width and depth swapped for odd rotations.
    static glm::vec3 bounds(const std::string& id, int64_t rotation);

    // Stand-ins until the story's world content is built: counts of the story's calls.
    int tutorial_spawns = 0;
    int breach_spawns = 0;
    int breach_closes = 0;
    int robot_alerts = 0;
    void spawn_tutorial() { ++tutorial_spawns; }
    void spawn_breach() { ++breach_spawns; }
    void close_breach() { ++breach_closes; }
    void alert_robots() { ++robot_alerts; }

protected:
    void _enter_tree() override;
};
