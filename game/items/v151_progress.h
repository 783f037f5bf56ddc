// QNV151Progress — the five companions tamed with three relics each, mana flasks (given, brewed, drunk), the
// cost of each spell lesson in coloured crystals, the record of crossed rifts per era and the recovery to the map
// centre. The node added to each era of the world map places that era's relic, crystal and flask caches and, in
// the Ancient era, the four mummies guarding the pharaoh's sarcophagus.
#pragma once

#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"

class Game;
class QNUI;
class QNWorld;

class QNV151Progress : public engine::Node {
    BEHAVIOUR_CLASS(QNV151Progress, engine::Node)

    // The companions in order, their names, the era each is tamed in, the era's label and three relic spots (x, z).
    static constexpr std::array<const char*, 5> PETS{"raptor", "tiger", "dragon", "dog", "robot"};
    static constexpr std::array<const char*, 5> PET_NAMES{"PIP • Dinozaur", "RAJA • Tigru", "EMBER • Dragon",
                                                          "REX • Câine", "BOLT • Roboțel"};
    static constexpr std::array<int, 5> ERAS{0, 3, 1, 4, 2};
    static constexpr std::array<const char*, 5> ERA_LABELS{"Jurassic", "Antichitate", "Medieval", "Prezent", "Viitor"};
    static constexpr std::array<std::array<std::array<int, 2>, 3>, 5> SECRET_PLACES{{
        {{{-64, 42}, {54, -61}, {-147, 38}}},
        {{{-154, -94}, {-113, 188}, {302, 180}}},
        {{{-58, 65}, {81, 112}, {-209, 146}}},
        {{{-140, 145}, {143, -206}, {272, 245}}},
        {{{-132, -124}, {197, 192}, {-210, 170}}},
    }};
    // The lesson crystals in the order lessons ask for them, and their cache tints.
    static constexpr std::array<const char*, 3> COLORS{"crystal_red", "crystal_blue", "crystal_green"};
    static constexpr std::array<const char*, 3> TINTS{"ef7275", "68c8ff", "64e7ad"};
    // The companion kind recruited in the Industrial era, owned alongside the five.
    static constexpr const char* GUNSLINGER = "gunslinger";
    // Mana a flask gives, and the most mana there is.
    static constexpr double FLASK_MANA = 60.0;
    static constexpr double FULL_MANA = 100.0;
    // The ring search of the centre recovery: radii 0, 2, ... 18 m, sixteen points a ring.
    static constexpr int CENTER_RINGS = 10;
    static constexpr float CENTER_RING_STEP = 2.0f;
    static constexpr int CENTER_PROBES = 16;
    static constexpr float CENTER_LIFT = 0.12f;
    static constexpr float CENTER_IMMUNITY = 2.0f;
    // How near the player stands to take a cache, and to open the sarcophagus.
    static constexpr float COLLECT_REACH = 4.0f;
    static constexpr float SARCOPHAGUS_REACH = 4.5f;

    static inline const std::string ERA_TEXT = "Întoarce-te în epoca acestui companion.";
    static inline const std::string RELICS_TEXT = "Găsește cele trei relicve diferite ale companionului.";
    static inline const std::string FREE_TEXT = "Prima lecție este gratuită.";
    static inline const std::string FLASK_TEXT = "+60 mana • flacon folosit";
    static inline const std::string BREW_TEXT = "Două flacoane: 2 plante și 1 cristal obișnuit.";
    static inline const std::string ARENA_CENTER_TEXT = "În arenă, revenirea este controlată de server.";
    static inline const std::string CENTER_TEXT = "Ai revenit în centrul hărții. Progresul a fost păstrat.";
    static inline const std::string CENTER_BUSY_TEXT =
        "Centrul este ocupat de construcții. Folosește ieșirea din blocaj.";
    static inline const std::string MUMMIES_TEXT = "Învinge cele patru mumii pentru a deschide sarcofagul.";
    static inline const std::string EMPTIED_TEXT = "Comoara sarcofagului a fost recuperată.";
    static inline const std::string TREASURE_TEXT = "Comoara faraonului: cristale colorate, flacoane și 180 de monede.";
    static inline const std::string DEFAULT_LABEL = "Falie";

    // Repairs the rift records, gives the three starting flasks once, gives every relic, crystal and flask item
    // a count and keeps the owned companions and the follower valid.
    static void ensure(Game& game);
    // Index of a companion kind in PETS, -1 for any other text.
    static int pet_index(const std::string& kind);
    static bool is_pet(const std::string& kind);
    // The companion's name (the kind itself when it is none).
    static std::string pet_name(const std::string& kind);
    // The relic item n of a companion: "secret_<kind>_<n>".
    static std::string relic(const std::string& kind, int n);
    // One of each of the kind's three relics.
    static engine::Variant pet_cost(const std::string& kind);
    // Tames a companion the first time (in its era, paying its relics) or calls an owned one; false when refused.
    static bool adopt(Game& game, const std::string& kind);
    // Opens the companions screen of the interface.
    static void pet_menu(QNUI& ui);

    // Drinks a flask: solo it gives 60 mana up to 100; online the request goes to the server.
    static bool use_flask(Game& game);
    // Two flasks from 2 herbs and a crystal: solo paid at once, online sent as a request.
    static bool brew(Game& game);

    // The crystals of the lesson after `count` learned ones: nothing for the first, then two of red, blue, green in
    // turn.
    static engine::Variant lesson_cost(int count);
    // "<count> × <item name>" joined by ", ", or FREE_TEXT for no cost.
    static std::string cost_text(const Game& game, const engine::Variant& cost);

    // Rift records: one record per rift and era, never twice under one id.
    static void remember(Game& game, int era, int dest, const glm::vec3& at, const std::string& label);
    // The current world's rifts to `to`, remembered in era `from`; the rift of this era leading back to `from`.
    static void record_crossing(QNWorld& world, int from, int to);
    static void record_arrival(QNWorld& world, int from);
    // The rift record id "<era>_<dest>_<x>_<z>" with x and z to the nearest whole unit.
    static std::string rift_id(int era, int dest, const glm::vec3& at);

    // Puts the player back on free ground near the map centre (online: asks the server); false when refused.
    bool reset_center();

    // Places the caches of the world's era and, in the Ancient era, the sarcophagus guards.
    void setup(QNWorld& world);
    // One collectible cache of the item, unless already collected; its id is "v151_pick_<era>_<suffix>", or the
    // item id without a suffix.
    void pickup(const std::string& item, const glm::vec3& at, int amount, const engine::Color& color,
                const std::string& suffix = "");
    // Takes a placed cache within reach, solo only; false when refused.
    bool collect(const std::string& id);
    // Opens the pharaoh's sarcophagus once the four mummies are defeated; false when refused.
    bool sarcophagus();

    // The caches placed here and not yet taken: id to {item, amount}.
    engine::Variant placed = engine::Variant::object();
};
