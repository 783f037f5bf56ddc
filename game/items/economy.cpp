// QNEconomy — the fair shop, the seal missions, the invitation code and the open-ground search.
#include "game/items/economy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>

#include "addons/network/v7_network.h"
#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/items/progression.h"
#include "game/player/player.h"
#include "game/quests/v8_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNEconomy {

namespace {

// 1 MiB, used both as the cap on reading the file and as the parser's limit.
constexpr size_t MAX_CATALOGUE_BYTES = 1u << 20;
const engine::ParseLimits CATALOGUE_LIMITS{.max_bytes = MAX_CATALOGUE_BYTES, .max_depth = 16};

// The pattern takes up to three %d. The casts are needed because %d reads an int, and amounts up
// to MAX_PRICE fit in one. Arguments the pattern does not use are ignored, and text past 255 bytes
// is cut.
std::string fill(const char* pattern, int64_t a, int64_t b = 0, int64_t c = 0) {
    std::array<char, 256> out{};
    std::snprintf(out.data(), out.size(), pattern, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
    return out.data();
}

// The map under the key, an empty one when the value is of another shape.
const Variant& map_of(const Variant& record, std::string_view key) {
    // Static because the function returns a reference, which must outlive the call.
    static const Variant none = Variant::object();
    const Variant& value = engine::field(record, key);
    return value.is_object() ? value : none;
}

// The lower bound of 0 matters: a negative price would make buying an offer pay the player.
int64_t price(const Variant& row, std::string_view key) {
    return engine::clamped_int(engine::field(row, key), 0, MAX_PRICE, 0);
}

bool known_category(std::string_view category) {
    return std::ranges::find(CATEGORIES, category) != std::end(CATEGORIES);
}

// An offer row as the shop reads it, or null when the row is not an offer.
Variant clean_offer(const Variant& row) {
    const std::string category = engine::text_field(row, "category");
    if (!row.is_object() || !known_category(category)) {
        return Variant();
    }
    Variant contents = Variant::object();
    // Other categories keep an empty contents object, so the room check in buy has nothing to
    // count for them.
    if (category == "pack") {
        for (const auto& [item, count] : map_of(row, "contents").items()) {
            // Entries that come to 0 are dropped, so each item listed in a pack adds at least one.
            if (const int64_t n = engine::clamped_int(count, 0, records::MAX_ITEM_COUNT, 0); n > 0) {
                contents[item] = n;
            }
        }
    }
    return Variant{{"category", category},
                   {"coins", price(row, "coins")},
                   {"bullion", price(row, "bullion")},
                   {"contents", contents},
                   {"name", engine::text_field(row, "name")},
                   {"rarity", engine::text_field(row, "rarity", "Common")},
                   {"icon", engine::text_field(row, "icon")},
                   {"description", engine::text_field(row, "description")}};
}

// A mission row, or null when the row is not one.
Variant clean_mission(const Variant& row) {
    // The position is a pair [x, z] of numbers. The height is left out because it is looked up
    // from the terrain later.
    const Variant& pos = engine::field(row, "pos");
    if (!row.is_object() || !pos.is_array() || pos.size() != 2 || !engine::is_number(pos.at(0)) ||
        !engine::is_number(pos.at(1))) {
        return Variant();
    }
    const double x = engine::to_float(pos.at(0));
    const double z = engine::to_float(pos.at(1));
    // Tested before the clamp below, because std::clamp would let a NaN through.
    if (!std::isfinite(x) || !std::isfinite(z)) {
        return Variant();
    }
    // Coordinates are held within 300 m of the origin on each axis, and the guard count to
    // MAX_GUARDS, which bounds the loop in remaining.
    return Variant{{"name", engine::text_field(row, "name")},
                   {"relic", engine::text_field(row, "relic")},
                   {"pos", Variant::array({std::clamp(x, -300.0, 300.0), std::clamp(z, -300.0, 300.0)})},
                   {"count", engine::clamped_int(engine::field(row, "count"), 0, MAX_GUARDS, 0)},
                   {"kind", engine::text_field(row, "kind", "raider")},
                   {"coins", price(row, "coins")},
                   {"bullion", price(row, "bullion")}};
}

// All or nothing: the list must hold exactly five valid rows. A mission is known by its index in
// the saved steps and in the guard ids, so leaving out one bad row would shift the later missions
// onto the wrong progress.
Variant clean_missions(const Variant& list) {
    Variant out = Variant::array();
    if (!list.is_array() || list.size() != MISSIONS) {
        return out;
    }
    for (const Variant& row : list) {
        Variant mission = clean_mission(row);
        if (mission.is_null()) {
            return Variant::array();
        }
        out.push_back(std::move(mission));
    }
    return out;
}

// One cache for the whole process, keyed by mission index or "guide" and not by world. Positions
// of an earlier world therefore stay until clear_positions is called.
std::map<std::string, glm::vec3>& positions() {
    static std::map<std::string, glm::vec3> cache;
    return cache;
}

// The writable record. Code that only reads a const state goes through engine::field instead.
Variant& record(Game& game) {
    return records::object_at(game.state, "v8");
}

const Variant& steps(const Variant& state) {
    return engine::field(engine::field(state, "v8"), "quest_steps");
}

// The index is not checked here. Callers run ensure first, which gives the list its five entries,
// and compare the index with the mission in progress.
void set_step(Game& game, int64_t index, int64_t value) {
    records::list_at(record(game), "quest_steps")[static_cast<size_t>(index)] = value;
}

int64_t era_of(const Game& game) {
    return engine::int_field(game.state, "era");
}

// Null without a world or once the player node is gone, so callers must test it.
QNPlayer* player_of(Game& game) {
    QNWorld* world = QNWorld::of(game);
    return world != nullptr ? world->player.get() : nullptr;
}

// Height is ignored, so a slope between two points does not count towards reach or clearance.
double flat_distance(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.z - b.z));
}

