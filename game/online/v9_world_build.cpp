// The shared world's request kinds on the server: building, taking down, doors, repairs, storage and the
// online reserves. Every check runs before the first change, so a refused request leaves the ledger as it was.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_skills.h"
#include "game/items/v68_consumables.h"
#include "game/online/v9_world.h"
#include "game/world/furnishing.h"
#include "game/world/terrain_state.h"
#include "game/world/v18_catalog.h"
#include "game/world/v21_building.h"

using engine::Variant;

namespace {

// The cap counts the whole structures table, over every era and owner: with 240 rows standing, the
// next build is refused.
constexpr size_t MAX_BUILDINGS = 240;
constexpr int64_t COUNT_CAP = records::MAX_ITEM_COUNT;
// Both limits apply to a roof: 12 by 6 covers 72 and passes, while 9 by 9 keeps its sides but
// covers 81 and is refused.
constexpr int64_t ROOF_MAX_SIDE = 12;
constexpr int64_t ROOF_MAX_AREA = 72;
constexpr int64_t STORAGE_MAX_MOVE = 1000;
// Also the value assumed for a row without hp, so such a building counts as undamaged and can't be
// repaired.
constexpr double FULL_HP = 300.0;
constexpr double GATHER_REACH_M = 4.8;
// The 300 seconds are the 5 minutes that RESERVE_TAKEN tells the player; change them together.
constexpr int64_t RESERVE_REGROW_S = 300;
constexpr size_t OWNER_PREFIX = 16;

const std::string INVALID_BUILD = "Construcție invalidă sau limită atinsă.";
const std::string INVALID_PLACE_ERA = "Epocă sau poziție invalidă.";
const std::string INVALID_ROOF = "Contur invalid pentru acoperiș.";
const std::string PLACE_REFUSED = "Loc ocupat, pantă prea mare sau prea departe.";
const std::string SERVER_SHORT = "Resurse insuficiente pe server.";
const std::string GONE = "Construcția nu mai există.";
const std::string COME_CLOSER = "Apropie-te de construcție.";
const std::string NO_DOOR = "Construcția nu are ușă.";
const std::string OWNER_ONLY = "Doar proprietarul poate demonta.";
const std::string REPAIR_REFUSED = "Reparare: 4 lemn, 3 piatră și o construcție deteriorată.";
const std::string NOT_STORAGE = "Acesta nu este un depozit.";
const std::string BAD_COUNT = "Cantitate invalidă.";
const std::string STORAGE_FULL = "Resurse insuficiente sau depozit plin.";
const std::string NO_RESERVE = "Apropie-te de o rezervă online marcată.";
const std::string RESERVE_TAKEN = "Rezerva a fost deja colectată; se reface în 5 minute.";

bool is_home(std::string_view id) {
    return records::listed(QNFurnishing::HOMES, id);
}
// Homes count as having a door, and apply_build starts them open while everything else starts
// closed.
bool has_door(std::string_view id) {
    return id == "door" || id == "glass_door" || id == "gate" || is_home(id);
}

// A count of any record, read within 0..COUNT_CAP.
int64_t count_of(const Variant& record, std::string_view key) {
    return engine::clamped_int(engine::field(record, key), 0, COUNT_CAP, 0);
}
// Anything but an object is replaced by an empty one, so callers can write by key. The reference
// points into the account.
Variant& inventory(Variant& account) {
    if (!engine::field(account, "inventory").is_object()) {
        account["inventory"] = Variant::object();
    }
    return account["inventory"];
}
// Coins sit on the account itself with the whole int64 range; every other item goes into the
// inventory under COUNT_CAP.
void give(Variant& account, const std::string& item, int64_t amount) {
    if (item == "coins") {
        engine::add_clamped(account, "coins", amount, 0, INT64_MAX);
    } else {
        engine::add_clamped(inventory(account), item, amount, 0, COUNT_CAP);
    }
}

// [x, y, z] of three finite numbers.
bool three_numbers(const Variant& pos) {
    return pos.is_array() && pos.size() == 3 &&
           std::all_of(pos.begin(), pos.end(), [](const Variant& v) { return engine::is_number(v); });
}
// Checks the shape alone, so apply_build can answer a malformed position with INVALID_BUILD and
// three unusable values with INVALID_PLACE_ERA.
bool three_values(const Variant& pos) {
    return pos.is_array() && pos.size() == 3;
}

// The static empty object gives the reference something lasting to point at when no Game is in the
// tree; lookups in it then find nothing.
const Variant& game_data(engine::SceneTree* tree) {
    static const Variant none = Variant::object();
    const auto* game = engine::find<Game>(tree);
    return game != nullptr ? game->data : none;
}

// Data uid of a building; a door leaf's uid names its building.
std::string building_uid(const Variant& data) {
    // A request for "v18_ab_7_door" acts on "v18_ab_7"; a uid without the suffix is used as it is.
    std::string uid = engine::text_field(data, "uid");
    constexpr std::string_view LEAF = "_door";
    if (uid.ends_with(LEAF)) {
        uid.resize(uid.size() - LEAF.size());
    }
    return uid;
}

} // namespace

