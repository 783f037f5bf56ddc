// Game — the solo game's rules: values, XP, inventory, payment, skills, shop, food, travel, gear and crafting.
// Arena award receipts too. Online, the server owns these values, so each rule does nothing, refuses, or sends a
// request instead.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/utf8.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/items/progression.h"
#include "game/items/v19_progress.h"
#include "game/items/v25_weapons.h"
#include "game/items/v47_progress.h"
#include "game/items/v61_gear.h"
#include "game/items/v61_skills.h"
#include "game/items/v68_consumables.h"
#include "game/online/online.h"
#include "game/player/player.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;
using game_context::connected;
using records::holds;
using records::list_at;
using records::MAX_ITEM_COUNT;
using records::object_at;

namespace {

// Limits what one arena award can add: an award of 2500 XP counts as 1000.
constexpr int64_t MAX_AWARD_XP = 1000;
constexpr size_t MIN_RECEIPT_LENGTH = 4;
// The shop items that are also pieces of the player's look.
constexpr std::array<const char*, 3> COSMETIC_KEYS{"shirt", "helmet", "backpack"};
// The reward armour of each era tier, for awards above the player's progress.
constexpr std::array<const char*, 5> TIER_ARMORS{"leather", "bronze", "royal_armor", "modern_vest", "exo_armor"};

constexpr const char* ONLINE_PAY = "Resursele online se consumă prin acțiuni confirmate de server.";
constexpr const char* NO_COINS = "Nu ai suficiente monede. Misiunile și luptele oferă monede.";
constexpr const char* NO_FOOD = "Viață completă sau lipsesc fructele. Culege din tufele roșii.";
constexpr const char* ERA_CLOSED = "Rețeta aparține unei epoci încă nedescoperite.";
// Ends in a space because craft_equipment() appends the recipe's name.
constexpr const char* MISSING_MATERIALS = "Lipsesc materialele pentru ";
constexpr const char* AWARD_SAVED = "Recompensă Battle Royale salvată permanent.";

// True only while an arena node exists and runs locally. The rules test it apart from connected(),
// since the two can hold together.
bool local_arena(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return arena != nullptr && arena->local_active;
}

// Sends a request to the server; false when it could not be sent (the online world has said why).
bool send(const Game& game, const std::string& kind, const Variant& data) {
    auto* ledger = engine::find<Ledger>(game);
    return ledger != nullptr && ledger->request(kind, data);
}

// Called after gear or cosmetics change in the state, so that the figure in the world follows.
// Without a world or a player there is nothing to redraw.
void refresh_look(const Game& game) {
    if (QNWorld* world = QNWorld::of(game); world != nullptr && world->player) {
        world->player->refresh_cosmetics();
    }
}

// A game-data row of a table (weapons, armors, items), or null.
const Variant& data_row(const Game& game, const char* table, const std::string& id) {
    return engine::field(engine::field(game.data, table), id);
}

// The game data decides what is a weapon: an id without an object row in that table is not one,
// even if a save lists it.
bool is_weapon(const Game& game, const std::string& id) {
    return data_row(game, "weapons", id).is_object();
}
bool is_armor(const Game& game, const std::string& id) {
    return data_row(game, "armors", id).is_object();
}

// The count a cost asks for; a malformed or negative entry asks for nothing.
int64_t cost_count(const Variant& value) {
    // Clamping at zero keeps a negative cost from adding items when it is subtracted in pay().
    return std::max<int64_t>(0, engine::to_int(value));
}

const Variant& first_row(const Variant& rows, const std::string& id) {
    // Static, so the reference returned for "not found" stays valid after the call.
    static const Variant none;
    if (rows.is_array()) {
        for (const auto& row : rows) {
            // With duplicate ids the first row wins.
            if (engine::text_field(row, "id") == id) {
                return row;
            }
        }
    }
    return none;
}

std::string weapon_name(const Game& game, const std::string& id) {
    return engine::text_field(data_row(game, "weapons", id), "name", id);
}

// Grants the weapon, armour and item of an award on the record; gear above the record's best era tier is
// replaced by that tier's reward piece.
void grant_award_gear(const Game& game, Variant& record, const Variant& reward) {
    // The tier also indexes TIER_ARMORS below, so it has to stay within 0 to 4.
    const int tier = QNProgression::unlocked_tier(record);
    std::string weapon = engine::text_field(reward, "weapon");
    std::string armor = engine::text_field(reward, "armor");
    if (is_weapon(game, weapon) && QNProgression::item_tier(game, weapon) > tier) {
        // With a best tier of 2, a tier 4 weapon becomes "era2_legendary" and a tier 4 armour
        // becomes "royal_armor". Gear at or below tier 2 is granted as named.
        weapon = "era" + std::to_string(tier) + "_legendary";
    }
    if (is_armor(game, armor) && QNProgression::item_tier(game, armor) > tier) {
        armor = TIER_ARMORS[static_cast<size_t>(tier)];
    }
    // Checked against the data again because the id may have just been replaced. Unknown ids and
    // weapons already held add nothing, so the list gets no duplicates.
    if (Variant& weapons = list_at(record, "weapons"); is_weapon(game, weapon) && !holds(weapons, weapon)) {
        weapons.push_back(weapon);
    }
    if (Variant& armors = list_at(record, "armors"); is_armor(game, armor) && !holds(armors, armor)) {
        armors.push_back(armor);
    }
    const std::string rift = engine::text_field(reward, "rift");
    if (!rift.empty() && engine::has_field(engine::field(game.data, "items"), rift)) {
        Variant& inventory = object_at(record, "inventory");
        // Adds a single unit, and only of an item the data lists; the count stops at
        // MAX_ITEM_COUNT.
        engine::add_clamped(inventory, rift, 1, 0, MAX_ITEM_COUNT);
    }
}

// The receipt id of an award: its match id as text (a whole number reads as its digits).
std::string receipt_id(const Variant& match) {
    if (match.is_number_integer()) {
        return std::to_string(engine::to_int(match));
    }
    return engine::to_text(match);
}

} // namespace

