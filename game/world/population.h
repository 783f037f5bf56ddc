// QNPopulation — the sector population of the open world: each 32 m sector's reproducible plan of resources and
// one ambient creature, the near sectors streamed in and out a few entries a frame within the quality profile,
// and the wake and visibility pass over every creature of the world.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"
#include "game/core/sector_grid.h"

class QNWorld;
class QNCreature;

class QNPopulation : public engine::Node {
    BEHAVIOUR_CLASS(QNPopulation, engine::Node)

    // Slots 0 to 5 are resources, the last one the sector's creature; each slot tries this many candidates
    // within SPREAD of the centre, kept SLOT_GAP apart.
    static constexpr int SLOTS = 7;
    static constexpr int CREATURE_SLOT = 6;
    static constexpr int TRIES = 64;
    static constexpr double SPREAD = 13.0;
    static constexpr double SLOT_GAP = 5.5;
    static constexpr double GROUND_LIFT = 0.03;
    // No creature is planned this near the origin; hostile ones beyond STRONGER_BEYOND may roll a stronger kind.
    static constexpr double CREATURE_ORIGIN_GAP = 48.0;
    static constexpr double STRONGER_BEYOND = 85.0;
    // The radius kept around every interactable the era built, and around a moved hand-placed resource.
    static constexpr double ENTRY_RESERVE = 3.8;

    // Streaming: sectors of the BLOCK × BLOCK square around the player's sector, centres within the playable map.
    static constexpr double REFRESH_PERIOD = 0.4;
    static constexpr int BLOCK_REACH = 4;
    static constexpr int PUMP_BUDGET = 2;
    // Creatures: removed beyond ACTOR_DROP, brought (back) within ACTOR_REACH, and a killed one returns only
    // with the player at least REVIVE_GAP away.
    static constexpr double ACTOR_DROP = 77.0;
    static constexpr double ACTOR_REACH = 61.0;
    static constexpr double REVIVE_GAP = 30.0;
    static constexpr double ACTOR_LIFT = 0.02;
    // A streamed resource holds this many charges; it gives ELEMENT_AMOUNT of an element, RESOURCE_AMOUNT else.
    static constexpr int64_t CHARGES = 5;
    static constexpr int64_t ELEMENT_AMOUNT = 2;
    static constexpr int64_t RESOURCE_AMOUNT = 5;

    // The activity pass: nothing thinks beyond THINK_RANGE; within it the nearest think up to the profile's
    // count, and always within NEAR_THINK (or AGGRO_THINK when aggressive). Critical creatures sort first.
    static constexpr double THINK_RANGE = 60.0;
    static constexpr double NEAR_THINK = 16.0;
    static constexpr double AGGRO_THINK = 32.0;
    static constexpr double CRITICAL_AGGRO = 28.0;
    static constexpr double CRITICAL_LEAD = 1000.0;
    static constexpr double DRAW_RANGE = 82.0;
    static constexpr double LABEL_RANGE = 17.0;

    using Cell = sector_grid::Sector;
    // One planned slot: a resource (item) or a creature (kind, actor true).
    struct SectorPlanEntry {
        std::string id;
        std::string item;
        std::string kind;
        glm::vec3 pos{0.0f};
        bool actor = false;
        Cell chunk;
    };
    struct Chunk {
        std::vector<engine::NodeRef<engine::Node3D>> resources;
        std::vector<std::string> actors;
    };
    struct Reservation {
        glm::vec3 p{0.0f};
        double r = 0.0;
    };

    // The id of a slot: "v81_<era>_<cx>_<cz>_<slot>".
    static std::string slot_id(int era, const Cell& cell, int slot);
    static Cell cell_for(const glm::vec3& p);
    static glm::vec3 center(const Cell& cell);
    // Whether an id belongs to a creature the activity pass wakes first (arena, quest and guard foes).
    static bool critical_id(const std::string& id);

    // Stores the world and era, reserves the room around the era's interactables, re-grounds the hand-placed
    // resources, then refreshes and materialises the first entries.
    void setup(QNWorld& world, int era);
    void reserve(const glm::vec3& p, double radius);
    // Whether a resource or creature may stand at p; with spacing the reservations count too.
    bool open_position(const glm::vec3& p, bool spacing = true) const;
    // The sector's plan, made on first use and kept.
    const std::vector<SectorPlanEntry>& plan(const Cell& cell);
    void refresh();
    void unload(Cell cell);
    void remove_actor(const std::string& id);
    void pump(int budget = PUMP_BUDGET);
    void update_activity();
    void repair_legacy_resources();

    engine::NodeRef<QNWorld> w;
    int era = 0;
    std::map<Cell, Chunk> chunks;
    std::map<Cell, std::vector<SectorPlanEntry>> plans;
    std::vector<SectorPlanEntry> pending;
    std::map<std::string, engine::NodeRef<QNCreature>> actors;
    std::map<std::string, double> sleeping_hp;
    std::map<Cell, std::vector<Reservation>> exclusions;
    double tick = 0.0;
    int resource_count = 0;
    int active_ai = 0;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    // The plan of a sector, made now.
    std::vector<SectorPlanEntry> make_plan(const Cell& cell) const;
    std::string creature_kind(const Cell& cell, const std::string& id, const glm::vec3& p) const;
    // The element item of slot 5 of the sector; empty when the data has no elements.
    std::string element_of(const Cell& cell) const;
    bool player_position(glm::vec3& at) const;
    int live_actors();
    void queue_returning(const std::vector<Cell>& desired, const glm::vec3& at);
    void evict_for_profile(const glm::vec3& at);
    // One pending entry: true when it was materialised.
    bool materialise(const SectorPlanEntry& entry);
    bool materialise_creature(const SectorPlanEntry& entry);
    bool materialise_resource(const SectorPlanEntry& entry);
    bool spaced(const glm::vec3& p) const;
};