// The player is within reach of the point; false without a player.
bool near(Game& game, const glm::vec3& point, double reach) {
    const QNPlayer* player = player_of(game);
    return player != nullptr && flat_distance(player->global_position(), point) <= reach;
}

// Null when there is no world or its v8 node is not a QNV8World. The missions then still advance,
// only without refreshing the scene.
QNV8World* fairs(Game& game) {
    QNWorld* world = QNWorld::of(game);
    return world != nullptr ? dynamic_cast<QNV8World*>(world->v8.get()) : nullptr;
}

// Call it last, once the whole change is in the state, so that listeners and the save do not see
// half a purchase or half a mission step.
void committed(Game& game) {
    game.changed.emit();
    game.save_game(false);
}

// The inventory would pass its cap with the pack's contents.
bool overflows(const Game& game, const Variant& contents) {
    // Checks the whole pack before anything is paid, so a pack is delivered complete or refused.
    // One item that would pass the cap is enough to refuse it.
    for (const auto& [item, count] : contents.items()) {
        if (records::held(game.state, item) + engine::to_int(count) > records::MAX_ITEM_COUNT) {
            return true;
        }
    }
    return false;
}

// Hands over an offer without checking anything. The caller must already have checked the era,
// ownership, funds and room, and taken the payment.
void deliver(Game& game, const std::string& id, const Variant& row) {
    const std::string category = engine::text_field(row, "category");
    if (category == "weapon") {
        records::list_at(game.state, "weapons").push_back(id);
        // The cannon arrives with its cells, which are added before it is equipped.
        if (id == "plasma_cannon") {
            game.add_item("cell", PLASMA_CELLS);
        }
        game.equip_weapon(id);
    } else if (category == "armor") {
        records::list_at(game.state, "armors").push_back(id);
        game.equip_armor(id);
    } else if (category == "pack") {
        for (const auto& [item, count] : engine::field(row, "contents").items()) {
            game.add_item(item, engine::to_int(count));
        }
    } else if (category == "currency") {
        // A currency offer is worth one bar per purchase, whatever else its row holds.
        add_bullion(game.state, 1);
    } else {
        // Powers, spells and skills end up here, as clean_offer admits no category outside the
        // list.
        records::list_at(record(game), "owned").push_back(id);
    }
    // A bought power or spell becomes the selected one at once; a skill leaves the selection as it
    // was.
    if (category == "power" || category == "spell") {
        record(game)["selected"] = id;
    }
}

