// QNV56Population — the ambient population of the open world: the hand-placed wild creatures the spawner left
// to it live only nearest the player under the ambient cap, and the lazily built local NPCs get a figure only
// while near. A creature in a fight is never taken away; one that leaves is remembered with its health.
#pragma once

#include <array>
#include <map>
#include <string>

#include "engine/core/node.h"

class QNWorld;
class QNCreature;

class QNV56Population : public engine::Node {
    BEHAVIOUR_CLASS(QNV56Population, engine::Node)

    static inline const std::string NODE_NAME = "V56LegacyPopulation";
    static constexpr double PERIOD = 0.4;
    // A new creature comes only within NEW_REACH, an active one stays within ACTIVE_REACH (both also within the
    // profile's load and keep radii), and live spawn points are at least SPACING apart.
    static constexpr double NEW_REACH = 40.0;
    static constexpr double ACTIVE_REACH = 52.0;
    static constexpr double SPACING = 14.0;
    // A living creature this near that is aggressive or hurt stays, whatever the cap.
    static constexpr double ENGAGED_REACH = 70.0;
    // Service NPCs have a figure within SERVICE_REACH; ambient ones up to AMBIENT_NPCS by profile, and always
    // within CLOSE_NPC.
    static constexpr double SERVICE_REACH = 46.0;
    static constexpr double CLOSE_NPC = 7.0;
    static constexpr std::array<int, 4> AMBIENT_NPCS{1, 2, 3, 4};

    // Whether the id belongs to the ambient population; never an event creature (event >= 0).
    static bool managed(const std::string& id, int event = -1);
    // The creature slots the ambient cap leaves to the sector streaming: the cap less this population's
    // active creatures (none without a population), never below 0.
    static int remaining(QNWorld& world);

    void setup(QNWorld& world);
    // One pass: the creatures wanted brought in (one per pass) or taken away, then the NPC figures.
    void refresh();
    // Takes one active creature away; a living one leaves its health behind.
    void remove(const std::string& id);
    // Gives the nearest lazy NPCs their figures (at most one built per pass) and frees the others'.
    void refresh_npcs();
    int active_count() const;

    engine::NodeRef<QNWorld> w;
    std::map<std::string, engine::NodeRef<QNCreature>> active;
    std::map<std::string, double> health;
    double timer = 0.0;

protected:
    void _ready() override;
    void _process(double delta) override;
};
