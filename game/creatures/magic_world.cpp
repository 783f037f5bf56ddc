// QNMagicWorld — springs, runes, supply clusters and icons.
#include "game/creatures/magic_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/academy_text.h"
#include "game/creatures/creature.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/scenery/frontier.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace QNMagicWorld {

namespace {

// Heights added to the sampled terrain height: springs sit almost flush, the rune stones a little
// higher, and the guards start highest, 0.2 above the ground at their own spot rather than the
// rune's.
constexpr float SPRING_LIFT = 0.07f;
constexpr float RUNE_LIFT = 0.1f;
constexpr float GUARD_LIFT = 0.2f;
constexpr int SPRING_ROCKS = 9;
constexpr float SPRING_ROCK_RING = 1.5f;
// Supply draws: the square they are drawn in, and what keeps a point out.
constexpr double SUPPLY_X = 233.0;
// The z range is not centred like the x range: it runs from -223 to 231, while x runs from -233 to
// 233.
constexpr double SUPPLY_Z_LOW = -223.0;
constexpr double SUPPLY_Z_HIGH = 231.0;
// Half the side of a square around the origin that gets no supplies. The larger of |x| and |z|
// decides, so (80, 84) is refused and (80, -90) passes.
constexpr double CENTRAL = 85.0;
constexpr double SUPPLY_RIVER_GAP = 12.0;
constexpr double SUPPLY_SITE_GAP = 17.0;
constexpr double SUPPLY_LOWEST = 0.4;
constexpr double SUPPLY_HIGHEST = 24.0;
// Counted on the draw index, so of the 72 draws only 0, 9, 18 and so on to 63 can bring an animal:
// eight at most, and fewer when some of those points are refused.
constexpr int WILD_EVERY = 9;
// Picked by draw index modulo six, so draw 8 gives "herb". Refused draws use up their turn too,
// hence the kinds need not come out even.
constexpr std::array<const char*, 6> SUPPLIES{"wood", "stone", "herb", "crystal", "food", "metal"};
constexpr std::array<const char*, 3> RUNE_TEXTS{"Runa ascunsă • descoperă", "Runa pădurii • oferă 3 plante",
                                                "Runa străjerilor • învinge cei 2 paznici"};
// Indexed by era, one kind for each of eras 0 to 2.
constexpr std::array<const char*, 3> GUARD_KINDS{"raptor", "raider", "soldier"};
constexpr std::array<glm::vec2, 2> GUARD_OFFSETS{{{-5.0f, 3.0f}, {5.0f, 3.0f}}};
constexpr std::array<std::string_view, 8> MARKED_TYPES{"adventure", "mission", "arena",   "local",
                                                       "npc",       "shop",    "academy", "terminal"};
// Rune rewards: each rune, and the era's last one on top.
constexpr int64_t RUNE_COINS = 25;
// The rune that completes an era earns both sets: 25 + 100 coins and 2 + 6 crystals.
constexpr int64_t RUNE_CRYSTALS = 2;
constexpr double RUNE_XP = 35.0;
constexpr int64_t ALL_RUNES_COINS = 100;
constexpr int64_t ALL_RUNES_CRYSTALS = 6;
constexpr int HERBS = 3;

// Null while the world is outside a scene tree; build() then places nothing.
QNTerrainState* terrain(QNWorld& w) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr ? &tree->service<QNTerrainState>() : nullptr;
}

bool flagged(const Game& game, const std::string& flag) {
    return engine::bool_field(engine::field(game.state, "flags"), flag);
}