bool table_holds(const Game& game, std::string_view table, std::string_view id) {
    return engine::has_field(engine::field(game.data, table), id);
}

// The ground point under (x, z).
glm::vec3 ground(const QNWorld& world, double x, double z) {
    // A world outside the tree has no terrain service, so its ground counts as height 0 and the
    // point lies at GROUND_LIFT.
    engine::SceneTree* tree = world.get_tree();
    const double y = tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z) : 0.0;
    return {static_cast<float>(x), static_cast<float>(y + GROUND_LIFT), static_cast<float>(z)};
}

// Ground exactly at the water level counts as dry. The point compared already includes the small
// lift added by ground.
bool dry(const QNWorld& world, const glm::vec3& p) {
    engine::SceneTree* tree = world.get_tree();
    return tree == nullptr || p.y >= QNWaters::water_level(*tree, glm::dvec3(p));
}

// The clearance is added to the radius: a relic's room of 3 m needs 23 m to each home, the last
// mission's 8 m needs 28 m. Homes whose node is gone are skipped.
bool clear_of_homes(const QNWorld& world, const glm::vec3& p, double radius) {
    return std::ranges::none_of(world.home_points, [&](const NodeEntry& home) {
        const engine::Node3D* node = home.node.get();
        return node != nullptr && flat_distance(node->global_position(), p) < radius + HOME_CLEARANCE;
    });
}

// Until the navigation grid is prepared it cannot rule a point out, so the answer is yes.
bool free_cells(const QNWorld& world, const glm::vec3& p, double radius) {
    if (!world.nav.is_prepared()) {
        return true;
    }
    const int cx = static_cast<int>(std::lround(p.x));
    const int cz = static_cast<int>(std::lround(p.z));
    const int r = static_cast<int>(std::ceil(radius));
    // Covers a square, not a circle: radius 3 tests 7 by 7 cells. A cell outside the grid fails
    // like a solid one.
    for (int x = cx - r; x <= cx + r; ++x) {
        for (int z = cz - r; z <= cz + r; ++z) {
            if (!world.nav.is_in_bounds(x, z) || world.nav.is_point_solid(x, z)) {
                return false;
            }
        }
    }
    return true;
}

glm::vec3 cached(const std::string& key, const std::function<glm::vec3()>& compute) {
    auto& cache = positions();
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    // The search runs before the entry is created, so the cache does not hold a half-made
    // position. The result is returned by value and stays valid after clear_positions.
    return cache[key] = compute();
}

} // namespace

// Text that does not parse falls back to an empty object, so the result has its three parts in
// every case and readers need no test for a missing one.
Variant parse_catalogue(std::string_view text) {
    const Variant file = engine::parse_json_or(text, Variant::object(), CATALOGUE_LIMITS);
    Variant catalog = Variant::object();
    for (const auto& [id, row] : map_of(file, "catalog").items()) {
        // A bad offer is dropped alone and the rest of the shop stays, unlike the mission list,
        // which stands or falls as a whole.
        if (Variant offer = clean_offer(row); !offer.is_null()) {
            catalog[id] = std::move(offer);
        }
    }
    Variant sell = Variant::object();
    for (const auto& [id, unit] : map_of(file, "sell").items()) {
        // Items priced at 0 are left out, so being in this table is what makes an item sellable.
        if (const int64_t coins = engine::clamped_int(unit, 0, MAX_PRICE, 0); coins > 0) {
            sell[id] = coins;
        }
    }
    return Variant{{"catalog", catalog}, {"sell", sell}, {"quests", clean_missions(engine::field(file, "quests"))}};
}