// The position comes from the server's own player table, not from the request. An unknown peer or
// another era counts as not near, and a distance equal to the radius still passes.
bool V9World::near(int peer, int64_t era, const glm::dvec3& target, double radius) const {
    const auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return false;
    }
    const auto found = network->players.find(peer);
    if (found == network->players.end() || engine::int_field(found->second, "era", -1) != era) {
        return false;
    }
    const glm::dvec3 at(engine::to_vec3(engine::field(found->second, "position")));
    return glm::distance(at, target) <= radius;
}

// The fallback era is -2 here and -1 for a player, so a row and a player that both lack an era
// never match.
bool V9World::near(int peer, const Variant& row, double radius) const {
    return near(peer, engine::int_field(row, "era", -2), QNV18Catalog::vector(engine::field(row, "pos")), radius);
}

// A cost that is not an object is unaffordable rather than free.
bool V9World::affordable(const Variant& account, const Variant& cost) {
    return cost.is_object() && QNV15Equipment::afford(account, cost);
}

// Makes no check of its own: callers must have passed affordable with the same cost first.
void V9World::pay(Variant& account, const Variant& cost) {
    QNV15Equipment::pay(account, cost);
}

// An empty result means the request was applied; any other is the refusal text. Kinds other than
// build and gather need an existing building and share the checks in apply_building_kind.
std::string V9World::apply_shared(int peer, const std::string& account_id, Variant& account, const std::string& kind,
                                  const Variant& data) {
    if (kind == "build") {
        return apply_build(peer, account_id, account, data);
    }
    if (kind == "gather") {
        return apply_gather(peer, account, data);
    }
    return apply_building_kind(peer, account_id, account, kind, data);
}