// The vec2 holds world x and z, so at.y is a z coordinate and the height comes from the terrain.
// w.zone is used unchecked here; build() has already made sure it exists.
engine::Node3D* spring(QNWorld& w, QNTerrainState& ground, glm::vec2 at) {
    auto* node = w.zone->add_new<engine::Node3D>("ManaSpring");
    const glm::vec3 p(at.x, static_cast<float>(QNTerrain::height_at(ground, at.x, at.y)) + SPRING_LIFT, at.y);
    node->set_position(p);
    QNVisual::mesh(node, "cylinder", {0.0f, 0.0f, 0.0f}, {3.0f, 0.12f, 3.0f}, Color::hex("8845c9"), 0.8f);
    // Nine rocks stand 40 degrees apart on a circle of radius 1.5 around the pool.
    for (int k = 0; k < SPRING_ROCKS; ++k) {
        const float a = static_cast<float>(k) * 2.0f * 3.14159265f / static_cast<float>(SPRING_ROCKS);
        auto* rock =
            QNVisual::mesh(node, "rock", {std::cos(a) * SPRING_ROCK_RING, 0.0f, std::sin(a) * SPRING_ROCK_RING},
                           {0.7f, 0.45f, 0.7f}, Color::white());
        QNMaterials::apply(rock, 2, Color::hex("aa97c1"), 0.5f);
    }
    for (const float x : {-0.28f, 0.0f, 0.28f}) {
        QNVisual::mesh(node, "cone", {x, 0.42f, -0.9f}, {0.24f, 0.8f, 0.24f}, Color::hex("bd82ff"), 1.2f);
    }
    icon(node, "spring", {0.0f, 1.9f, 0.0f});
    // The spring is registered twice: as a bare position in mana_springs and as an interactable
    // with its text. A new way of placing springs has to fill both lists.
    w.mana_springs.push_back(p);
    w.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(node), Variant{{"type", "mana_spring"}, {"text", std::string(SPRING_TEXT)}}});
    return node;
}

void springs(QNWorld& w, QNTerrainState& ground) {
    for (const glm::vec2 at : SPRINGS) {
        spring(w, ground, at);
    }
    for (const glm::vec2 site : QNFrontier::SITES) {
        spring(w, ground, site + SITE_SPRING_OFFSET);
    }
}

// Saved flags decide how each rune looks, so the game state has to be loaded before this runs. A
// collected rune keeps its stone, icon and interactable and loses only its crystal; using it again
// gets the "already discovered" reply from collect_rune().
void runes(QNWorld& w, QNTerrainState& ground, const Game& game, int era) {
    for (int i = 0; i < RUNES_PER_ERA; ++i) {
        const glm::vec2 at = RUNES[static_cast<size_t>(i)];
        const std::string id = rune_id(era, i);
        const bool collected = flagged(game, id);
        auto* node = w.zone->add_new<engine::Node3D>("MagicRune");
        const glm::vec3 p(at.x, static_cast<float>(QNTerrain::height_at(ground, at.x, at.y)) + RUNE_LIFT, at.y);
        node->set_position(p);
        QNVisual::mesh(node, "rock", {0.0f, 0.0f, 0.0f}, {2.4f, 1.0f, 2.2f}, Color::hex("9691a2"));
        auto* crystal =
            QNVisual::mesh(node, "cone", {0.0f, 1.35f, 0.0f}, {0.55f, 1.4f, 0.55f}, Color::hex("bb7bed"), 1.2f);
        crystal->name = std::string(CRYSTAL);
        crystal->set_visible(!collected);
        icon(node, "rune", {0.0f, 2.6f, 0.0f});
        w.interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", "magic_rune"},
                                                                                  {"id", id},
                                                                                  {"variant", i},
                                                                                  {"crystal", std::string(CRYSTAL)},
                                                                                  {"text", RUNE_TEXTS[i]}}});
        // Only the third rune is guarded, and once it is collected its guards do not come back
        // when the world is built again.
        if (i != 2 || collected) {
            continue;
        }
        for (size_t g = 0; g < GUARD_OFFSETS.size(); ++g) {
            const glm::vec2 q = at + GUARD_OFFSETS[g];
            const float y = static_cast<float>(QNTerrain::height_at(ground, q.x, q.y)) + GUARD_LIFT;
            // The clamp keeps the index inside the three kinds whatever era is passed. The
            // creature's id, such as "v6_rune_1_2_guard_0", is what collect_rune() searches by
            // prefix, so the "_guard_" part must match there.
            w.spawn_creature(GUARD_KINDS[static_cast<size_t>(std::clamp(era, 0, 2))],
                             id + "_guard_" + std::to_string(g), {q.x, y, q.y});
        }
    }
}