Variant load_catalogue(const std::filesystem::path& file) {
    std::string text;
    // A failed read goes on as empty text, which the parser turns into the empty catalogue.
    if (!engine::read_file(file, text, MAX_CATALOGUE_BYTES)) {
        text.clear();
    }
    return parse_catalogue(text);
}

const Variant& data() {
    // Loaded on the first call and constant afterwards, so references into it, such as those from
    // offer and mission, stay valid while the program runs.
    static const Variant catalogue = load_catalogue(engine::asset_path("data/v8.json"));
    return catalogue;
}

const Variant& offer(std::string_view id) {
    static const Variant none = Variant::object();
    const Variant& catalog = engine::field(data(), "catalog");
    return engine::has_field(catalog, id) ? engine::field(catalog, id) : none;
}

const Variant& mission(int64_t index) {
    static const Variant none = Variant::object();
    const Variant& quests = engine::field(data(), "quests");
    // The sign is tested before the cast, since a negative index would become a huge size_t. When
    // the mission list was rejected, every index gives the empty row.
    return index >= 0 && static_cast<size_t>(index) < quests.size() ? quests.at(static_cast<size_t>(index)) : none;
}

void ensure(Variant& state) {
    // The coins first: adding a key to the state may move the record below.
    state["coins"] = engine::clamped_int(engine::field(state, "coins"), 0, records::MAX_COINS, 0);
    // Missing keys are added with their defaults; the values already there are repaired further
    // down.
    Variant& v8 = records::ensure_key(state, "v8", Variant::object());
    records::ensure_key(v8, "bullion", 0);
    records::ensure_key(v8, "owned", Variant::array());
    records::ensure_key(v8, "quest_steps", Variant::array());
    records::ensure_key(v8, "selected", "");
    records::ensure_key(v8, "cooldowns", Variant::object());
    v8["bullion"] = engine::clamped_int(v8["bullion"], 0, records::MAX_COINS, 0);
    // Taken only after the last key has been added, because adding a key to the record could move
    // the list.
    Variant& list = v8["quest_steps"];
    // A list of the wrong length cannot be matched to the missions, so all five start again at
    // step 0.
    if (list.size() != MISSIONS) {
        list = Variant::array({0, 0, 0, 0, 0});
    }
    for (Variant& value : list) {
        value = engine::clamped_int(value, 0, STEP_DONE, 0);
    }
}

void ensure(Game& game) {
    ensure(game.state);
}

bool open(const Game& game) {
    const auto* network = engine::find<V7Network>(game);
    // Connecting already closes the economy, so nothing can be bought while a session is being
    // joined. A game without a network node is solo.
    return network == nullptr || (!network->active() && !network->connecting);
}

// For actions the player asked for, which deserve an answer; relic uses open and refuses silently.
bool solo(Game& game) {
    if (!open(game)) {
        game.say(SOLO_ONLY);
        return false;
    }
    return true;
}

bool owns(const Game& game, std::string_view id) {
    // Without the solo record nothing counts as owned, not even a listed weapon.
    if (!engine::has_field(game.state, "v8")) {
        return false;
    }
    // The game's own tables decide where to look: weapons and armours in the lists of the state,
    // anything else among the abilities bought.
    if (table_holds(game, "weapons", id)) {
        return records::holds(engine::field(game.state, "weapons"), id);
    }
    if (table_holds(game, "armors", id)) {
        return records::holds(engine::field(game.state, "armors"), id);
    }
    return records::holds(engine::field(engine::field(game.state, "v8"), "owned"), id);
}

int64_t bullion(const Variant& state) {
    // Reads through engine::field and clamps, so it also works on a state that ensure has not
    // repaired yet.
    return engine::clamped_int(engine::field(engine::field(state, "v8"), "bullion"), 0, records::MAX_COINS, 0);
}