// Computed from the state on each call, never stored. Solo at tier 2 with the "health" skill gives
// 100 + 60 + 25 = 185, and "vitality_2" makes it 205. The tier part is left out online and in a
// local arena.
double Game::max_hp() const {
    double value = 100.0;
    if (!connected(*this) && !local_arena(*this)) {
        value += 30.0 * QNProgression::unlocked_tier(state);
    }
    if (QNV61Skills::has_skill(state, "health")) {
        value += 25.0;
    }
    if (QNV19Progress::active(*this, "vitality_2")) {
        value += 20.0;
    }
    return value;
}

// The "athlete" skill replaces the base of 100 with 125, while the others add to it: with
// "beast_rider" and "endurance_2" as well, the result is 10 + 125 + 20 = 155.
double Game::max_stamina() const {
    double value = QNV61Skills::has_skill(state, "beast_rider") ? 10.0 : 0.0;
    value += QNV61Skills::has_skill(state, "athlete") ? 125.0 : 100.0;
    if (QNV19Progress::active(*this, "endurance_2")) {
        value += 20.0;
    }
    return value;
}

// The skill and the owned "blade" add up: 27 + 10 + 12 = 49 with both.
double Game::damage() const {
    double value = 27.0;
    if (QNV61Skills::has_skill(state, "damage")) {
        value += 10.0;
    }
    if (holds(engine::field(state, "owned"), "blade")) {
        value += 12.0;
    }
    return value;
}

void Game::award_xp(double amount, const std::string& source) {
    if (connected(*this)) {
        return;
    }
    // Read before the award, so that a level gained by it can be told from the difference.
    const int64_t level_before = engine::int_field(state, "level", 1);
    // Drops the fraction, so 12.9 counts as 12. NaN and infinity count as 0, because they have no
    // whole number to award.
    const double whole = std::isfinite(amount) ? std::trunc(amount) : 0.0;
    QNV47Progress::award(state, whole, source);
    const int64_t level = engine::int_field(state, "level", 1);
    if (level > level_before) {
        // Reaching a higher level heals fully. The maximum is worked out after the award, so it
        // already reflects the new state.
        state["hp"] = max_hp();
        say("LEVEL " + std::to_string(level) + " • +1 skill point", "ffd785");
        sound("Reward");
    }
    changed.emit();
}

