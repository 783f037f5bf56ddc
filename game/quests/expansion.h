// QNExpansion — the inner ring of the open eras (the era arena of three waves, the time-link board and what the
// links change in later eras) and four rules of every era: the companion that follows the player, the map fog,
// the regrowth of resources and defeated creatures, and the raids on the player's own homes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"

class Game;
class QNWorld;

class QNExpansion : public engine::Node {
    BEHAVIOUR_CLASS(QNExpansion, engine::Node)

    // A time link: made in one era for its cost, it changes what later eras hold.
    struct Link {
        const char* key;
        int era;
        const char* wants_a;
        int64_t a;
        const char* wants_b;
        int64_t b;
    };
    static constexpr std::array<Link, 3> LINKS{{{"bridge", 1, "wood", 20, "stone", 15},
                                                {"seed", 0, "herb", 5, "fiber", 8},
                                                {"cache", 0, "crystal", 3, "metal", 5}}};
    static constexpr int WAVES = 3;
    static constexpr glm::vec3 ARENA_CENTER{53.0f, 0.0f, 3.0f};
    static constexpr glm::vec3 COMPANION_OFFSET{1.4f, 0.4f, 1.4f};
    static constexpr double FRAME_SECONDS = 2.0;
    static constexpr double RAID_SECONDS = 180.0;
    static constexpr double RESOURCE_CLEARANCE = 18.0;
    static constexpr double CREATURE_CLEARANCE = 30.0;
    static constexpr double RAID_REACH = 25.0;
    static constexpr int64_t MAX_RAIDS = 2;
    static constexpr int64_t DEFAULT_CAPACITY = 6;

    // Gives the node its world and era (eras 3 to 5 stop here).
    void attach(QNWorld& world, int era);
    // The arena gate, the time-link board and the links' effects, the companion, the door states and the
    // first fog reveal.
    void setup(QNWorld& world, int era);

    void interact(const std::string& id);
    void start_arena();
    bool complete_link(const std::string& key);
    void reveal_map(const glm::vec3& pos);
    // Frees the world's companion, then makes the one the save names (the gunslinger or a pet kind) beside the
    // player; none for an empty or unknown kind, or without a player.
    static void spawn_companion(QNWorld& world);
    // Turns each home's door open or closed as its "<uid>_door" flag says (open when missing).
    void restore_doors();
    // The frame work's three rules, each run on its own by the 2 s tick.
    void regrow_resources();
    void regrow_creatures();
    void raid();

    void _process(double delta) override;

    int era = 0;
    bool arena_active = false;
    int arena_wave = 0;
    std::vector<std::string> arena_ids;

private:
    void next_wave(Game& game);
    bool wave_alive() const;
    void arena_won(Game& game);
    void settlements();
    void missions();

    QNWorld* world_ = nullptr;
    bool respawns_ = false;
    double frame_clock_ = 0.0;
    double raid_clock_ = 0.0;
    std::vector<engine::NodeRef<engine::Node3D>> arena_bodies_;
};