// The amount may be negative, which is how buy takes its payment; the balance stays between 0 and
// MAX_COINS.
void add_bullion(Variant& state, int64_t amount) {
    engine::add_clamped(records::object_at(state, "v8"), "bullion", amount, 0, records::MAX_COINS);
}

// Every refusal comes before the first change to the state, so a failed purchase costs nothing.
// Then follow payment, delivery and the save.
bool buy(Game& game, const std::string& id) {
    ensure(game);
    const Variant& row = offer(id);
    if (!solo(game) || row.empty()) {
        return false;
    }
    if (!QNProgression::can_acquire(game, id)) {
        game.say(EARLY_ERA);
        return false;
    }
    const std::string category = engine::text_field(row, "category");
    // Packs and currency can be bought again and again; everything else only once.
    const bool unique = category != "pack" && category != "currency";
    if (unique && owns(game, id)) {
        return false;
    }
    const int64_t coins = engine::to_int(row["coins"]);
    const int64_t bars = engine::to_int(row["bullion"]);
    // Both prices must be covered, as an offer can cost coins and bullion together.
    if (engine::to_int(game.state["coins"]) < coins || bullion(game.state) < bars) {
        game.say(fill(NEED_FUNDS, coins, bars));
        return false;
    }
    if (overflows(game, engine::field(row, "contents"))) {
        game.say(NO_ROOM);
        return false;
    }
    // Cannot go below zero, because the balance was compared with the price above.
    game.state["coins"] = engine::to_int(game.state["coins"]) - coins;
    add_bullion(game.state, -bars);
    deliver(game, id, row);
    game.sound("Reward");
    committed(game);
    game.say(BOUGHT + engine::text_field(row, "name", id));
    return true;
}

// Nothing is sold in part: holding fewer than the amount refuses the whole sale.
bool sell(Game& game, const std::string& id, int64_t amount) {
    ensure(game);
    const Variant& prices = engine::field(data(), "sell");
    // The test for a positive amount is essential: a negative one would pass the stock check, and
    // the subtraction below would then add items.
    if (!solo(game) || amount <= 0 || !engine::has_field(prices, id) || records::held(game.state, id) < amount) {
        return false;
    }
    records::object_at(game.state, "inventory")[id] = records::held(game.state, id) - amount;
    // Unit price times amount, so 4 items at 3 coins earn 12. Coins beyond MAX_COINS are lost in
    // the clamp.
    const int64_t earned = engine::to_int(engine::field(prices, id)) * amount;
    engine::add_clamped(game.state, "coins", earned, 0, records::MAX_COINS);
    committed(game);
    return true;
}

int64_t step(const Variant& state, int64_t index) {
    const Variant& list = steps(state);
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        // An index outside the list reads as not accepted, so callers may ask before checking it.
        return 0;
    }
    return engine::clamped_int(list.at(static_cast<size_t>(index)), 0, STEP_DONE, 0);
}

// Missions are done in order, so this count is also the index of the one in progress: steps 3, 3,
// 1, 0, 0 give 2, the third mission.
int64_t completed(const Variant& state) {
    int64_t done = 0;
    for (int64_t i = 0; i < MISSIONS; ++i) {
        done += step(state, i) == STEP_DONE ? 1 : 0;
    }
    return done;
}

int64_t active_quest(const Variant& state) {
    // With all five done the count is 5, which is no valid index, so it is held at 4.
    return std::min<int64_t>(completed(state), MISSIONS - 1);
}

bool portal_ready(const Variant& state) {
    return completed(state) == MISSIONS;
}

// The id must stay the same between saves, since remaining looks for it in the saved "dead" list.
// Guard 0 of mission 2 is "v8_guard_2_0".
std::string guard_id(int64_t index, int64_t guard) {
    return "v8_guard_" + std::to_string(index) + "_" + std::to_string(guard);
}

