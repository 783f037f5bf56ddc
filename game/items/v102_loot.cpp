// QNV102Loot — enemy bag rarities by id, rarity crystals, loot chests, the ground under a bag and the variant looks.
#include "game/items/v102_loot.h"

#include <array>
#include <string_view>

#include "engine/core/hash.h"
#include "engine/physics/physics_space.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/items/progression.h"
#include "game/quests/v8_boss.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace QNV102Loot {

namespace {

// Rolls (the id's hash mod 1000) below a bound give its rarity, the first bound that holds; above them all
// the last rarity.
struct RollBound {
    // Exclusive: a roll equal to the bound moves on to the next one.
    uint32_t below;
    std::string_view rarity;
};
// Out of 1000 rolls, 0 to 59 are Legendary (6%), 60 to 599 Epic (54%) and the other 400 Rare
// (40%), so an elite never drops a Common bag.
constexpr std::array<RollBound, 2> ELITE_ROLLS{{{60, "Legendary"}, {600, "Epic"}}};
constexpr std::string_view ELITE_REST = "Rare";
// Rolls 0 to 2 are Legendary (0.3%), 3 to 27 Epic (2.5%), 28 to 149 Rare (12.2%) and the rest
// Common (85%).
constexpr std::array<RollBound, 3> ROLLS{{{3, "Legendary"}, {28, "Epic"}, {150, "Rare"}}};
constexpr std::string_view REST = "Common";

// Bounds must rise from first to last, as the first match wins; a larger bound placed early would
// hide the smaller ones after it.
template <size_t N>
std::string_view rolled(uint32_t roll, const std::array<RollBound, N>& bounds, std::string_view rest) {
    for (const RollBound& bound : bounds) {
        if (roll < bound.below) {
            return bound.rarity;
        }
    }
    return rest;
}

// Crystals added on top of what a row already holds. A rarity without an entry, such as "Common",
// adds none.
struct Crystals {
    std::string_view rarity;
    int64_t count;
};
constexpr std::array<Crystals, 3> RARITY_CRYSTALS{{{"Rare", 3}, {"Epic", 7}, {"Legendary", 14}}};

// What every chest holds before its rarity's crystals.
Variant chest_items() {
    return Variant{{"food", 3}, {"herb", 3}, {"crystal", 2}};
}

// A plain scan by id; a loot value that is not an array counts as empty.
bool lies_in_world(const Variant& loot, const std::string& id) {
    if (!loot.is_array()) {
        return false;
    }
    for (const Variant& row : loot) {
        if (engine::text_field(row, "id") == id) {
            return true;
        }
    }
    return false;
}

// The look pieces, in the rig's frame: a humanoid figure stands about 1.8 m tall, a beast carries its shoulders
// lower and further forward.
struct VariantFrame {
    // Points are given for the side with positive x only; decorate_variant mirrors them for the
    // other.
    glm::vec3 shoulder;
    glm::vec3 shoulder_size;
    glm::vec3 horn_base;
    glm::vec3 horn_tip;
};
constexpr VariantFrame HUMANOID_FRAME{
    {0.27f, 1.42f, 0.0f}, {0.2f, 0.12f, 0.24f}, {0.08f, 1.78f, -0.02f}, {0.2f, 2.02f, -0.08f}};
constexpr VariantFrame BEAST_FRAME{
    {0.26f, 0.95f, -0.3f}, {0.22f, 0.14f, 0.3f}, {0.09f, 1.2f, -0.7f}, {0.22f, 1.48f, -0.62f}};
constexpr float HORN_RADIUS = 0.07f;

} // namespace

std::string enemy_rarity(const QNCreature& enemy) {
    // Bosses are settled before the roll, so neither their id nor their elite field matters.
    if (enemy.is<QNV8Boss>()) {
        return "Legendary";
    }
    // Hashing the id instead of drawing a random number gives the same enemy id the same rarity
    // each time it is asked. A hash ending in 045 rolls 45: Legendary for an elite, Rare for
    // others.
    const uint32_t roll = engine::djb2(enemy.id) % 1000;
    return std::string(engine::bool_field(enemy.defn, "elite") ? rolled(roll, ELITE_ROLLS, ELITE_REST)
                                                               : rolled(roll, ROLLS, REST));
}