// The new building is put together in a local row, which the later checks judge as a whole.
// Payment and the insert into structures come last, so every early return drops only that local
// row.
std::string V9World::apply_build(int peer, const std::string& account_id, Variant& account, const Variant& data) {
    engine::SceneTree* tree = get_tree();
    const std::string id = engine::text_field(data, "id");
    const Variant recipe = QNV18Catalog::recipe(game_data(tree), id);
    const Variant& pos = engine::field(data, "pos");
    const Variant& rotation_value = engine::field(data, "rotation");
    // The range is one wider than the valid 0 to 3 on each side, so a 7 becomes 4 and is refused
    // below instead of being folded into a valid turn. A missing rotation means 0.
    const int64_t rotation = rotation_value.is_null() ? 0 : engine::clamped_int(rotation_value, -1, 4, -1);
    const bool whole_rotation = rotation_value.is_null() || engine::is_number(rotation_value);
    // The comparison with the float refuses fractions: 2.0 equals its whole value and passes, 1.5
    // does not.
    if (recipe.empty() || !three_values(pos) || !whole_rotation || rotation < 0 || rotation > 3 ||
        (rotation_value.is_number_float() && rotation_value.get<double>() != static_cast<double>(rotation)) ||
        structures.size() >= MAX_BUILDINGS) {
        return INVALID_BUILD;
    }
    // The account decides the era; the request must name the same one. A recipe without an eras
    // array may be built in any era.
    const int64_t era = eras::current(account);
    const Variant& eras = engine::field(recipe, "eras");
    const bool era_listed = !eras.is_array() || std::any_of(eras.begin(), eras.end(), [&](const Variant& e) {
        return engine::is_number(e) && engine::to_int(e, -1) == era;
    });
    const Variant& data_era = engine::field(data, "era");
    if (!three_numbers(pos) || !engine::is_number(data_era) || engine::to_int(data_era, -1) != era || !era_listed) {
        return INVALID_PLACE_ERA;
    }

    // With seq at 41 the uid ends in "_42"; the INT64_MAX - 1 limit keeps the + 1 from
    // overflowing. The number must be new for each build, because a repeated uid would replace the
    // standing row. The cost is stored in the row, where remove_building reads it for the refund.
    Variant row{
        {"uid", "v18_" + account_id.substr(0, OWNER_PREFIX) + "_" +
                    std::to_string(engine::clamped_int(engine::field(account, "seq"), 0, INT64_MAX - 1, 0) + 1)},
        {"id", id},
        {"era", era},
        {"pos", pos},
        {"rotation", rotation},
        {"cost", engine::field(recipe, "cost").is_object() ? engine::field(recipe, "cost") : Variant::object()},
        {"owner", account_id},
        {"hp", FULL_HP},
        {"max_hp", FULL_HP},
        {"open", is_home(id)},
        {"storage", Variant::object()}};
    if (id == QNV21Building::ROOF) {
        // Clamping to 13 instead of 12 lets an oversized side fail the test below rather than be
        // trimmed to a valid one.
        const int64_t width = engine::clamped_int(engine::field(data, "width"), 0, ROOF_MAX_SIDE + 1, 0);
        const int64_t length = engine::clamped_int(engine::field(data, "length"), 0, ROOF_MAX_SIDE + 1, 0);
        if (width < 1 || width > ROOF_MAX_SIDE || length < 1 || length > ROOF_MAX_SIDE ||
            width * length > ROOF_MAX_AREA) {
            return INVALID_ROOF;
        }
        row["width"] = width;
        row["length"] = length;
        // A roof is priced by area in place of the recipe's cost: 3 by 4 takes 48 wood and 12
        // stone, 1 by 1 takes 4 wood and the minimum of 2 stone.
        row["cost"] = Variant{{"wood", 4 * width * length}, {"stone", std::max<int64_t>(2, width * length)}};
    }
    // Bigger buildings may be placed from further away: an extent of length 10 gives 5 + 7 = 12,
    // one of length 3 gives 8.5 and so the minimum of 9. Roof width and length must already be in
    // the row.
    const double reach = std::max(9.0, glm::length(QNV21Building::extent(row)) / 2.0 + 7.0);
    if (!near(peer, row, reach) || tree == nullptr ||
        !QNV18Catalog::place_ok(tree->service<QNTerrainState>(), row, structures)) {
        return PLACE_REFUSED;
    }
    if (!affordable(account, row["cost"])) {
        return SERVER_SHORT;
    }
    row["v29_height"] = true;
    pay(account, row["cost"]);
    // Copied out before the move, which takes the row's contents with it.
    const std::string uid = row["uid"].get<std::string>();
    structures[uid] = std::move(row);
    return "";
}

// Existence and distance are checked once here for every kind that acts on a building. A kind that
// is not door, remove or repair ends in move_storage.
std::string V9World::apply_building_kind(int peer, const std::string& account_id, Variant& account,
                                         const std::string& kind, const Variant& data) {
    const std::string uid = building_uid(data);
    // The contains test must come before the [] access, which would add an entry for an unknown
    // uid.
    if (uid.empty() || !structures.contains(uid) || !structures[uid].is_object()) {
        return GONE;
    }
    Variant& row = structures[uid];
    const std::string id = engine::text_field(row, "id");
    // A building 10 wide is reached from 5 + 5 = 10, one 4 wide from the minimum of 7.
    const double half_width =
        QNV18Catalog::extent(id, engine::clamped_int(engine::field(row, "rotation"), 0, 3, 0)).x / 2.0;
    if (!near(peer, row, std::max(7.0, half_width + 5.0))) {
        return COME_CLOSER;
    }
    if (kind == "door") {
        if (!has_door(id)) {
            return NO_DOOR;
        }
        // The request names the wanted state instead of toggling, so repeating it changes nothing;
        // without the field the door closes.
        row["open"] = engine::bool_field(data, "open", false);
        return "";
    }
    if (kind == "remove") {
        return remove_building(uid, account_id, account);
    }
    if (kind == "repair") {
        const bool master = QNV61Skills::has_skill(account, "siege_master");
        const Variant cost{{"wood", master ? 3 : 4}, {"stone", master ? 2 : 3}};
        // The price is the same for any damage. Writing the test as a negated "less than" also
        // refuses an hp that is not a number.
        if (!(engine::float_field(row, "hp", FULL_HP) < FULL_HP) || !affordable(account, cost)) {
            return REPAIR_REFUSED;
        }
        pay(account, cost);
        row["hp"] = FULL_HP;
        return "";
    }
    return move_storage(row, account, data);
}