int64_t remaining(const Game& game, int64_t index) {
    const int64_t count = engine::int_field(mission(index), "count");
    int64_t left = 0;
    for (int64_t j = 0; j < count; ++j) {
        // Counts the guards whose id is not in the "dead" list: 3 guards with 1 listed leave 2. An
        // empty mission row has no guards and gives 0.
        left += records::holds(engine::field(game.state, "dead"), guard_id(index, j)) ? 0 : 1;
    }
    return left;
}

// The mission must exist, as its position is read as a pair without a test. The last mission asks
// for the larger room.
glm::vec3 quest_position(const QNWorld& world, int64_t index) {
    return cached(std::to_string(index), [&world, index] {
        const Variant& pos = engine::field(mission(index), "pos");
        const glm::vec3 at(static_cast<float>(engine::to_float(pos[0])), 0.0f,
                           static_cast<float>(engine::to_float(pos[1])));
        return open_ground(world, at, index == MISSIONS - 1 ? GUARDIAN_ROOM : RELIC_ROOM);
    });
}

glm::vec3 guide_position(const QNWorld& world) {
    // The search starts at GUIDE but may settle further out, so reach must be measured from this
    // position and not from the constant.
    return cached("guide", [&world] { return open_ground(world, GUIDE, 2.0); });
}

void clear_positions() {
    positions().clear();
}

std::string quest_description(Game& game, int64_t index) {
    const int64_t at = step(game.state, index);
    if (at == STEP_DONE) {
        return DONE_TEXT;
    }
    // Comes before the step texts, so a mission whose turn has not come shows as locked whatever
    // its saved step says.
    if (index > completed(game.state)) {
        return PREVIOUS_TEXT;
    }
    if (at == 0) {
        return OPEN_TEXT;
    }
    if (at == 1) {
        QNWorld* world = QNWorld::of(game);
        // Without a world the text shows (0, 0) as the place.
        const glm::vec3 p = world != nullptr ? quest_position(*world, index) : glm::vec3(0.0f);
        std::array<char, 512> out{};
        std::snprintf(out.data(), out.size(), FIND_TEXT, engine::text_field(mission(index), "relic").c_str(),
                      static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z)));
        return out.data();
    }
    // Only step 2 gets here: the relic is taken, and either guards remain or the reward is
    // waiting.
    const int64_t left = remaining(game, index);
    return left > 0 ? fill(GUARDS_TEXT, left) : RETURN_TEXT;
}

bool quest_action(Game& game, int64_t index) {
    ensure(game);
    // The index must equal the number of missions done, so they can only be taken in order, and a
    // finished one cannot be handed in twice.
    if (!solo(game) || era_of(game) != 1 || index < 0 || index >= MISSIONS || mission(index).empty() ||
        index != completed(game.state)) {
        return false;
    }
    QNWorld* world = QNWorld::of(game);
    if (world == nullptr || !near(game, guide_position(*world), GUIDE_REACH)) {
        game.say(APPROACH);
        return false;
    }
    const Variant& row = mission(index);
    const int64_t at = step(game.state, index);
    if (at == 0) {
        set_step(game, index, 1);
        game.say(ACCEPTED + engine::text_field(row, "name"));
    } else if (at == 2 && remaining(game, index) == 0) {
        // Set before the message below, which counts the finished missions: the first one handed
        // in reads 1 / 5.
        set_step(game, index, STEP_DONE);
        engine::add_clamped(game.state, "coins", engine::to_int(row["coins"]), 0, records::MAX_COINS);
        add_bullion(game.state, engine::to_int(row["bullion"]));
        // Experience grows with the mission, from 150 for the first to 350 for the fifth.
        game.award_xp(static_cast<double>(150 + 50 * index), "quest");
        game.say(fill(SEALED, completed(game.state)), "ffd077");
        game.sound("Reward");
    } else {
        // Only tells the player what is still to do. Nothing changed, so it returns without
        // refreshing or saving.
        game.say(quest_description(game, index));
        return false;
    }
    if (QNV8World* builder = fairs(game)) {
        builder->refresh_quests();
    }
    committed(game);
    return true;
}