void Game::add_item(const std::string& id, int64_t count) {
    if (connected(*this)) {
        return;
    }
    // A negative count takes items away. The result is held between 0 and MAX_ITEM_COUNT, so
    // removing 5 from 3 leaves 0.
    engine::add_clamped(object_at(state, "inventory"), id, count, 0, MAX_ITEM_COUNT);
    // Only a gain sets the flag, and nothing here clears it, so it still holds after the wood or
    // stone is spent.
    if (count > 0 && (id == "wood" || id == "stone")) {
        object_at(state, "flags")[id] = true;
    }
    // Runs after the count and flags are updated, so the story step sees them.
    advance();
    changed.emit();
}

std::string Game::item_name(const std::string& id) const {
    return engine::text_field(engine::field(data, "items"), id, id);
}

Variant Game::cost(const Variant& recipe) const {
    const Variant& base = engine::field(recipe, "cost");
    // A copy, so the discount below does not alter the recipe in the game data.
    Variant result = base.is_object() ? base : Variant::object();
    if (QNV61Skills::has_skill(state, "build")) {
        for (auto& [id, count] : result.items()) {
            // Takes a quarter off and rounds up, with 1 as the least: 5 gives 3.75 and so 4, while
            // 1 gives 0.75 and stays 1.
            count = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(engine::to_float(count) * 0.75)));
        }
    }
    return result;
}

bool Game::can_pay(const Variant& c) const {
    if (!c.is_object()) {
        // A cost that is not an object asks for nothing and can be paid.
        return true;
    }
    for (const auto& [id, count] : c.items()) {
        if (records::held(state, id) < cost_count(count)) {
            return false;
        }
    }
    return true;
}

bool Game::pay(const Variant& c) {
    if (connected(*this)) {
        say(ONLINE_PAY);
        return false;
    }
    // All entries are checked before any is taken, so a payment that falls short on one material
    // leaves the others untouched. It also keeps the subtraction below from going under zero.
    if (!can_pay(c)) {
        return false;
    }
    if (c.is_object()) {
        Variant& inventory = object_at(state, "inventory");
        for (const auto& [id, count] : c.items()) {
            inventory[id] = records::held(state, id) - cost_count(count);
        }
    }
    changed.emit();
    return true;
}

// Online this only sends a request; the local state is not changed here, and a request that cannot
// be sent gets no further handling.
void Game::unlock(const std::string& id) {
    if (connected(*this)) {
        send(*this, "v61_skill", Variant{{"id", id}});
        return;
    }
    // The same rule as the server's; solo its refusal is silent.
    if (!QNV61Skills::learn(state, id, data).empty()) {
        return;
    }
    // These two skills raise max_hp(), so learning one also fills the health up to the new
    // maximum.
    if (id == "health" || id == "vitality_2") {
        state["hp"] = max_hp();
    }
    sound("Reward");
    save_game(false);
    changed.emit();
}

void Game::buy(const std::string& id) {
    const Variant& row = first_row(engine::field(data, "shop"), id);
    // An unknown id and an item already owned both end here without a message or a charge.
    if (!row.is_object() || holds(engine::field(state, "owned"), id)) {
        return;
    }
    const int64_t price = engine::int_field(row, "price");
    const int64_t coins = engine::int_field(state, "coins");
    if (coins < price) {
        say(NO_COINS);
        return;
    }
    state["coins"] = coins - price;
    list_at(state, "owned").push_back(id);
    if (std::find(COSMETIC_KEYS.begin(), COSMETIC_KEYS.end(), id) != COSMETIC_KEYS.end()) {
        // A bought piece of clothing is put on at once; refresh_look() then shows it.
        object_at(state, "cosmetics")[id] = true;
    }
    refresh_look(*this);
    sound("Reward");
    save_game(false);
    changed.emit();
}