// Sites are (x, z) pairs while outposts and camps are 3D points, so the first passes s.y and the
// others s.z. A point exactly 17 away is still accepted.
bool near_site(double x, double z) {
    const auto within = [x, z](double sx, double sz) {
        return QNTerrain::flat_distance(x, z, sx, sz) < SUPPLY_SITE_GAP;
    };
    return std::ranges::any_of(QNFrontier::SITES, [&](glm::vec2 s) { return within(s.x, s.y); }) ||
           std::ranges::any_of(QNTerrain::OUTPOSTS, [&](const glm::vec3& s) { return within(s.x, s.z); }) ||
           std::ranges::any_of(QNTerrain::CAMPS, [&](const glm::vec3& s) { return within(s.x, s.z); });
}

// The seed depends on the era alone, for example 60871 + 2 * 73 = 61017 for era 2, so every build
// of an era draws the same points. Changing the seed, the ranges or the order of the draws moves
// the clusters while their ids stay the same.
void supplies(QNWorld& w, QNTerrainState& ground, int era) {
    engine::Rng rng(SUPPLY_SEED + SUPPLY_SEED_STEP * static_cast<uint64_t>(era));
    for (int i = 0; i < SUPPLY_DRAWS; ++i) {
        // Both draws happen for every point, kept or not, so each point's place is fixed by its index.
        const double x = rng.range_float(-SUPPLY_X, SUPPLY_X);
        const double z = rng.range_float(SUPPLY_Z_LOW, SUPPLY_Z_HIGH);
        const double h = QNTerrain::height_at(ground, x, z);
        // Refuses the central square, the river's banks, the surroundings of sites, outposts and
        // camps, and ground that is too low or too high. The bounds themselves pass: a height of
        // exactly 0.4 or 24 is kept.
        if (std::max(std::abs(x), std::abs(z)) < CENTRAL || std::abs(x - QNTerrain::river_x(z)) < SUPPLY_RIVER_GAP ||
            near_site(x, z) || h < SUPPLY_LOWEST || h > SUPPLY_HIGHEST) {
            continue;
        }
        // The tests above use height_at, but the cluster is set on surface_height.
        const glm::vec3 p(static_cast<float>(x), static_cast<float>(QNTerrain::surface_height(ground, x, z)),
                          static_cast<float>(z));
        // Named by draw index, not by a count of kept points: draw 13 of era 1 is "1_13" even if
        // earlier draws were refused. Tightening a test therefore does not rename the other
        // clusters.
        const std::string suffix = std::to_string(era) + "_" + std::to_string(i);
        w.resource("v6_supply_" + suffix, SUPPLIES[static_cast<size_t>(i) % SUPPLIES.size()], p, 4, 3);
        // Reached only for kept points, so an animal always comes with a cluster, offset 3 in both
        // x and z from it.
        if (i % WILD_EVERY == 0) {
            w.spawn_creature(era == 2 ? "drone" : "deer", "v6_wild_" + suffix, p + glm::vec3(3.0f, 0.2f, 3.0f));
        }
    }
}

// Marks what is in the interactables list at this moment; entries added later get no icon. Springs
// and runes carry types outside MARKED_TYPES, so they keep just the icon they were built with.
void mark_characters(QNWorld& w) {
    for (const NodeEntry& entry : w.interactables) {
        const std::string type = engine::text_field(entry.data, "type");
        if (engine::Node3D* node = entry.node.get(); node != nullptr && records::listed(MARKED_TYPES, type)) {
            icon(node, type == "arena" ? "enemy" : "quest", {0.0f, 2.1f, 0.0f});
        }
    }
}

// A living creature of the zone whose id begins with the prefix.
bool alive_with_prefix(const QNWorld& w, const std::string& prefix) {
    // Dead creatures and those waiting for deletion do not count, nor do empty references or nodes
    // that are not creatures. With no match at all the answer is false, so a rune whose guards are
    // gone from the list can be taken.
    return std::ranges::any_of(w.enemies, [&prefix](const engine::NodeRef<engine::Node>& ref) {
        const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
        return creature != nullptr && !creature->dead && !creature->is_queued_for_deletion() &&
               creature->id.starts_with(prefix);
    });
}

