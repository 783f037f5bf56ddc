// V9WorldKinds — the kinds the world ledger applies to an account itself, in one table with their gates. Every
// check of a handler runs before its first change, so a refused kind leaves the account as the gates left it.
#include "game/online/v9_world_ledger_kinds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/creatures/academy.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v22_spells.h"
#include "game/items/v15_equipment.h"
#include "game/items/v20_progress.h"
#include "game/items/v25_weapons.h"
#include "game/items/v38_economy.h"
#include "game/items/v61_skills.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v9_world.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v24_return_standin.h"
#include "game/world/v18_catalog.h"

using engine::Variant;

namespace V9WorldKinds {

namespace {

// Carries out single player requests on an account record and answers with "" for success or the
// text of the refusal. table() ties each kind's name to a set of gate bits and a small lambda that
// unpacks the Request for its handler. The handlers follow one pattern: read and check, take the
// payment as the last step that can refuse, then grant. Those that move the player write era or
// map together with a matching position. Mana is the one value also kept outside the account, in
// the peer's row of the network's players table.
constexpr int64_t MAX_ERA = 5;
constexpr double FULL = 100.0;
constexpr double MANA_GAIN = 60.0;
constexpr double FOOD_HEALING = 35.0;
constexpr int64_t FLASKS_BREWED = 2;
constexpr double RAID_ARRIVAL_Z = 10.0;
constexpr double ARENA_ARRIVAL_X = 1.0;

using v9_kinds::Request;

// The peer's row of the players table when it is an object; the mana it holds is changed in place.
Variant* player_row(const Request& r) {
    // Without a network there is no live row; drink_mana treats that like a peer who is not in the
    // table and refuses.
    if (r.network == nullptr) {
        return nullptr;
    }
    const auto row = r.network->players.find(r.peer);
    return row != r.network->players.end() && row->second.is_object() ? &row->second : nullptr;
}

// The data's id, or "" when it is absent or no text.
std::string data_id(const Variant& data) {
    const Variant& id = engine::field(data, "id");
    return id.is_string() ? id.get<std::string>() : std::string();
}

int64_t count(const Variant& account, std::string_view item) {
    return records::held(account, item);
}
// Adds to an item's count, which stops at the inventory's limit.
void add_item(Variant& account, std::string_view item, int64_t amount) {
    engine::add_clamped(records::object_at(account, "inventory"), item, amount, 0, records::MAX_ITEM_COUNT);
}
// The count stops at 0, so taking from an empty stack would change nothing and still look like
// success; callers test count() first.
void take_item(Variant& account, std::string_view item) {
    engine::add_clamped(records::object_at(account, "inventory"), item, -1, 0, records::MAX_ITEM_COUNT);
}

Variant position_of(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

std::string era_weapon(const Request& r, Variant& account, const std::string& id) {
    // Ownership is tested before payment, so a repeated request cannot charge twice or list the
    // weapon twice.
    if (!records::listed(QNV25Weapons::IDS, id) || records::holds(engine::field(account, "weapons"), id)) {
        return "Armă necunoscută sau deja deținută.";
    }
    const Variant& weapon = engine::field(engine::field(r.game_data(), "weapons"), id);
    if (!QNV20Progress::allows(account, engine::int_field(weapon, "required_era", -1))) {
        return "Descoperă epoca acestei arme în campanie.";
    }
    const Variant& recipe = QNV25Weapons::recipe(r.game_data(), id);
    // A listed weapon without a recipe cannot be bought at all, and the refusal points the player
    // to the missions.
    if (recipe.empty()) {
        return "Această armă este recompensa unei misiuni.";
    }
    // Payment is the last step that may refuse. Once pay has returned true the cost is gone, so a
    // new check belongs above this line.
    if (!QNV15Equipment::pay(account, engine::field(recipe, "cost"))) {
        return "Materiale insuficiente pe server.";
    }
    records::list_at(account, "weapons").push_back(id);
    return "";
}

std::string ammunition(const Request& r, Variant& account, const std::string& id) {
    if (id != "ammo" && id != "cell") {
        return "Muniție necunoscută.";
    }
    // The era asked for depends on the item: "ammo" needs 5, and "cell", the only other id that
    // gets this far, needs 2.
    if (!QNV20Progress::allows(account, id == "ammo" ? 5 : 2)) {
        return "Descoperă epoca acestei muniții în campanie.";
    }
    const Variant& recipe = QNV25Weapons::recipe(r.game_data(), id);
    if (recipe.empty() || !QNV15Equipment::pay(account, engine::field(recipe, "cost"))) {
        return "Materiale insuficiente pe server.";
    }
    add_item(account, id, engine::clamped_int(engine::field(recipe, "amount"), 0, records::MAX_ITEM_COUNT, 0));
    return "";
}

std::string buy_form(Variant& account, const std::string& id) {
    // The contains test also covers the FORMS[id] lookup below, which needs a key that exists.
    if (id.empty() || !QNV22Progress::FORMS.contains(id) || records::holds(engine::field(account, "v22_forms"), id)) {
        return "Transformare necunoscută sau deja cumpărată.";
    }
    // Both numbers are clamped to zero or more, so a price can never add bullion, and the test
    // below keeps the remainder from going negative: 250 with a price of 200 leaves 50.
    const int64_t price = engine::clamped_int(engine::field(QNV22Progress::FORMS[id], "price"), 0, 1'000'000, 0);
    const int64_t bullion = engine::clamped_int(engine::field(account, "bullion"), 0, 1'000'000'000, 0);
    if (bullion < price) {
        return "Ai nevoie de " + std::to_string(price) + " lingouri. Arena Furtunilor oferă lingouri.";
    }
    account["bullion"] = bullion - price;
    records::list_at(account, "v22_forms").push_back(id);
    return "";
}

std::string wear_form(Variant& account, const Variant& data) {
    const Variant& id = engine::field(data, "id");
    const std::string form = id.is_string() ? id.get<std::string>() : std::string();
    // An absent id or "" takes the current form off. A number or list is refused here, since it
    // would otherwise have been read as "" and removed the form too.
    if (!id.is_null() && !id.is_string()) {
        return "Nu deții această transformare.";
    }
    if (!form.empty() && !records::holds(engine::field(account, "v22_forms"), form)) {
        return "Nu deții această transformare.";
    }
    account["v22_form"] = form;
    return "";
}

std::string select_spell(Variant& account, const Variant& data) {
    const std::string id = data_id(data);
    // A true "red" picks from a separate spell set that needs the red_staff and is stored in
    // v11_spell; the ordinary choice in `spell` stays as it was.
    if (engine::bool_field(data, "red")) {
        if (id.empty() || !QNV11Magic::SPELLS.contains(id) ||
            !records::holds(engine::field(account, "weapons"), "red_staff")) {
            return "Spell unavailable.";
        }
        account["v11_spell"] = id;
        return "";
    }
    const auto at = std::find(QNAcademy::ORDER.begin(), QNAcademy::ORDER.end(), id);
    // learned_spells is a count, not a list: 3 means the first three entries of ORDER are known.
    // Clamping it to the size of ORDER keeps a larger saved number harmless.
    const int64_t learned =
        engine::clamped_int(engine::field(account, "learned_spells"), 0, QNAcademy::ORDER.size(), 0);
    const bool taught = !id.empty() && at != QNAcademy::ORDER.end() && at - QNAcademy::ORDER.begin() < learned;
    // A spell missing from the learned part of ORDER can still be chosen if learn_spell has put it
    // into v22_spells.
    if (!taught && (id.empty() || !records::holds(engine::field(account, "v22_spells"), id))) {
        return "Learn this spell first.";
    }
    account["spell"] = id;
    return "";
}

std::string drink_mana(const Request& r, Variant& account) {
    Variant* row = player_row(r);
    // The live row decides how much mana there is, not the account's copy. Writing the test as
    // !(mana < FULL) also refuses a NaN.
    const double mana = row != nullptr ? engine::float_field(*row, "mana", FULL) : FULL;
    if (row == nullptr || count(account, "mana_flask") <= 0 || !(mana < FULL)) {
        return "Nu ai flacoane sau mana este completă.";
    }
    take_item(account, "mana_flask");
    // A negative value counts as 0 before the gain: 20 becomes 80, 55 stops at 100, and -5 becomes
    // 60.
    const double after = std::min(FULL, std::max(mana, 0.0) + MANA_GAIN);
    (*row)["mana"] = after;
    // The account's copy is set to the same number, so the saved value and the live row agree
    // after the drink.
    account["mana"] = after;
    return "";
}

std::string brew(Variant& account) {
    // Two herbs and one crystal pay for two flasks; the refusal text repeats the recipe and has to
    // change with it.
    if (!QNV15Equipment::pay(account, Variant{{"herb", 2}, {"crystal", 1}})) {
        return "Preparare: 2 plante și 1 cristal.";
    }
    add_item(account, "mana_flask", FLASKS_BREWED);
    return "";
}

std::string eat(Variant& account) {
    // An account without hp reads as full health, so it is refused and keeps its food.
    const double hp = engine::float_field(account, "hp", FULL);
    if (count(account, "food") <= 0 || !(hp < FULL)) {
        return "Nu ai hrană sau viața este completă.";
    }
    take_item(account, "food");
    // The skills decide what the base of 35 is worth. If healing returns 35 unchanged, 50 hp
    // becomes 85 and 80 stops at 100.
    account["hp"] = std::min(FULL, std::max(hp, 0.0) + QNV61Skills::healing(account, FOOD_HEALING));
    return "";
}

// The data's era when it is a whole number of 0..5, else -1.
int64_t data_era(const Variant& data) {
    const Variant& era = engine::field(data, "era");
    if (!engine::is_number(era)) {
        return -1;
    }
    const double value = engine::to_float(era, -1.0);
    // 2.5 fails the floor test and so does NaN, which differs from itself; 6 and infinity fail the
    // upper bound. The cast below therefore only sees 0 to 5.
    if (value != std::floor(value) || value < 0.0 || value > static_cast<double>(MAX_ERA)) {
        return -1;
    }
    return static_cast<int64_t>(value);
}

std::string travel(const Request& r, Variant& account, const Variant& data) {
    const int64_t era = data_era(data);
    if (era < 0) {
        return "Epocă necunoscută.";
    }
    if (!QNV32Profile::allowed(account, era)) {
        return QNV20Progress::locked_message(era);
    }
    // The arrival height comes from the ground of the target era, so this position is only right
    // together with the map and era written below.
    const glm::dvec3 ground(QNV18Catalog::ground(&r.tree, era, QNV20Progress::ARRIVAL_X, QNV20Progress::ARRIVAL_Z));
    account["v32_map"] = "world";
    QNV32Profile::discover(account, era);
    // Called before the account's own era is overwritten two lines of state later, as is discover
    // above it.
    V38Economy::era(account, era);
    account["era"] = era;
    account["position"] = position_of(ground + glm::dvec3(0.0, QNV20Progress::ARRIVAL_LIFT, 0.0));
    return "";
}

std::string to_nexus(const Request& r, Variant& account) {
    // A player holding a return ticket is taken out of that run first; the Nexus state and
    // position written afterwards then have the last word.
    if (QNV24Return::holds_ticket(account)) {
        QNV24Return::exit(r.peer, account, true);
    }
    QNV32Profile::nexus(account, 0);
    if (r.network != nullptr) {
        // The slot is the number of bound peers less one: with three signed in, the spawn point is
        // asked for slot 2.
        const int slot = static_cast<int>(r.world.peer_accounts.size()) - 1;
        account["position"] = engine::from_vec3(r.network->spawn_point(slot, r.peer));
    }
    return "";
}

std::string enter_raid(const Request& r, Variant& account, const std::string& id) {
    if (!records::listed(V18Raid::SELECTED, id)) {
        return "Arenă necunoscută.";
    }
    // These ids are in SELECTED but have their own way in, so they are turned away before the raid
    // service is asked for a site.
    if (id == "obby" || records::listed(QNV25SkyContent::BOSSES, id)) {
        return "Folosește intrarea OBBY; bossul necesită cele 12 checkpointuri.";
    }
    auto& raid = r.tree.service<V18Raid>();
    // The era is read from the raid's site, not from the request, so a client cannot name an
    // easier one.
    const int64_t era = engine::clamped_int(engine::field(raid.site(id), "era"), 0, MAX_ERA, 0);
    if (!QNV20Progress::allows(account, era)) {
        return QNV20Progress::locked_message(era);
    }
    raid.ensure();
    // enter may still refuse, and it sees the account with its old era and position. Both are
    // replaced only after it has accepted.
    if (std::string refused = QNV24Return::enter(r.peer, account, id); !refused.empty()) {
        return refused;
    }
    account["era"] = era;
    account["position"] = position_of(raid.boss_home(id) + glm::dvec3(0.0, 0.0, RAID_ARRIVAL_Z));
    return "";
}

std::string arena_gate(const Request& r, Variant& account) {
    const bool in_nexus = QNV26Maps::for_account(account) == "nexus";
    if (!r.tree.service<V36Coop>().usable(r.peer) || !in_nexus || r.tree.service<V36Coop>().event_member(r.peer)) {
        return "Revino pe jos în Nexus înainte de Arena.";
    }
    const auto& arena = r.tree.service<V10Arena>();
    // A "red" arena lies in era 3 and every other kind in era 1; the same number serves for the
    // permission check and the arrival.
    const int64_t era = arena.arena_kind == "red" ? 3 : 1;
    if (!QNV32Profile::allowed(account, era)) {
        return QNV20Progress::locked_message(era);
    }
    if (arena.phase != "open" && arena.phase != "running") {
        return "Arena este în pauză.";
    }
    const glm::dvec3 portal(arena.map_portal());
    account["v32_map"] = "world";
    account["era"] = era;
    account["position"] = position_of(portal + glm::dvec3(ARENA_ARRIVAL_X, 0.0, 0.0));
    return "";
}

std::string summit(const Request& r, Variant& account) {
    const Variant& claims = engine::field(account, "raid_claims");
    // The presence of the mark is what counts, whatever its value. Standing near the spot is
    // checked in its own era as well as by distance.
    if (engine::has_field(claims, "summit") ||
        !r.world.near(r.peer, SUMMIT_ERA, {SUMMIT_X, SUMMIT_Y, SUMMIT_Z}, SUMMIT_REACH_M)) {
        return "Apropie-te de armura din vârf. Premiul se acordă o singură dată per profil online.";
    }
    Variant& marks = records::object_at(account, "raid_claims");
    marks["summit"] = true;
    const std::string prize = QNV15Equipment::item_id(1, "torso", "Legendary");
    Variant& gear = records::object_at(account, "gear");
    // A piece the player already has keeps its stored value; 0 is written only for a new one.
    if (!gear.contains(prize)) {
        gear[prize] = 0;
    }
    return "";
}

} // namespace

std::string learn_spell(Variant& account, const Variant& data, const Variant& spells) {
    const std::string id = data_id(data);
    // spells[id] is reached only once contains has confirmed the key, so the order of these tests
    // matters.
    if (id.empty() || !spells.contains(id) || engine::bool_field(spells[id], "not_sold") ||
        records::holds(engine::field(account, "v22_spells"), id)) {
        return "Vrajă necunoscută sau deja deblocată.";
    }
    // The price is clamped to zero or more, so a bad table value cannot turn the payment into a
    // gift of crystals.
    const int64_t price = engine::clamped_int(engine::field(spells[id], "unlock"), 0, records::MAX_ITEM_COUNT, 0);
    if (!QNV15Equipment::pay(account, Variant{{"crystal", price}})) {
        return "Cristale insuficiente pe server.";
    }
    records::list_at(account, "v22_spells").push_back(id);
    return "";
}

const v9_kinds::Table& table() {
    using namespace v9_kinds;
    // Built on the first call and kept for the life of the program, so references to its rows stay
    // valid. In the gate sets | adds a gate and & ~ drops one: "food" is SETTLED without PVP_AWAY,
    // which lets a player eat on a PvP map.
    static const Table kinds = {
        {"v65_select_spell",
         {OPENED & ~(PVP_AWAY | BATTLE), [](Request& r) { return select_spell(r.account, r.data); }}},
        {"v38_arena_gate", {UNLOCKED, [](Request& r) { return arena_gate(r, r.account); }}},
        {"v32_nexus",
         {STOCKED | COOP_EVENT | BATTLE_DETACH | MISSION | VEHICLE, [](Request& r) { return to_nexus(r, r.account); }}},
        {"v25_weapon", {SETTLED, [](Request& r) { return era_weapon(r, r.account, data_id(r.data)); }}},
        {"v25_supply", {SETTLED, [](Request& r) { return ammunition(r, r.account, data_id(r.data)); }}},
        {"v22_buy_form", {SETTLED, [](Request& r) { return buy_form(r.account, data_id(r.data)); }}},
        {"v22_form", {SETTLED | SKY_RUN | ESCAPE | LAVA_RUN, [](Request& r) { return wear_form(r.account, r.data); }}},
        {"v22_learn", {SETTLED, [](Request& r) { return learn_spell(r.account, r.data, QNV22Spells::SPELLS); }}},
        {"v22_mana", {SETTLED & ~(PVP_AWAY | FLOOD | PRISON), [](Request& r) { return drink_mana(r, r.account); }}},
        {"v22_brew", {SETTLED, [](Request& r) { return brew(r.account); }}},
        {"food", {SETTLED & ~PVP_AWAY, [](Request& r) { return eat(r.account); }}},
        {"travel",
         {SETTLED | JOURNEY | BATTLE_DETACH | SKY_RUN | ESCAPE | LAVA_RUN,
          [](Request& r) { return travel(r, r.account, r.data); }}},
        {"raid_enter",
         {SETTLED | ENTRY | SKY_RUN | LAVA_RUN, [](Request& r) { return enter_raid(r, r.account, data_id(r.data)); }}},
        {"summit", {SETTLED, [](Request& r) { return summit(r, r.account); }}},
    };
    return kinds;
}

} // namespace V9WorldKinds