// Solo, true means the food was eaten; online, it means only that the request was sent. A local
// arena refuses food even while connected, which is why it is tested in both conditions.
bool Game::use_food() {
    const bool arena = local_arena(*this);
    if (connected(*this) && !arena) {
        return send(*this, "food", Variant::object());
    }
    if (arena) {
        return false;
    }
    const double limit = max_hp();
    const double hp = engine::float_field(state, "hp");
    Variant& inventory = object_at(state, "inventory");
    const int64_t food = records::held(state, "food");
    // One message covers both cases. Checking before the food is taken means none is wasted at
    // full health.
    if (hp >= limit || food <= 0) {
        say(NO_FOOD);
        return false;
    }
    inventory["food"] = food - 1;
    const double heal = QNV61Skills::healing(state, QNV19Progress::active(*this, "field_medic") ? 45.0 : 35.0);
    // Health stops at the limit: 110 with a limit of 130 and a heal of 35 ends at 130, not 145.
    state["hp"] = std::min(limit, hp + heal);
    sound("Reward", -18.0);
    say("+" + std::to_string(std::lround(heal)) + " viață");
    changed.emit();
    return true;
}

// The rift node decides and its answer is passed on; without that node the trip is refused.
bool Game::travel(int era) {
    auto* rifts = engine::find<V47Rifts>(*this);
    return rifts != nullptr && rifts->request(era);
}

bool Game::equip_weapon(const std::string& id) {
    // The weapon must be both owned and known to the game data, so an id left in a save without a
    // data row cannot be equipped.
    if (!holds(engine::field(state, "weapons"), id) || !is_weapon(*this, id)) {
        return false;
    }
    if (!QNV61Gear::can_equip(state, id)) {
        // Refused for lack of level; the message names the level that is needed.
        say(QNV68Consumables::level_message(static_cast<int>(QNV61Gear::equip_required(state, id))));
        return false;
    }
    const bool is_online = connected(*this);
    if (QNWorld* root = QNWorld::of(*this); is_online && root != nullptr && root->map_key == "battle") {
        V68Arena::local_weapon_switch(*this, id);
    }
    state["weapon"] = id;
    if (is_online) {
        auto* network = engine::find<V7Network>(*this);
        const auto& listed = network->WEAPONS;
        const auto at = std::find(listed.begin(), listed.end(), id);
        // The network takes a position in its own WEAPONS list rather than an id: the third entry
        // is sent as 2, and an id not listed as -1.
        network->choose_weapon(at == listed.end() ? -1 : static_cast<int>(at - listed.begin()));
    }
    refresh_look(*this);
    changed.emit();
    save_game(false);
    return true;
}

void Game::cycle_weapon() {
    const Variant& weapons = engine::field(state, "weapons");
    if (!weapons.is_array() || weapons.empty()) {
        return;
    }
    const std::string current = engine::text_field(state, "weapon");
    // Stays 0 when the current weapon is not in the list, so cycling then starts at the first one.
    // Otherwise the index wraps: with sword, axe, bow and staff, staff leads back to sword.
    size_t next = 0;
    for (size_t i = 0; i < weapons.size(); ++i) {
        if (engine::to_text(weapons[i]) == current) {
            next = (i + 1) % weapons.size();
            break;
        }
    }
    equip_weapon(engine::to_text(weapons[next]));
    // Reads the weapon back from the state, because equip_weapon() may have refused the switch;
    // the message then names the one still in hand.
    say("Armează: " + weapon_name(*this, engine::text_field(state, "weapon")));
}

bool Game::equip_armor(const std::string& id) {
    // Needs the armour to be owned; unlike weapons, there is no level check here and nothing is
    // sent to the server.
    if (local_arena(*this) || !holds(engine::field(state, "armors"), id)) {
        return false;
    }
    state["armor"] = id;
    state["v15_gear_mode"] = false;
    refresh_look(*this);
    changed.emit();
    save_game(false);
    return true;
}

