// QNAcademy — the magic element items: each element's effect, applied from the backpack.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/academy.h"
#include "game/creatures/academy_text.h"
#include "game/items/progression.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNAcademy {

namespace {

// Bounds both reading and writing of gear levels, so a stored level outside 0 to 3 is pulled back
// into that range whenever this file touches it.
constexpr int64_t TOP_LEVEL = 3;
constexpr double MANA_FULL = 100.0;
constexpr double CRYSTAL_MANA = 50.0;
constexpr double DEW_HEALTH = 45.0;
constexpr int64_t OLD_GOLD = 25;
// Hides the 120-round constant of the same name in the enclosing namespace, but only inside this
// unnamed namespace, where the rune's effect gets 30. Code placed after the unnamed namespace
// could not use the bare name, because both constants would match.
constexpr int64_t RIFLE_ROUNDS = 30;
constexpr int64_t SEED_WOOD = 2;
constexpr int64_t SECRET_STARS = 2;
constexpr int64_t SECRET_COINS = 100;
// The seed's tree grows this far from the player in +x and +z.
constexpr float TREE_OFFSET = 2.0f;

// Reads the level without creating an entry; the last argument, 0, is the fallback for a value
// that can't be read as a number.
int64_t level(const Game& game, const std::string& weapon) {
    return engine::clamped_int(engine::field(engine::field(game.state, "gear_levels"), weapon), 0, TOP_LEVEL, 0);
}

// An empty weapon id does nothing, which keeps a blank key out of gear_levels when the save names
// no equipped weapon.
void set_level(Game& game, const std::string& weapon, int64_t value) {
    if (!weapon.empty()) {
        records::object_at(game.state, "gear_levels")[weapon] = std::clamp<int64_t>(value, 0, TOP_LEVEL);
    }
}

// Relies on the clamp in set_level to stop at the top: level 2 becomes 3, and level 3 asks for 4
// but is stored as 3.
void raise(Game& game, const std::string& weapon) {
    set_level(game, weapon, level(game, weapon) + 1);
}

std::string equipped(const Game& game) {
    return engine::text_field(game.state, "weapon");
}

bool owns(const Variant& state, const char* list, std::string_view id) {
    return records::holds(engine::field(state, list), id);
}

void set_flag(Game& game, const std::string& flag) {
    records::object_at(game.state, "flags")[flag] = true;
}

void add_coins(Game& game, int64_t amount) {
    engine::add_clamped(game.state, "coins", amount, 0, records::MAX_COINS);
}

// Tries the candidates from first choice to last and stops at the first one the progression rules
// allow, so the order of the list is the ranking. Leather remains when neither passes.
void best_armour(Game& game) {
    std::string id = "leather";
    for (const char* candidate : {"knight", "bronze"}) {
        if (QNProgression::can_acquire(game, candidate)) {
            id = candidate;
            break;
        }
    }
    Variant& armours = records::list_at(game.state, "armors");
    // The armour is listed only if it isn't there yet, so repeated use adds no duplicates. It
    // joins the list before being equipped.
    if (!records::holds(armours, id)) {
        armours.push_back(id);
    }
    game.equip_armor(id);
}

// A tree that is not saved, at the ground beside the player.
void grow_tree(Game& game) {
    // Every pointer is checked before anything is built. Without a world, player, zone or scene
    // tree no tree grows, yet the seed's effect still carries on and gives its wood.
    auto* world = QNWorld::of(game);
    const QNPlayer* player = world != nullptr ? world->player.get() : nullptr;
    engine::SceneTree* tree = game.get_tree();
    if (player == nullptr || world->zone.get() == nullptr || tree == nullptr) {
        return;
    }
    const glm::vec3 at = ground(*world, player->global_position() + glm::vec3(TREE_OFFSET, 0.0f, TREE_OFFSET));
    // The node belongs to the zone, so it shares the zone's lifetime, not the player's.
    auto* node = world->zone->add_new<engine::Node3D>("V7LifeTree");
    node->set_position(at);
    // The clock's milliseconds serve as the seed, so trees planted at different moments can differ
    // in shape.
    QNDetail::tree(node, static_cast<uint32_t>(tree->clock().ticks_msec()));
}

// The effect of one element: true when it took effect, false (having said why) when refused.
using Effect = std::function<bool(Game&)>;

// Returns true so that a flag-only element can hand this result straight back as its own success.
bool blessing(Game& game, const std::string& flag) {
    set_flag(game, flag);
    return true;
}

// Built once, on the first call, and shared afterwards. The handlers capture nothing and work only
// on the game passed in, so the table holds no state of a particular game. A handler that returns
// true costs the player one item, so a refusal must return false before it changes anything.
const std::map<std::string, Effect, std::less<>>& effects() {
    static const std::map<std::string, Effect, std::less<>> table = {
        {"cristal_mana",
         [](Game& g) {
             // The sum is capped at full: 80 mana plus 50 gives 100, while 30 gives 80.
             g.state["mana"] = std::min(MANA_FULL, engine::float_field(g.state, "mana") + CRYSTAL_MANA);
             return true;
         }},
        {"roua_elfica",
         [](Game& g) {
             // The cap is asked from the game at the moment of use, unlike the fixed mana cap.
             g.state["hp"] = std::min(g.max_hp(), engine::float_field(g.state, "hp") + DEW_HEALTH);
             return true;
         }},
        {"aur_vechi",
         [](Game& g) {
             add_coins(g, OLD_GOLD);
             return true;
         }},
        {"lemn_astral",
         [](Game& g) {
             raise(g, "staff");
             return true;
         }},
        {"fier_meteoric",
         [](Game& g) {
             raise(g, equipped(g));
             return true;
         }},
        {"os_titan",
         [](Game& g) {
             // The first use hands over the weapon itself; its level rises only on a use when it
             // is already owned.
             if (owns(g.state, "weapons", "mace")) {
                 raise(g, "mace");
             } else {
                 QNProgression::grant_weapon(g, "mace");
             }
             return true;
         }},
        {"runa_automatului",
         [](Game& g) {
             if (owns(g.state, "weapons", "rifle")) {
                 raise(g, "rifle");
             } else {
                 QNProgression::grant_weapon(g, "rifle");
                 // The rounds come only with a newly granted rifle. Arrows replace them while ammo
                 // can't be acquired yet.
                 g.add_item(QNProgression::can_acquire(g, "ammo") ? "ammo" : "arrow", RIFLE_ROUNDS);
             }
             return true;
         }},
        {"piatra_lunii",
         [](Game& g) {
             best_armour(g);
             return true;
         }},
        {"miez_furtuna", [](Game& g) { return blessing(g, "v7_miez_furtuna"); }},
        {"inima_ghetii", [](Game& g) { return blessing(g, "v7_inima_ghetii"); }},
        {"solz_lava", [](Game& g) { return blessing(g, "v7_solz_lava"); }},
        {"pana_grifon", [](Game& g) { return blessing(g, "v7_pana_grifon"); }},
        {"amuleta_cascadei", [](Game& g) { return blessing(g, "v7_amuleta_cascadei"); }},
        {"tesatura_umbrei", [](Game& g) { return blessing(g, "v7_tesatura_umbrei"); }},
        {"cenusa_fenix", [](Game& g) { return blessing(g, "v7_rebirth"); }},
        {"samanta_vietii",
         [](Game& g) {
             grow_tree(g);
             g.add_item("lemn_astral", SEED_WOOD);
             return true;
         }},
        {"sigiliu_academiei",
         [](Game& g) {
             // An unreadable lesson count falls back to 0 and is therefore refused. The check
             // comes before the staff is touched, so a refused seal changes nothing and stays in
             // the backpack.
             if (engine::clamped_int(engine::field(g.state, "learned_spells"), 0, LESSONS, 0) < LESSONS) {
                 g.say(std::string(SEAL_EARLY));
                 return false;
             }
             set_level(g, "staff", TOP_LEVEL);
             return true;
         }},
        {"stea_cazuta",
         [](Game& g) {
             set_level(g, equipped(g), TOP_LEVEL);
             return true;
         }},
        {"firul_timpului",
         [](Game& g) {
             // The flag makes this a single reward per save: once it is set, later threads are
             // refused and kept.
             if (engine::bool_field(engine::field(g.state, "flags"), "v7_secret")) {
                 g.say(std::string(SECRET_FOUND));
                 return false;
             }
             set_flag(g, "v7_secret");
             g.add_item("stea_cazuta", SECRET_STARS);
             add_coins(g, SECRET_COINS);
             return true;
         }},
    };
    return table;
}

} // namespace

// Checks run from cheapest refusal to the effect itself: item held, online limit, known effect,
// then the handler. Each failure returns before the item is taken.
bool use_element(Game& game, const std::string& id) {
    if (academy_text::held(game, id) < 1) {
        return false;
    }
    // This has to precede the table lookup, since the crystal's handler would otherwise raise mana
    // locally while connected.
    if (id == "cristal_mana" && game_context::connected(game)) {
        game.say(std::string(ONLINE_MANA));
        return false;
    }
    const auto effect = effects().find(id);
    if (effect == effects().end()) {
        game.say(std::string(MATERIAL));
        return false;
    }
    if (!effect->second(game)) {
        return false;
    }
    // The item is removed only after the effect succeeded, and before the save, so the saved state
    // holds the effect and the reduced count together. Listeners to the changed signal also see
    // the final count.
    engine::add_clamped(records::object_at(game.state, "inventory"), id, -1, 0, records::MAX_ITEM_COUNT);
    game.save_game(false);
    game.changed.emit();
    game.say(std::string(USED) + game.item_name(id));
    return true;
}

} // namespace QNAcademy