// Gives back the full stored cost, whatever the hp, together with the contents of the storage. A
// row without an owner reads as "legacy", which matches only an account of that id.
std::string V9World::remove_building(const std::string& uid, const std::string& account_id, Variant& account) {
    Variant& row = structures[uid];
    const std::string owner = engine::text_field(row, "owner", "legacy");
    if (owner != account_id) {
        return OWNER_ONLY;
    }
    for (const char* table : {"cost", "storage"}) {
        const Variant& entries = engine::field(row, table);
        if (!entries.is_object()) {
            continue;
        }
        for (const auto& [item, amount] : entries.items()) {
            give(account, item, engine::clamped_int(amount, 0, COUNT_CAP, 0));
        }
    }
    // Erased last, because row and the tables read above are references into this entry. The
    // caller's reference ends here too, so it must return without using it.
    structures.erase(uid);
    return "";
}

std::string V9World::move_storage(Variant& row, Variant& account, const Variant& data) {
    const std::string id = engine::text_field(row, "id");
    if (id != "chest" && id != "fridge") {
        return NOT_STORAGE;
    }
    const std::string item = engine::text_field(data, "item");
    const Variant& count_value = engine::field(data, "count");
    // As with the roof sides, the range ends one past the limit: 5000 becomes 1001 and is refused,
    // not cut to 1000.
    const int64_t count = count_value.is_null() ? 0 : engine::clamped_int(count_value, 0, STORAGE_MAX_MOVE + 1, 0);
    if (item.empty() || !engine::has_field(engine::field(game_data(get_tree()), "items"), item) || count < 1 ||
        count > STORAGE_MAX_MOVE) {
        return BAD_COUNT;
    }
    if (!engine::field(row, "storage").is_object()) {
        row["storage"] = Variant::object();
    }
    Variant& stored = row["storage"];
    Variant& bag = inventory(account);
    const bool deposit = engine::bool_field(data, "deposit", true);
    // Choosing the two sides here lets one check and one pair of writes serve both directions. A
    // request without the flag is a deposit.
    Variant& from = deposit ? bag : stored;
    Variant& to = deposit ? stored : bag;
    // Both sides are checked before either is written, so a move can't take from one and fail on
    // the other. The sum can't overflow: one term is at most COUNT_CAP, the other 1000.
    if (count_of(from, item) < count || count_of(to, item) + count > COUNT_CAP) {
        return STORAGE_FULL;
    }
    // An emptied stack stays as a key with the count 0.
    from[item] = count_of(from, item) - count;
    to[item] = count_of(to, item) + count;
    return "";
}

// Only the reserves of the account's current era are looked up, and near compares the reserve's
// own era and position with the player's.
std::string V9World::apply_gather(int peer, Variant& account, const Variant& data) {
    const std::string id = engine::text_field(data, "id");
    const Variant& reserves = QNV18Catalog::resources(eras::current(account));
    if (id.empty() || !engine::has_field(reserves, id) || !near(peer, reserves[id], GATHER_REACH_M)) {
        return NO_RESERVE;
    }
    const int64_t now = get_tree() != nullptr ? get_tree()->clock().unix_time_ms() / 1000 : 0;
    // The table is keyed by reserve alone, so one player's gathering closes it for everyone. Taken
    // at second 1000, it holds 1300: refused at 1299, open again at 1300.
    if (engine::clamped_int(engine::field(gathered, id), 0, INT64_MAX, 0) > now) {
        return RESERVE_TAKEN;
    }
    const Variant& reserve = reserves[id];
    // An amount of 10 with a multiplier of 1.25 gives 12.5, which rounds to 13. The clamp to 1e9
    // keeps the rounding within int64, and a product that is not finite yields 0.
    const double boosted = static_cast<double>(engine::clamped_int(engine::field(reserve, "amount"), 0, COUNT_CAP, 0)) *
                           QNV68Consumables::multiplier(account, "resource");
    const int64_t amount =
        std::isfinite(boosted) ? static_cast<int64_t>(std::llround(std::clamp(boosted, 0.0, 1e9))) : 0;
    give(account, engine::text_field(reserve, "item"), amount);
    gathered[id] = now + RESERVE_REGROW_S;
    return "";
}