bool Game::craft_equipment(const std::string& id) {
    if (connected(*this)) {
        // Online, supplies and the listed weapons go to the server, and the result says only
        // whether the request was sent. Any other id falls through to the checks below, where
        // pay() refuses online, so no local item is granted.
        if (id == "ammo" || id == "cell") {
            return send(*this, "v25_supply", Variant{{"id", id}});
        }
        if (std::find(QNV25Weapons::IDS.begin(), QNV25Weapons::IDS.end(), id) != QNV25Weapons::IDS.end()) {
            return send(*this, "v25_weapon", Variant{{"id", id}});
        }
    }
    if (local_arena(*this)) {
        return false;
    }
    if (!QNProgression::can_acquire(*this, id)) {
        say(ERA_CLOSED);
        return false;
    }
    const Variant& recipe = QNV25Weapons::recipe(data, id);
    if (recipe.empty()) {
        return false;
    }
    const bool weapon = is_weapon(*this, id);
    const bool armor = is_armor(*this, id);
    // Owned gear is turned away before payment, so no materials go into a second copy. Supplies
    // are not in this test and can be crafted again and again.
    if ((weapon && holds(engine::field(state, "weapons"), id)) ||
        (armor && holds(engine::field(state, "armors"), id)) ||
        (id == "shield" && engine::bool_field(state, "shield_owned"))) {
        return false;
    }
    // The last check, since it takes the materials: any new reason to refuse belongs above this
    // line.
    if (!pay(engine::field(recipe, "cost"))) {
        say(MISSING_MATERIALS + engine::text_field(recipe, "name"));
        return false;
    }
    if (weapon) {
        // Added to the list before equipping, because equip_weapon() and equip_armor() refuse what
        // is not owned. If the level is too low the weapon stays owned but not in hand, and the
        // craft still counts as done.
        list_at(state, "weapons").push_back(id);
        equip_weapon(id);
    } else if (armor) {
        list_at(state, "armors").push_back(id);
        equip_armor(id);
    } else if (id == "shield") {
        state["shield_owned"] = true;
        state["shield"] = true;
        refresh_look(*this);
    } else {
        // A recipe without an amount yields 1. Going through add_item() also applies the count
        // limit and lets the story advance.
        add_item(id, engine::int_field(recipe, "amount", 1));
    }
    sound("Build");
    save_game(false);
    changed.emit();
    return true;
}

bool Game::apply_arena_award(const Variant& reward) {
    const std::string receipt = receipt_id(engine::field(reward, "match"));
    // Counts characters, not bytes. Match 42 becomes "42" and is refused as too short, while 1042
    // passes.
    if (engine::utf8::length(receipt) < MIN_RECEIPT_LENGTH) {
        return false;
    }
    // During online play the award goes to the solo state set aside, so it outlives the online session.
    auto* online_node = dynamic_cast<QNOnline*>(online.get());
    const bool set_aside = online_node != nullptr && online_node->in_session;
    // The award is built on a copy and kept only once it is on disk: a failed write must leave the receipt
    // unclaimed so that the stored award can be delivered again.
    Variant record = set_aside ? online_node->saved_state : state;
    if (!record.is_object()) {
        return false;
    }
    Variant& claims = list_at(record, "arena_claims");
    // Makes a repeated delivery harmless: a receipt already on the record grants nothing more.
    if (holds(claims, receipt)) {
        return false;
    }
    claims.push_back(receipt);
    // Granted before the XP, so the tier limit on gear is judged by the progress made before this
    // award.
    grant_award_gear(*this, record, reward);
    const int64_t xp = std::clamp<int64_t>(engine::int_field(reward, "xp"), 0, MAX_AWARD_XP);
    QNV47Progress::award(record, static_cast<double>(xp), "boss");
    // Stamps the record with the current version before it is written, as a set-aside state may
    // carry another value.
    record["version"] = STATE_VERSION;
    if (!write_solo_record(record)) {
        return false;
    }
    (set_aside ? online_node->saved_state : state) = std::move(record);
    // Reached only after the write succeeded and the state in memory was replaced, so the message
    // that the award is saved holds true.
    say(AWARD_SAVED, "ffd176");
    changed.emit();
    return true;
}
