// Stand-in: QNV151Progress — companions and rift records, as far as the fresh save's keys go; the pets, their names,
// eras and relic places, their adoption and the companions screen it opens; the collectibles, sarcophagi and centre
// recoveries the interact action and the pause screen ask the world's controller for (recorded only, except that a
// collectible placed by `pickup` gives its item); the academy's lesson costs; a mana flask drunk (counted).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "game/core/handoffs_standin.h"

class Game;
class QNUI;

class QNV151Progress : public engine::Node {
    BEHAVIOUR_CLASS(QNV151Progress, engine::Node)

    // The pet kinds, in order, with their display names, their eras and three relic places (x, z) each.
    static constexpr std::array<const char*, 5> PETS{"raptor", "tiger", "dragon", "dog", "robot"};
    static inline const engine::Variant PET_NAMES{
        {"raptor", "Raptor"}, {"tiger", "Tigru"}, {"dragon", "Dragon"}, {"dog", "Câine"}, {"robot", "Robot"}};
    static constexpr std::array<int, 5> PET_ERAS{0, 3, 1, 4, 2};
    static constexpr std::array<std::array<std::pair<int, int>, 3>, 5> SECRET_PLACES{{
        {{{-58, 24}, {12, 70}, {64, -18}}},
        {{{-44, -36}, {40, 58}, {72, 12}}},
        {{{-66, 48}, {26, -52}, {58, 40}}},
        {{{-41, 52}, {-24, 65}, {-7, 78}}},
        {{{-52, -20}, {34, 44}, {70, -40}}},
    }};
    static inline const std::string ERA_TEXT = "Întoarce-te în epoca acestui companion.";
    static inline const std::string RELICS_TEXT = "Găsește cele trei relicve diferite ale companionului.";

    // Adds the rift records with a neutral default.
    static void ensure(Game& game);
    // Whether the kind is a pet, and its display name (the kind itself when it is none).
    static bool is_pet(const std::string& kind);
    static std::string pet_name(const std::string& kind);
    // The relic item j of a pet: "secret_<kind>_<j>".
    static std::string relic(const std::string& kind, int j);
    // Solo only, outside a local arena match: an owned pet is summoned at once; a new one needs its era (era 5
    // also for the dog) and its three relics. Then it is the companion, spawned, saved; false when refused.
    static bool adopt(Game& game, const std::string& kind);
    // Opens the companions screen of the interface.
    static void pet_menu(QNUI& ui);

    // Drinking a mana flask from the backpack: only counted; true.
    static inline int flasks_used = 0;
    static bool use_flask(Game& /*game*/) {
        ++flasks_used;
        return true;
    }

    // Lesson n: nothing for the first, then 2 crystals of red, blue and green in turn.
    static engine::Variant lesson_cost(int lesson);
    // Each entry of a cost as its count, a multiplication sign and the item's name.
    static std::string cost_text(const Game& game, const engine::Variant& cost);

    // A glowing collectible of the item at the position, with its "v151_collectible" entry, unless the
    // backpack already holds the item. Recorded as "pickup:<item>".
    void pickup(const std::string& item, const glm::vec3& position, int amount, const engine::Color& color);
    // "pickup:<item>", "collect:<id>", "sarcophagus" and "reset_center".
    std::vector<std::string> calls;
    // A collectible placed here gives its item and goes; any other id is only recorded.
    void collect(const std::string& id);
    void sarcophagus() { standin_record(calls, "sarcophagus"); }
    void reset_center() { standin_record(calls, "reset_center"); }

private:
    // Item id to amount of the collectibles placed by pickup.
    engine::Variant placed_ = engine::Variant::object();
};