bool relic(Game& game, int64_t index) {
    ensure(game);
    // Step 1 is required, so a relic cannot be taken before its mission is accepted, nor a second
    // time. An index outside the list reads as step 0 and is refused too.
    if (!open(game) || era_of(game) != 1 || index != completed(game.state) || step(game.state, index) != 1) {
        return false;
    }
    QNWorld* world = QNWorld::of(game);
    if (world == nullptr || !near(game, quest_position(*world, index), RELIC_REACH)) {
        return false;
    }
    // The step moves on before the guards appear and the markers refresh, so both work from the
    // new state.
    set_step(game, index, 2);
    if (QNV8World* builder = fairs(game)) {
        builder->spawn_guards(index);
        builder->refresh_quests();
    }
    committed(game);
    game.say(RELIC_FOUND);
    return true;
}

std::optional<glm::vec3> seal_target(const Game& game, const QNWorld& world) {
    const int64_t index = active_quest(game.state);
    const int64_t at = step(game.state, index);
    // A mission not yet accepted gives no target.
    if (era_of(game) != 1 || portal_ready(game.state) || at == 0 || mission(index).empty()) {
        return std::nullopt;
    }
    if (at == 1 || remaining(game, index) > 0) {
        return quest_position(world, index);
    }
    return ground(world, GUIDE.x, GUIDE.z);
}

// Each group of three bytes becomes four characters of 6 bits. "ab" fills 16 of the 24 bits and
// gives "YWI=", so the code is "VMN-YWI=".
std::string code_for(std::string_view address) {
    static constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Compares plain characters, so the result depends neither on the locale nor on the sign of
    // char.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!address.empty() && space(address.front())) {
        address.remove_prefix(1);
    }
    while (!address.empty() && space(address.back())) {
        address.remove_suffix(1);
    }
    std::string out = "VMN-";
    for (size_t i = 0; i < address.size(); i += 3) {
        const size_t n = std::min<size_t>(3, address.size() - i);
        uint32_t chunk = 0;
        for (size_t k = 0; k < 3; ++k) {
            // The cast stops a byte above 127 from being sign-extended and overwriting the bytes
            // before it. Bytes missing from the last group count as 0.
            chunk = (chunk << 8) | (k < n ? static_cast<unsigned char>(address[i + k]) : 0u);
        }
        for (size_t k = 0; k < 4; ++k) {
            // n bytes need n + 1 characters, and the rest is padding: one byte gives two
            // characters and "==".
            out += k <= n ? ALPHABET[(chunk >> (18 - 6 * k)) & 63u] : '=';
        }
    }
    return out;
}

// Tries the rings from the inside out and takes the first fit, so a piece stays as near its
// intended point as the rings allow. At most 145 points are tried: the centre and 16 on each of
// nine rings.
glm::vec3 open_ground(const QNWorld& world, const glm::vec3& point, double radius) {
    for (const double ring : RINGS) {
        for (int k = 0; k < DIRECTIONS; ++k) {
            // Steps of 22.5 degrees, starting towards +z; k = 4 points along +x.
            const double angle = k * std::numbers::pi / 8.0;
            const glm::vec3 p = ground(world, point.x + std::sin(angle) * ring, point.z + std::cos(angle) * ring);
            if (dry(world, p) && p.y <= MAX_GROUND && clear_of_homes(world, p, radius) &&
                free_cells(world, p, radius)) {
                return p;
            }
            // On ring 0 all directions give the same point, so one try is enough.
            if (ring == 0.0) {
                break;
            }
        }
    }
    // No candidate passed, so the caller still gets a position, but one that may be wet, high or
    // occupied.
    return ground(world, point.x, point.z);
}

} // namespace QNEconomy
