// QNV17Nature — the nature of the world map: the landscape materials of eras 0 to 3, the northern ridge with
// its collision and navigation blocks, the animal species of the population's slots, and, as the node
// "V17SkyLife", a small flock of birds circling over the player with now and then one rare flyer of the era.
// The flyers are scenery only: nothing collides with them, and they are neither saved nor sent online.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/node3d.h"
#include "game/world/terrain_state.h"

class QNWorld;

class QNV17Nature : public engine::Node3D {
    BEHAVIOUR_IDENTITY(QNV17Nature)

    // The landscape surface shader under shaders/.
    static constexpr const char* LANDSCAPE_SHADER = "v17_landscape.glsl";

    // The ridge: columns of COLUMN_WIDTH m from RIDGE_WEST, ROWS rows of ROW_DEPTH m north of RIDGE_SOUTH.
    static constexpr int COLUMNS = 110;
    static constexpr int ROWS = 8;
    static constexpr double RIDGE_WEST = -330.0;
    static constexpr double COLUMN_WIDTH = 6.0;
    static constexpr double RIDGE_SOUTH = -292.0;
    static constexpr double ROW_DEPTH = 5.75;
    static constexpr double RIDGE_DEPTH = 46.0;
    static constexpr float RIDGE_UV = 0.2f;
    // The ridge's navigation blocks: BLOCKS boxes of BLOCK_SIZE every BLOCK_STEP m from BLOCK_WEST.
    static constexpr int BLOCKS = 37;
    static constexpr float BLOCK_WEST = -324.0f;
    static constexpr float BLOCK_STEP = 18.0f;
    static constexpr glm::vec3 BLOCK_CENTRE{0.0f, 20.0f, -308.0f};
    static constexpr glm::vec3 BLOCK_SIZE{19.0f, 60.0f, 27.0f};
    static inline const std::string RIDGE_NODE = "V17NorthernRidge";

    // Flyers shown per quality profile 0 to 3: the birds are one fewer, the last place is the rare flyer's.
    static constexpr std::array<int, 4> BUDGETS{2, 4, 6, 8};
    static constexpr int FLYERS = 8;
    static constexpr int RARE = 7;
    // The rare flyer shows while the clock's remainder of RARE_CYCLE lies above RARE_AFTER (38 s of 115 s).
    static constexpr double RARE_CYCLE = 115.0;
    static constexpr double RARE_AFTER = 77.0;
    // The least height above the ground under a bird and under the rare flyer.
    static constexpr double BIRD_CLEARANCE = 9.0;
    static constexpr double RARE_CLEARANCE = 20.0;
    // Animation updates per second on profiles 0 and 1, and on 2 and 3.
    static constexpr double LOW_RATE = 20.0;
    static constexpr double HIGH_RATE = 30.0;
    // How fast the flock's centre follows the player (per second).
    static constexpr double DRIFT = 0.07;

    struct Flyer {
        // The model's root "Sky_<kind>", and its wing or rotor pivots (left wing first).
        engine::NodeRef<engine::Node3D> node;
        std::vector<engine::NodeRef<engine::Node3D>> wings;
        std::string kind;
        double phase = 0.0;
    };

    // The cached landscape material of an era (0 to 3) on ground, or its bare-rock variant for boulders and
    // the ridge. Made once for the process and never freed, so meshes that share it can merge.
    static std::shared_ptr<engine::ShaderMaterial> landscape(int era, bool rock = false);
    // Every landscape material made so far, by the era's digits and "true" or "false"; the quality profiles
    // set "detail_quality" on each of them.
    static const std::map<std::string, std::shared_ptr<engine::ShaderMaterial>>& landscape_materials();

    // The ridge's height at (x, z) over the terrain of the state's era: 0.7 m below the terrain at its southern
    // and northern feet (z = -292 and -338), highest at z = -315.
    static double ridge_height(const QNTerrainState& state, double x, double z);
    // Builds the ridge "V17NorthernRidge" into the world's zone one column per loading slice, with its
    // collision, and blocks it on the navigation grid and in the obstacles; false when a slice found the ticket
    // dead (no ridge node then) or there is no zone.
    static engine::Task<bool> build_ridge(QNWorld& w, int era, int64_t ticket = 0);

    // The animal kind of a population slot at p: seed_value picks by its non-negative remainder of 12.
    static std::string species(int era, glm::vec3 p, int64_t seed_value, bool peaceful);

    // The rare flyer of an era: "pterodactyl", "dragon", "drone", "vulture", "plane", else "vulture".
    static std::string rare_kind_of(int era);
    // Where flyer index of a kind stands at clock seconds around the anchor, before the lift over the ground.
    static glm::vec3 circle_position(const glm::vec3& anchor, int index, const std::string& kind, double clock,
                                     double phase);
    // Its heading: the turn about x, y and z at that clock.
    static glm::vec3 circle_rotation(int index, double clock, double phase);

    QNV17Nature();

    // Picks the rare kind for the save state's era, starts the clock and the anchor, and builds the eight
    // flyers hidden: seven birds, then the rare flyer.
    void setup(QNWorld& w);
    // Builds a model of the kind under this node; the record's kind and phase are left to the caller.
    Flyer make_flyer(const std::string& kind);
    // One frame, as _process runs it; no-op unless the game runs unpaused and the world has a player.
    void advance(double delta);

    engine::NodeRef<QNWorld> world;
    std::array<Flyer, FLYERS> flyers;
    double clock = 0.0;
    double animation_tick = 0.0;
    glm::vec3 anchor_point{0.0f};
    std::string rare_kind;

protected:
    void _process(double delta) override;

private:
    void place(Flyer& flyer, int index, bool rare);
    void move_wings(Flyer& flyer, bool rare);
};
