// QNV15Quests — the ten mentor chains of the solo campaign: their table and records, the rules that accept and hand
// in their three missions, and one "LegacyMissionChains" instance per loaded era with its mentors, chronicle
// shrines, renegades, mentor modal and waypoint.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"

class Game;
class QNWorld;

class QNV15Quests : public engine::Node {
    BEHAVIOUR_CLASS(QNV15Quests, engine::Node)

    // One chain's mentor: the row index is the chain index.
    struct Person {
        int era = 0;
        std::string_view name;
        glm::dvec2 mentor;
        glm::dvec2 chronicle;
        std::string_view supply;
        std::string_view title;
        std::string_view renegade;
        // The slot of the tier's Legendary piece the chain pays (the equipment's mentor slots).
        std::string_view slot;
    };
    static constexpr int CHAINS = 10;
    static const std::array<Person, CHAINS>& people();

    // The save's keys repaired: the ten records {step -1..3, relic}, tracking -1..9, the counters and the list.
    static void ensure(Game& game);
    // Chain i's record (ensured); i outside 0..9 reads as a fresh record.
    static engine::Variant state_of(Game& game, int64_t i);
    static int64_t step(Game& game, int64_t i);
    static int tier(int64_t i) { return static_cast<int>(i / 2); }
    static int64_t required(int64_t i) { return 6 + 3 * tier(i); }
    static int64_t coins(int64_t i) { return 60 + 40 * tier(i); }
    static int64_t xp(int64_t i) { return 70 + 35 * tier(i); }
    // The chain's Legendary piece id.
    static std::string prize(int64_t i);
    // Missions done over all chains, 0..30.
    static int64_t completed(Game& game);
    // Renegades of chain i in the defeated list, 0..2.
    static int64_t kills(const Game& game, int64_t i);
    static std::string text(Game& game, int64_t i);
    static bool ready(Game& game, int64_t i);
    // Solo only, in the chain's era; true when the record changed.
    static bool accept(Game& game, int64_t i);
    static bool claim(Game& game, int64_t i);
    // The renegade's fixed creature id.
    static std::string guard_id(int64_t i, int j);

    // Builds the current era's mentors and shrines into the world's zone and spawns missing renegades.
    void setup(QNWorld& world);
    void restore(int64_t i);
    void chronicle(int64_t i);
    void dialogue(int64_t i);
    // The tracked chain's mentor or shrine, when its mentor stands in this era.
    std::optional<glm::vec3> target() const;

    std::map<int64_t, engine::NodeRef<engine::Node3D>> entries;
    std::map<int64_t, engine::NodeRef<engine::Node3D>> shrines;

private:
    QNWorld* world_ = nullptr;
    Game* game() const;
    void build_mentor(int64_t i);
    void build_shrine(int64_t i);
};