int collected_in_era(const Game& game, int era) {
    int count = 0;
    for (int i = 0; i < RUNES_PER_ERA; ++i) {
        count += flagged(game, rune_id(era, i)) ? 1 : 0;
    }
    return count;
}

} // namespace

// Era 1, index 2 gives "v6_rune_1_2". The string is a key in the saved flags, so another format
// would make runes already collected look untouched.
std::string rune_id(int era, int index) {
    return "v6_rune_" + std::to_string(era) + "_" + std::to_string(index);
}

engine::IconSprite* icon(engine::Node* parent, const std::string& id, const glm::vec3& position) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* sprite = parent->add_new<engine::IconSprite>("Icon_" + id);
    sprite->set_texture(engine::IconSprite::image(QNUI::icon_path(id)));
    sprite->set_position(position);
    return sprite;
}

void build(QNWorld& world, int era) {
    const Game* game = game_context::game_of(world);
    QNTerrainState* ground = terrain(world);
    // Checked once for all the helpers below, which use the zone and the terrain without testing
    // them again.
    if (world.zone.get() == nullptr || game == nullptr || ground == nullptr) {
        return;
    }
    springs(world, *ground);
    runes(world, *ground, *game, era);
    supplies(world, *ground, era);
    mark_characters(world);
}

// Every refusal comes before the flag is set and the rewards are paid. The herbs are taken
// earlier, but only for variant 1, which the guard check for variant 2 cannot refuse afterwards.
bool collect_rune(QNWorld& world, NodeEntry& entry) {
    Game* game = game_context::game_of(world);
    if (game == nullptr) {
        return false;
    }
    const std::string id = engine::text_field(entry.data, "id");
    if (flagged(*game, id)) {
        game->say(std::string(ALREADY));
        return false;
    }
    const int64_t variant = engine::int_field(entry.data, "variant");
    if (variant == 1) {
        // Two herbs are refused; three pass and leave none.
        if (academy_text::held(*game, "herb") < HERBS) {
            game->say(std::string(HERBS_NEEDED));
            return false;
        }
        engine::add_clamped(records::object_at(game->state, "inventory"), "herb", -HERBS, 0, records::MAX_ITEM_COUNT);
    }
    if (variant == 2 && alive_with_prefix(world, id + "_guard_")) {
        game->say(std::string(GUARDS_LIVE));
        return false;
    }
    // Set before collected_in_era() runs, so that the count below includes this rune.
    records::object_at(game->state, "flags")[id] = true;
    engine::Node3D* node = entry.node.get();
    // The node may be gone; the rune then still counts and pays, just without the hidden crystal
    // and the burst.
    if (node != nullptr) {
        if (auto* crystal = dynamic_cast<engine::Node3D*>(
                node->find_child(engine::text_field(entry.data, "crystal", CRYSTAL), false))) {
            crystal->set_visible(false);
        }
    }
    // Mana is set to full, not added to.
    game->state["mana"] = 100.0;
    engine::add_clamped(game->state, "coins", RUNE_COINS, 0, records::MAX_COINS);
    game->add_item("crystal", RUNE_CRYSTALS);
    game->award_xp(RUNE_XP);
    // The era is read from the game state, not from the rune's id. The bonus comes when the count
    // reaches three, and since a flagged rune is refused at the top, the same rune cannot trigger
    // it again.
    const int count = collected_in_era(*game, eras::current(game->state));
    if (count == RUNES_PER_ERA) {
        engine::add_clamped(game->state, "coins", ALL_RUNES_COINS, 0, records::MAX_COINS);
        game->add_item("crystal", ALL_RUNES_CRYSTALS);
    }
    if (node != nullptr) {
        world.burst(node->global_position() + glm::vec3(0.0f, 1.4f, 0.0f), Color::hex("c690ff"), 12);
    }
    // Saving comes after the flag and all rewards, so the save holds them together.
    game->save_game(false);
    game->changed.emit();
    game->say(academy_text::fill(RECOVERED, count), "d9b4ff");
    return true;
}

} // namespace QNMagicWorld