void upgrade_drop(const Game& game, Variant& row) {
    const std::string rarity = engine::text_field(row, "rarity");
    for (const Crystals& crystals : RARITY_CRYSTALS) {
        if (crystals.rarity == rarity && row.is_object()) {
            // The count is added, not set, so calling this twice on one row adds the crystals
            // twice. A Legendary chest starts with 2 and ends with 16, within the item cap.
            engine::add_clamped(records::object_at(row, "items"), "crystal", crystals.count, 0,
                                records::MAX_ITEM_COUNT);
        }
    }
    // Comes last, so the added crystals pass through the same era clean-up as the other items.
    QNProgression::normalize_drop(game, row);
}

Variant ground_position(QNWorld& world, const glm::vec3& point) {
    // Only the height is replaced; x and z stay as given, and so does y when there is neither a
    // hit nor a scene tree.
    glm::vec3 ground = point;
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(world);
    // The ray starts above the point, so a point sunk slightly below a surface still finds it. It
    // tests WORLD_LAYER only.
    const engine::RayHit hit = space != nullptr
                                   ? space->intersect_ray(point + glm::vec3(0.0f, GROUND_RAY_UP, 0.0f),
                                                          point - glm::vec3(0.0f, GROUND_RAY_DOWN, 0.0f), WORLD_LAYER)
                                   : engine::RayHit{};
    if (hit) {
        ground.y = hit.position.y;
    } else if (engine::SceneTree* tree = world.get_tree()) {
        // Terrain height is the fallback when the ray meets nothing or no physics space exists.
        ground.y = static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), point.x, point.z));
    }
    return engine::from_vec3(ground);
}

bool chest(QNWorld& world, const std::string& id, const glm::vec3& point, const std::string& rarity,
           const std::string& name) {
    Game* game = game_context::game_of(world);
    // The id works as a once-only key: a set flag of that name, or a row with that id still lying
    // in the world, prevents a second chest. An empty id is refused because it could not be told
    // apart from others.
    if (game == nullptr || id.empty() || engine::bool_field(engine::field(game->state, "flags"), id) ||
        lies_in_world(engine::field(game->state, "loot"), id)) {
        return false;
    }
    // The era is stored with the row, so a later clean-up judges the chest by the era it was
    // placed in. The position is stored as given, so a caller wanting it on the ground has to pass
    // such a point.
    Variant row{{"id", id},
                {"era", eras::current(game->state)},
                {"pos", engine::from_vec3(point)},
                {"rarity", rarity},
                {"name", name},
                {"items", chest_items()},
                {"gear", Variant::array()},
                {"chest", true}};
    // Has to run before the row is moved into the loot list, as the moved-from row must not be
    // used afterwards.
    upgrade_drop(*game, row);
    records::list_at(game->state, "loot").push_back(std::move(row));
    // Follows the insertion so that the refresh can already see the new row.
    world.refresh_loot();
    return true;
}

void decorate_variant(QNCreature& enemy) {
    // The tint decides whether there is a variant look at all: without it an elite gets no horns
    // and no "elite" meta here either.
    const std::string tint = engine::text_field(enemy.defn, "variant_tint");
    if (tint.empty()) {
        return;
    }
    engine::Node3D* rig = enemy.model.rig.get();
    // Pieces hang on the rig when there is one, in whose frame the offsets are given, and
    // otherwise on the creature itself.
    engine::Node* parent = rig != nullptr ? static_cast<engine::Node*>(rig) : &enemy;
    const VariantFrame& frame = enemy.humanoid ? HUMANOID_FRAME : BEAST_FRAME;
    const bool elite = engine::bool_field(enemy.defn, "elite");
    for (const float side : {-1.0f, 1.0f}) {
        // Flips x alone: the humanoid shoulder at 0.27 is placed at -0.27 and 0.27 with height and
        // depth unchanged. The size is not multiplied, since it must stay positive.
        const glm::vec3 mirror{side, 1.0f, 1.0f};
        QNVisual::ball(parent, frame.shoulder * mirror, frame.shoulder_size, Color::hex(tint))->name =
            "VariantShoulder";
        if (elite) {
            QNVisual::segment(parent, frame.horn_base * mirror, frame.horn_tip * mirror, HORN_RADIUS,
                              Color::hex(HORN_COLOR), true)
                ->name = "EliteHorn";
        }
    }
    // Set once after both sides are built, and left unset for other variants.
    if (elite) {
        enemy.set_meta("elite", true);
    }
}

} // namespace QNV102Loot
