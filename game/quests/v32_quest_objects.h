// QNV32QuestObjects — the solid quest objects of the step quests (a node per object, with its glow ring), and the
// statics around them: the object keys, the record of a finished step, the check that a step's object exists (in
// the loaded world for the local player, else in the validated quest manifest), the era load's upgrade of the
// quest markers, the audit of a loaded era and the waypoint over the tracked step quest.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace engine {
class MeshInstance3D;
}

class QNV32QuestObjects : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV32QuestObjects, engine::Node3D)

    // XP of a recorded step, and of a quest's closing step.
    static constexpr double STEP_XP = 20.0;
    static constexpr double CLOSING_XP = 80.0;

    // The interactable types that count as quest interactables; the older families get a legacy key.
    static constexpr std::array<std::string_view, 16> QUEST_TYPES{
        "v29_quest",           "v30_quest",       "v15_chronicle",    "v151_collectible",
        "v151_sarcophagus",    "v18_seal",        "v18_delivery",     "v8_relic",
        "adventure",           "mission",         "ancient",          "present_quest",
        "v25_industrial_stop", "v26_london_stop", "v32_nexus_object", "v32_nexus_quest"};

    // The glow ring shows while the local player is this near, checked this often.
    static constexpr double GLOW_PERIOD = 0.15;
    static constexpr float GLOW_RADIUS_M = 15.0f;
    // The world map's extent: an object beyond it cannot be reached.
    static constexpr float SPAWN_LIMIT_X = 336.0f;
    static constexpr float SPAWN_LIMIT_Z = 320.0f;
    // The waypoint's grids and heights by the distance to the goal.
    static constexpr float FAR_M = 500.0f;
    static constexpr float NEAR_M = 50.0f;
    static constexpr float FAR_GRID_M = 120.0f;
    static constexpr float NEAR_GRID_M = 24.0f;
    static constexpr float HIGH_M = 10.0f;
    static constexpr float LOW_M = 3.0f;

    // "v<version>:<id>:<step>".
    static std::string key(int64_t version, std::string_view id, int64_t step);
    // The object kind a step text asks for ("valve", "book", ...); "cristal" when nothing matches.
    static std::string kind(std::string_view text);

    // Records a done step in the record's quest items when its text fetches something, and awards its XP; the
    // closing step clears the quest's items.
    static void record(engine::Variant& s, int64_t version, const std::string& id, int64_t step, std::string_view title,
                       bool complete = false);

    // Adds a reward to the number under key within cap; a number already above the cap stays as it is.
    static void add_capped(engine::Variant& record, std::string_view key, int64_t amount, int64_t cap);
    // The same for an inventory stack and the one-stack cap.
    static void add_stack(engine::Variant& s, std::string_view item, int64_t amount);

    // The manifest of validated object keys, and how it is read: it is outside input.
    static std::filesystem::path manifest_path();
    static constexpr engine::ParseLimits MANIFEST_LIMITS{.max_bytes = 64u << 10, .max_depth = 4};
    // The manifest's `validated` holds true for key.
    static bool validated(const engine::Variant& manifest, std::string_view key);

    // Where a step's object is looked for. The local player's steps (solo, or a personal host's own player) are
    // checked in its loaded world; every other player's against the manifest, since the host's era need not
    // hold the object of a remote player's step.
    struct Check {
        const QNWorld* world = nullptr;
        std::filesystem::path manifest = manifest_path();
    };
    // "" when the step's object exists and can be used, else the refusal.
    static std::string validate_step(int64_t version, std::string_view id, int64_t step, const Check& check);

    // A box of size s and colour c at p under n, never cut off by view distance; with col also a static box
    // collider of the same size and place.
    static engine::MeshInstance3D* block(engine::Node* n, const glm::vec3& p, const glm::vec3& s,
                                         const engine::Color& c, bool col = false);
    // A quest object at world point p in w's zone: its metas, the kind's shape, the title label and the
    // interaction entry.
    static QNV32QuestObjects* create_object(QNWorld& w, const std::string& object_key, const glm::vec3& p,
                                            const std::string& object_kind, const std::string& title,
                                            const std::string& interaction, int64_t era,
                                            const std::string& quest_id = "", int64_t step = 1);
    // Turns the step quests' markers into quest objects (guides keep their node) and keys the other quest
    // interactables; runs once per era load, after the builders that place markers.
    static void upgrade(QNWorld& w);

    // The audit of a loaded era's quest objects.
    struct AuditError {
        std::string code;
        std::string id;
        bool operator==(const AuditError&) const = default;
    };
    struct Audit {
        std::vector<std::string> checked;
        std::vector<AuditError> errors;
        bool valid = true;
    };
    static Audit validator(const QNWorld& w);

    // Where the waypoint goes for a goal seen from the player: snapped to a coarse grid far away, over the
    // goal near it.
    static glm::vec3 marker_point(const glm::vec3& goal, const glm::vec3& player);
    // Moves the world's waypoint over the tracked step quest's next point, online too; leaves it alone when no
    // step quest is tracked or off the world map.
    static void marker(QNWorld& w);

    // ---- The Nexus services: the crystal quest, the market and the personal storage (v32_quest_objects_nexus.cpp)
    // ---- Lyra, who gives the quest and takes the crystal back, and the crystal's pedestal, on the Nexus map.
    static constexpr glm::dvec3 LYRA{-11.0, 0.16, 23.0};
    static constexpr glm::dvec3 CRYSTAL{56.0, 0.15, 21.0};
    static constexpr double QUEST_REACH_M = 4.3;
    static constexpr int64_t QUEST_COINS = 75;
    static constexpr double QUEST_XP = 80.0;
    // The market's goods, one unit at a time.
    static constexpr std::array<std::string_view, 5> GOODS{"wood", "stone", "metal", "food", "crystal"};
    static constexpr int64_t BUY_PRICE = 5;
    static constexpr int64_t SELL_PRICE = 2;

    // Crystal quest step 0 (accept), 1 (take the crystal) or 2 (hand it in) for a player at p; "" or the refusal.
    static std::string nexus_apply(engine::Variant& s, int64_t step, const glm::dvec3& p);
    // Buys (buy) or sells one unit of a good.
    static std::string trade_apply(engine::Variant& s, const std::string& item, bool buy);
    // Moves count units of an item of the item table between the backpack and the storage; count is the value as
    // sent, so a real number is refused.
    static std::string storage_apply(engine::Variant& s, const std::string& item, bool deposit,
                                     const engine::Variant& count = 1);
    static std::string storage_apply(engine::Variant& s, const std::string& item, bool deposit,
                                     const engine::Variant& count, const engine::Variant& item_table);
    // The client's modals and the actions of their buttons.
    static void nexus_menu();
    static void market_menu();
    static void trade(const std::string& item, bool buy);
    static void storage_menu();
    static void storage(const std::string& item, bool deposit, int64_t count = 1);
    // The storage modal's quantity per item, remembered until the program ends.
    static inline std::map<std::string, int64_t> transfer_amounts;

    // Builds the kind's shape on this object: the solid box with its collider, the decoration, the hidden glow.
    void make(const std::string& object_kind);

    // The flat ring at the object's foot, and the time to the next proximity check.
    engine::NodeRef<engine::MeshInstance3D> glow;
    double clock = 0.0;

protected:
    void _enter_tree() override;
    void _process(double delta) override;
};
