// V9World — the profile push: the server's copy of an account for its owner, the client's receipt of it, and
// the dispatcher that spreads deferred profiles of a busy battle server over frames.
#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_profile_standin.h"
#include "game/arena/v68_arena_standin.h"
#include "game/arena/v68_arena_weapons_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/core/v65_profile.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/districts/v33_content_standin.h"
#include "game/items/v38_items.h"
#include "game/items/v47_progress.h"
#include "game/online/online.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v49_player_data.h"
#include "game/online/v53_profile.h"
#include "game/online/v64_sessions.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v43_mission.h"
#include "game/server_ops/v32_servers_standin.h"
#include "game/server_ops/v43_release.h"
#include "game/server_ops/v45_production.h"
#include "game/ui/ui.h"
#include "game/ui/v46_loading.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Compared with two separate fields: the account's own v24_course_schema and the version inside a
// v23_run that isn't empty. Either one differing makes the account count as older.
constexpr int64_t COURSE_SCHEMA = 24;
const std::string DEFAULT_NAME = "Explorator";

// Anything that is not an object, null included, becomes an empty object, so the profile fields
// filled through this go out with one shape.
Variant object_copy(const Variant& value) {
    return value.is_object() ? value : Variant::object();
}

bool one_of(const std::string& text, std::initializer_list<const char*> options) {
    return std::any_of(options.begin(), options.end(), [&text](const char* option) { return text == option; });
}

// --- course rosters

struct Bound {
    int peer = 0;
    // Borrowed from find_account, not owned. The rows live for a single build_profile call, and
    // accounts must not be added or removed while they are held.
    const Variant* account = nullptr;
    std::string name;
};

// Any account still holding a course run of an older form: the rosters then come from the courses.
bool older_course_form(const Variant& a) {
    const Variant& lava = engine::field(a, "v23_run");
    const Variant& sky = engine::field(a, "v25_sky_run");
    // The default of -1 makes a missing schema fail the comparison in the same way as a wrong one.
    if (!lava.is_object() || !engine::has_field(a, "v23_best") ||
        engine::int_field(a, "v24_course_schema", -1) != COURSE_SCHEMA || !sky.is_object() ||
        !engine::has_field(a, "v25_sky_best")) {
        return true;
    }
    // An empty v23_run means no run is under way and needs no version. Once it holds anything, the
    // version must match as well, even if the account's schema already does.
    if (!lava.empty() && engine::int_field(lava, "version", -1) != COURSE_SCHEMA) {
        return true;
    }
    if (!engine::field(a, "v24_return").is_object()) {
        return true;
    }
    if (!sky.empty() && (!engine::has_field(sky, "checkpoint") || !engine::has_field(sky, "lives"))) {
        return true;
    }
    // These two runs are optional: null or an empty object is skipped. Any other value must be an
    // object with all four keys, because add_roster_row later copies them without defaults.
    for (const char* key : {"v30_escape_run", "v31_school_run"}) {
        const Variant& run = engine::field(a, key);
        if (run.is_null() || (run.is_object() && run.empty())) {
            continue;
        }
        if (!run.is_object()) {
            return true;
        }
        for (const char* needed : {"status", "checkpoint", "lives", "ready"}) {
            if (!engine::has_field(run, needed)) {
                return true;
            }
        }
    }
    return false;
}

// Each list starts as an empty array, so a course nobody is on is sent as an empty roster and not
// as null.
struct Rosters {
    Variant obby = Variant::array();
    Variant sky = Variant::array();
    Variant escape = Variant::array();
    Variant school = Variant::array();
};

// The id in v24_return selects the course, so a player lands in at most one roster even when the
// account still holds runs of several courses. An unknown or missing id adds nothing.
void add_roster_row(Rosters& rosters, const Bound& player) {
    const Variant& a = *player.account;
    const std::string course = engine::text_field(engine::field(a, "v24_return"), "id");
    if (course == "obby") {
        const Variant& run = engine::field(a, "v23_run");
        const std::string status = engine::text_field(run, "status");
        // A missing status reads as empty text, matches none of these and gives no row. The sky
        // list below accepts "duel" as well.
        if (one_of(status, {"waiting", "countdown", "running", "boss", "eliminated", "complete"})) {
            rosters.obby.push_back(Variant{{"peer", player.peer},
                                           {"name", player.name},
                                           {"checkpoint", engine::int_field(run, "checkpoint", 0)},
                                           {"lives", engine::int_field(run, "lives", 5)},
                                           {"status", status},
                                           {"ready", engine::bool_field(run, "ready", false)}});
        }
    } else if (course == "sky_zeus") {
        const Variant& run = engine::field(a, "v25_sky_run");
        const std::string status = engine::text_field(run, "status");
        if (one_of(status, {"waiting", "countdown", "running", "duel", "boss", "eliminated", "complete"})) {
            // Checkpoint and lives are copied without a fallback: build_profile comes here only
            // when older_course_form returned false for every account it found, which proves that
            // a sky run with content has both keys.
            rosters.sky.push_back(Variant{{"name", player.name},
                                          {"checkpoint", engine::field(run, "checkpoint")},
                                          {"lives", engine::field(run, "lives")},
                                          {"status", status},
                                          {"ready", engine::bool_field(run, "ready", false)}});
        }
    } else if (course == "escape" || course == "school") {
        const Variant& run = engine::field(a, course == "escape" ? "v30_escape_run" : "v31_school_run");
        // Unlike the two courses above, every status except "left" is listed here, so a new status
        // shows up without a change to this line.
        if (run.is_object() && !run.empty() && engine::text_field(run, "status") != "left") {
            Variant& roster = course == "escape" ? rosters.escape : rosters.school;
            roster.push_back(Variant{{"name", player.name},
                                     {"checkpoint", engine::field(run, "checkpoint")},
                                     {"lives", engine::field(run, "lives")},
                                     {"status", engine::field(run, "status")},
                                     {"ready", engine::field(run, "ready")}});
        }
    }
}

// Reads the list the course node keeps itself. If the node is absent or its roster is not an
// array, the result is an empty array.
template <typename Course> Variant course_roster(const engine::SceneTree* tree) {
    const auto* course = engine::find<Course>(tree);
    return course != nullptr && course->roster.is_array() ? course->roster : Variant::array();
}

// A raid that is not present gives 0.0, so the profile carries a number for every course.
double motion_epoch(const Variant& raids, std::string_view id) {
    return engine::float_field(engine::field(raids, id), "motion_epoch", 0.0);
}

// --- client receipt

bool shaped_like_profile(const Variant& value) {
    // Checks the parts the receipt relies on: gear and equipped are later assigned to the state
    // without a presence test, weapons is searched for the chosen weapon, and seq orders the
    // profiles. Other keys may be missing, and the copy helpers handle that.
    return value.is_object() && engine::field(value, "inventory").is_object() &&
           engine::field(value, "gear").is_object() && engine::field(value, "equipped").is_object() &&
           engine::field(value, "weapons").is_array() && engine::is_number(engine::field(value, "seq"));
}

// A key the profile lacks leaves the local value as it was. This is the difference from copy_or,
// which overwrites it with the fallback: a profile without "xp" resets xp to 0, while one without
// "hp" leaves hp alone.
void copy_key(Variant& state, const Variant& value, std::string_view key) {
    if (engine::has_field(value, key)) {
        state[std::string(key)] = engine::field(value, key);
    }
}

void copy_or(Variant& state, const Variant& value, std::string_view key, const Variant& fallback) {
    state[std::string(key)] = engine::has_field(value, key) ? engine::field(value, key) : fallback;
}

// Only progress follows a player into a V10Arena match; its equipment there is temporary.
void copy_match_progress(Variant& state, const Variant& value) {
    copy_or(state, value, "level", 1);
    copy_or(state, value, "xp", 0);
    state["v47_progress_schema"] = 1;
    copy_key(state, value, "v47_stats");
    copy_or(state, value, "points", 1);
}

// What the player's figure shows of a state: its cosmetics, its gear and its weapon.
struct Look {
    // Kept as values, not references, because a Look is taken before the state is overwritten and
    // compared with a second one afterwards.
    Variant cosmetics;
    Variant gear;
    std::string weapon;

    static Look of(const Variant& s) {
        return {Variant::array(
                    {engine::field(s, "v46_cosmetic"), engine::field(s, "v38_cosmetic"), engine::field(s, "v38_skin")}),
                Variant::array({engine::field(s, "v15_gear"), engine::field(s, "v15_equipped"),
                                engine::field(s, "v15_gear_mode")}),
                engine::text_field(s, "weapon")};
    }
    bool same(const Look& other) const {
        return cosmetics == other.cosmetics && gear == other.gear && weapon == other.weapon;
    }
};

// The local figure takes the item visuals of the new state, and a full look refresh when its look changed or
// the session is just joining; nothing while the figure is missing or being freed.
void refresh_figure(Game& game, const Look& before, bool joining) {
    const auto* world = QNWorld::of(game);
    QNPlayer* player = world != nullptr && !world->is_queued_for_deletion() ? world->player.get() : nullptr;
    if (player == nullptr || player->is_queued_for_deletion() || !player->model.rig) {
        return;
    }
    // Runs for each copied profile, while refresh_cosmetics below depends on the comparison. Both
    // read game.state, so the new values must already be in it.
    QNV38Items::visuals(player->model, game.state);
    if (joining || !before.same(Look::of(game.state))) {
        player->refresh_cosmetics();
    }
}

// Step by step what an online session shows of the confirmed account.
void copy_session_state(Game& game, const Variant& value, bool joining, bool battle_ended) {
    // The order matters here. The loaded route and the old Look are read first, the account is
    // copied over them, and only then are travel and the figure's refresh decided by comparing old
    // with new.
    engine::SceneTree* tree = game.get_tree();
    auto* network = engine::find<V7Network>(tree);
    Variant& s = game.state;
    // The route loaded now, read before the copies below rewrite the map and instance keys it is made of.
    const std::string loaded_route = engine::text_field(V64Sessions::route_for(s), "key");
    if (joining) {
        // A menu open while the session came up keeps the game paused; nothing else may.
        const auto* ui = dynamic_cast<const QNUI*>(game.ui.get());
        game.paused = ui != nullptr && !ui->current_menu.empty();
        // A first value for the joining session only. The weapon is set again further down for
        // every profile, and there it must also be in the weapons list.
        s["weapon"] = engine::text_field(value, "weapon", "sword");
        copy_key(s, value, "gender");
        if (network != nullptr) {
            network->set_status("Conectat", "Profil și lume sincronizate");
        }
        if (auto* online = dynamic_cast<QNOnline*>(game.online.get())) {
            online->first_profile();
        }
    }
    for (const char* key : {"v22_forms", "v22_form", "v22_spells"}) {
        copy_key(s, value, key);
    }
    if (engine::has_field(value, "bullion")) {
        // Bullion sits inside the nested "v8" object, which is created when missing or of another
        // type. An existing one keeps its other entries.
        if (!s["v8"].is_object()) {
            s["v8"] = Variant::object();
        }
        s["v8"]["bullion"] = engine::field(value, "bullion");
    }
    if (engine::has_field(value, "mana")) {
        // Mana is kept in two places, the state and this client's own row in the network's player
        // table, and both get the confirmed value. The row is looked up with find, so none is
        // created when it is missing.
        s["mana"] = engine::field(value, "mana");
        if (network != nullptr) {
            if (const auto own = network->players.find(network->multiplayer.get_unique_id());
                own != network->players.end()) {
                own->second["mana"] = engine::field(value, "mana");
            }
        }
    }

    // Must stay above the cosmetic and gear copies. Taken later, it would already hold the new
    // values, and a changed look would go unnoticed by refresh_figure.
    const Look before = Look::of(s);
    copy_key(s, value, "player_id");
    copy_or(s, value, "xp", 0);
    copy_or(s, value, "level", 1);
    copy_or(s, value, "discovered_rifts", Variant::array({0}));
    copy_key(s, value, "quest_items");
    copy_or(s, value, "v32_map", "world");
    copy_or(s, value, "v32_nexus_quest", 0);
    // Comes before the plain copies that follow, so where both write the same key, the later copy
    // decides.
    if (engine::bool_field(value, "v65_unified")) {
        QNV65Profile::apply_confirmed(s, value);
    }
    s["v47_progress_schema"] = 1;
    copy_key(s, value, "v47_stats");
    copy_or(s, value, "points", 1);
    copy_or(s, value, "armors", Variant::array({"explorer"}));
    for (const char* key : {"skills", "gear_levels", "shield"}) {
        copy_key(s, value, key);
    }
    copy_or(s, value, "v46_cosmetic", "");

    for (const char* key : {"v52_flood", "v52_rewards", "v55_escape", "v55_escape_rewards", "v55_stats",
                            "v34_contracts", "inventory", "coins", "weapons", "hp"}) {
        copy_key(s, value, key);
    }
    // The names differ on the two sides: the profile's "gear" and "equipped" become v15_gear and
    // v15_equipped in the state. No presence test is needed, as shaped_like_profile has required
    // both to be objects.
    s["v15_gear"] = engine::field(value, "gear");
    s["v15_equipped"] = engine::field(value, "equipped");
    s["v15_gear_mode"] = engine::bool_field(value, "v15_gear_mode", true);
    const std::string weapon = engine::text_field(value, "weapon", "sword");
    // A weapon that is not in the profile's own weapons list falls back to "sword". This is why
    // build_profile adds a held arena weapon to that list as well as naming it: with the name
    // alone, the client would show the sword.
    s["weapon"] = records::holds(engine::field(value, "weapons"), weapon) ? weapon : "sword";
    for (const char* key : {"v83_colosseum", "v83_siege", "v49_battle", "v43_mission"}) {
        copy_key(s, value, key);
    }
    copy_or(s, value, "v24_return", Variant::object());

    // The route: travel when the era, the map or the instance loaded differ from what the profile names.
    const Variant desired = V64Sessions::route_for(value);
    const auto* world = QNWorld::of(game);
    const bool live_world = world != nullptr && !world->is_queued_for_deletion();
    // The state's era is still the old one here, because it is copied only below, once travel is
    // decided. A missing world also counts as travel.
    const bool travel = engine::int_field(s, "era") != engine::int_field(value, "era") || !live_world ||
                        loaded_route != engine::text_field(desired, "key");
    // Clears the checkpoint to -1 on every profile. It stays so unless the profile carries
    // v39_checkpoint, which is copied near the end of this function.
    s["v39_checkpoint"] = -1;
    // Era and position are taken over only when travelling. A routine profile on the same route
    // therefore leaves the state's position alone instead of pulling the player back to the
    // server's.
    if (travel) {
        copy_key(s, value, "era");
        copy_key(s, value, "position");
    }
    // The battle is detached before the travel signal goes out, so handlers of that signal run
    // after client_detached.
    if (battle_ended) {
        if (auto* battle = engine::find<V49Battle>(tree)) {
            battle->client_detached(true);
        }
    }
    // With no live world there is nothing to travel from: era and position have been copied, but
    // no signal is sent. The era is held to 0 to 5, so a 7 would be sent as 5.
    if (travel && live_world) {
        game.travel_requested.emit(static_cast<int>(engine::clamped_int(engine::field(value, "era"), 0, 5, 0)));
    }

    copy_or(s, value, "v44_room_code", "");
    if (auto* rooms = engine::find<V44Rooms>(tree)) {
        rooms->view = object_copy(engine::field(value, "v44_room"));
    }
    for (const char* key : {"v43_mission", "v43_completed", "v39_checkpoint", "v39_quest"}) {
        copy_key(s, value, key);
    }
    copy_or(s, value, "v38_collectibles", Variant::object());
    copy_or(s, value, "v38_cosmetic", false);
    copy_or(s, value, "v38_skin", false);
    // Placed after the v38 cosmetic and skin copies because they are part of the Look being
    // compared. Any earlier, a change in them would be missed until some later profile.
    refresh_figure(game, before, joining);

    s["learned_spells"] = engine::clamped_int(engine::field(value, "learned_spells"), 0, 7, 0);
}

void copy_into_state(Game& game, const Variant& value, bool joining, bool battle_ended) {
    // Outside an online session the state is left untouched, so a late profile cannot overwrite
    // the local game.
    auto* online = dynamic_cast<QNOnline*>(game.online.get());
    if (online == nullptr || !online->in_session) {
        return;
    }
    const auto* arena = engine::find<V10Arena>(game.get_tree());
    if (arena != nullptr && arena->local_active) {
        copy_match_progress(game.state, value);
    } else {
        copy_session_state(game, value, joining, battle_ended);
    }
    // Follows the copy in both branches, so it sees the merged state. The changed signal is last,
    // so that listeners never read a half-copied account.
    QNV65Profile::remember(*online, value, game);
    game.changed.emit();
}

} // namespace

// ------------------------------------------------------------------------------------------------ server

Variant V9World::build_profile(int peer, Variant& account) {
    // Works on two objects: account is the stored one, and p is the copy that is sent. Mana and
    // the progress defaults are written to the stored account on purpose, before the copy is
    // taken; everything after that goes into p alone.
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    // Without a network the iterator is only a placeholder. It must not be compared or read, which
    // is why has_row tests the pointer first.
    const auto row = network != nullptr ? network->players.find(peer) : std::map<int, Variant>::iterator{};
    const bool has_row = network != nullptr && row != network->players.end();
    account["mana"] = has_row ? engine::float_field(row->second, "mana", 100.0) : 100.0;
    QNV47Progress::ensure(account);

    Variant p = account;
    // The removal comes before the fields below are added, so it cannot strip them. For the same
    // reason, later lines read from account and not from p, where a key may already be gone.
    for (const std::string_view key : PROFILE_REMOVED) {
        p.erase(std::string(key));
    }
    const std::string held = engine::text_field(engine::field(account, "v49_battle"), "v68_held");
    // The held weapon is shown only if it is also the arena's active one and one of the special
    // IDS. The change is made in p alone, so the stored account never comes to own the weapon.
    const auto& special = QNV68ArenaWeapons::IDS;
    if (!held.empty() && held == V68Arena::active_weapon &&
        std::find(special.begin(), special.end(), held) != special.end()) {
        p["weapon"] = held;
        if (!p["weapons"].is_array()) {
            p["weapons"] = Variant::array();
        }
        p["weapons"].push_back(held);
    }
    Variant& inventory = p["inventory"];
    if (!inventory.is_object()) {
        inventory = Variant::object();
    }
    // Each listed item gets an entry, with 0 for those the account lacks, so the client can tell
    // none from unknown. Existing counts are kept.
    for (const std::string& item : QNV33Content::ITEMS) {
        if (!inventory.contains(item)) {
            inventory[item] = 0;
        }
    }
    // One counter serves all peers. Builds for peers 2, 3 and 2 again get 1, 2 and 3, so peer 2
    // sees 1 and then 3: a client may rely on the number rising, not on it being without gaps. The
    // addition saturates instead of wrapping to a negative number.
    profile_serial = engine::saturating_add(profile_serial, 1);
    p["v42_profile_serial"] = profile_serial;
    p["v42_server_epoch"] = server_epoch;
    const auto* sessions = engine::find<V64Sessions>(tree);
    p["v64_session"] = sessions != nullptr ? sessions->own_state(peer) : Variant::object();

    const auto* production = engine::find<V45Production>(tree);
    const bool is_prod = production != nullptr && production->production;
    // The account's own v65_unified flag comes first; production mode matters only when it is off.
    p["v53_campaign_mode"] = engine::bool_field(account, "v65_unified") ? "unified"
                             : is_prod                                  ? "authoritative"
                                                                        : "personal";
    if (const auto* game = engine::find<Game>(tree)) {
        p["v65_sync"] = QNV65Profile::wire(account, QNV65Profile::context(*game));
    }
    p["v68_boosters"] = object_copy(engine::field(account, "v68_boosters"));
    p["v67_last_scorecard"] = object_copy(engine::field(account, "v67_last_scorecard"));
    const auto* colosseum = engine::find<V83Colosseum>(tree);
    p["v83_colosseum_available"] = colosseum != nullptr && colosseum->supports(peer);
    // A named object lets the conditional below bind a reference to either side. With a temporary
    // in its place, the whole config would be copied.
    const Variant no_config = Variant::object();
    const Variant& config = production != nullptr ? production->config : no_config;
    p["v46_release_links"] = object_copy(engine::field(config, "release_links"));
    p["server_id"] = V32Servers::server_id();
    // The sent capacity lies between 1 and MAX_PEERS. A config without the value, or no production
    // node at all, gives MAX_PEERS.
    p["server_capacity"] =
        engine::clamped_int(engine::field(config, "capacity"), 1, V7Network::MAX_PEERS, V7Network::MAX_PEERS);
    p["v43_context"] = QNV43Mission::context(account);
    p["v43_game_version"] = QNV43Release::GAME_VERSION;
    p["v43_protocol"] = QNV43Release::PROTOCOL_VERSION;
    const auto bound = peer_accounts.find(peer);
    const auto* rooms = engine::find<V44Rooms>(tree);
    p["v44_room"] =
        rooms != nullptr && bound != peer_accounts.end() ? rooms->public_room(bound->second) : Variant::object();

    // The rosters: one scan of every bound player, unless an older run form makes the courses' own lists count.
    Rosters rosters;
    bool older = false;
    std::vector<Bound> players;
    // Bindings whose account cannot be found are skipped. The flag never goes back to false, so a
    // single account of an older form switches all four rosters to the courses' own lists.
    for (const auto& [other, id] : peer_accounts) {
        const Variant* found = find_account(id);
        if (found == nullptr || !found->is_object()) {
            continue;
        }
        const Variant& a = *found;
        older = older || older_course_form(a);
        const auto other_row = network != nullptr ? network->players.find(other) : std::map<int, Variant>::iterator{};
        const bool named = network != nullptr && other_row != network->players.end();
        players.push_back(
            {other, &a, named ? engine::text_field(other_row->second, "display_name", DEFAULT_NAME) : DEFAULT_NAME});
    }
    if (older) {
        // All four lists are replaced together, so one profile never mixes scanned rows with lists
        // kept by the courses.
        rosters = {course_roster<V23Obby>(tree), course_roster<V25Sky>(tree), course_roster<V30Escape>(tree),
                   course_roster<V31School>(tree)};
    } else {
        for (const Bound& player : players) {
            add_roster_row(rosters, player);
        }
    }
    p["v24_roster"] = std::move(rosters.obby);
    p["v25_sky_roster"] = std::move(rosters.sky);
    p["v30_escape_roster"] = std::move(rosters.escape);
    p["v31_school_roster"] = std::move(rosters.school);

    p["v26_horses"] = QNV26Mounts::snapshot();
    p["v26_horse_owners"] = QNV26Mounts::owners(tree);
    // The clock is read once, so all four time fields of a profile agree exactly. Without a tree
    // they are 0.
    const double now = tree != nullptr ? tree->clock().unix_time() : 0.0;
    for (const char* key : {"v25_sky_time", "v30_escape_time", "v31_school_time", "v23_server_time"}) {
        p[key] = now;
    }
    p["v25_sky_epoch"] = motion_epoch(raids, "sky_zeus");
    p["v30_escape_epoch"] = motion_epoch(raids, "escape");
    p["v31_school_epoch"] = motion_epoch(raids, "school");
    p["v23_motion_epoch"] = motion_epoch(raids, "obby");
    const auto* sky = engine::find<V25Sky>(tree);
    p["v25_sky_duel_open"] = sky != nullptr && sky->duel_open;
    return p;
}

// Sends one peer its profile now, or puts it off while the durable store blocks the account. An
// unbound peer or one without a stored account gets nothing.
void V9World::_send_profile(int peer) {
    engine::SceneTree* tree = get_tree();
    const auto bound = peer_accounts.find(peer);
    const auto* durable = engine::find<V71Durable>(tree);
    if (bound != peer_accounts.end() && durable != nullptr && durable->blocked(bound->second)) {
        if (auto* battle = engine::find<V49Battle>(tree)) {
            // The peer goes back into the deferred set, from which dispatch_deferred_profiles
            // takes it again later. With no battle node to hold the set, this send is simply
            // dropped.
            battle->combat_profiles.insert(peer);
        }
        return;
    }
    if (bound == peer_accounts.end() || !accounts.is_object() || !accounts.contains(bound->second)) {
        return;
    }
    if (auto* sessions = engine::find<V64Sessions>(tree)) {
        // Must precede build_profile, which reads the session's own_state for this peer. The
        // contains test above also ensures that indexing accounts here does not create an entry.
        sessions->synchronize(peer, accounts[bound->second]);
    }
    if (tree != nullptr) {
        tree->service<V49PlayerData>().publish(peer);
    }
    const Variant built = build_profile(peer, accounts[bound->second]);
    // A bounded history of recipients: once PROFILES_KEPT is reached, the oldest is removed before
    // the new one is added.
    if (profiles_sent.size() >= PROFILES_KEPT) {
        profiles_sent.erase(profiles_sent.begin());
    }
    profiles_sent.push_back(peer);
    if (auto* network = engine::find<V7Network>(tree)) {
        network->_profile(peer, built);
    }
}

// Meant to be called again and again: each call may start one batch and then sends a limited part
// of the current one.
void V9World::dispatch_deferred_profiles() {
    engine::SceneTree* tree = get_tree();
    auto* battle = engine::find<V49Battle>(tree);
    if (battle == nullptr || tree == nullptr) {
        return;
    }
    const auto now_us = [tree] { return tree->clock().ticks_usec(); };
    // A new batch needs the previous one finished, someone waiting, and PROFILE_BATCH_GAP_US
    // passed since the last start. The very first batch has no start time and does not wait. The
    // empty test also protects the waiting peers: begin refuses while a batch is open, and its
    // result is not checked after the set has been cleared.
    if (profile_dispatcher.empty() && !battle->combat_profiles.empty() &&
        (!last_profile_batch_us || now_us() - *last_profile_batch_us >= PROFILE_BATCH_GAP_US)) {
        const std::vector<int> batch(battle->combat_profiles.begin(), battle->combat_profiles.end());
        // Cleared before draining, because _send_profile may put a blocked peer back. That peer
        // then waits for the next batch instead of being wiped here or retried at once.
        battle->combat_profiles.clear();
        profile_dispatcher.begin(batch);
        last_profile_batch_us = now_us();
    }
    profile_dispatcher.drain([this](int peer) { _send_profile(peer); }, now_us);
}

// ------------------------------------------------------------------------------------------- dispatcher

bool V9World::ProfileDispatcher::begin(const std::vector<int>& peers) {
    // A batch still being sent is never replaced; the caller gets false and keeps its peers.
    if (!empty()) {
        return false;
    }
    peers_ = peers;
    read_ = 0;
    return true;
}

// Drops the queue and the read position but leaves the delivered, frame and peak-time counters,
// which run across batches.
void V9World::ProfileDispatcher::reset() {
    peers_.clear();
    read_ = 0;
}

// Sends from the read position until the batch, MAX_PER_FRAME or the time budget ends, and returns
// the number sent. If four peers are queued and the budget is spent after two, it returns 2 and
// the next call goes on with the third.
int V9World::ProfileDispatcher::drain(const std::function<void(int)>& send, const std::function<int64_t()>& now_us) {
    if (empty()) {
        return 0;
    }
    const int64_t start = now_us();
    int sent = 0;
    while (read_ < peers_.size() && sent < MAX_PER_FRAME) {
        // The first peer is sent whatever the time, so every call makes progress. The budget is
        // tested between sends and cannot interrupt one, so a slow send may overrun it.
        if (sent > 0 && now_us() - start >= BUDGET_US) {
            break;
        }
        // The position moves on before send runs, so a peer is handed over once per batch even if
        // its send is put off.
        send(peers_[read_++]);
        ++sent;
    }
    if (read_ >= peers_.size()) {
        reset();
    }
    // Calls with an empty queue returned earlier, so this counts only frames that had something to
    // send.
    ++frames_;
    delivered_ += sent;
    max_frame_ms_ = std::max(max_frame_ms_, static_cast<double>(now_us() - start) / 1000.0);
    return sent;
}

Variant V9World::ProfileDispatcher::metrics() const {
    // The peers still to go: with 10 in the batch and 4 read, this gives 6. The read position
    // never passes the size, so the unsigned subtraction cannot wrap.
    return Variant{{"queued", static_cast<int64_t>(peers_.size() - read_)},
                   {"delivered", delivered_},
                   {"frames", frames_},
                   {"max_frame_ms", max_frame_ms_},
                   {"budget_ms", static_cast<double>(BUDGET_US) / 1000.0},
                   {"maximum_per_frame", MAX_PER_FRAME}};
}

// ------------------------------------------------------------------------------------------------ client

void V9World::_profile(const Variant& value) {
    // Nothing is changed until the profile has passed the session, shape and order checks. After
    // that the old profile is read for comparison, replaced, and then spread to the game.
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    if (tree == nullptr || !tree->service<V64Sessions>().accepts_profile(value) || !shaped_like_profile(value)) {
        return;
    }
    const std::string epoch = engine::text_field(value, "v42_server_epoch");
    const int64_t serial = engine::clamped_int(engine::field(value, "v42_profile_serial"), 0, INT64_MAX, 0);
    const int64_t seq = engine::clamped_int(engine::field(value, "seq"), 0, INT64_MAX, 0);
    // Within one epoch a repeated or older serial is refused, and so is a lower seq once a profile
    // is held. After serial 7 with seq 13, another 7 is refused, and so is 8 with seq 12, while 8
    // with seq 13 passes. A serial of 0 skips the first test. A different epoch skips both, since
    // its counters are not comparable.
    if (epoch == profile_epoch &&
        ((serial > 0 && serial <= accepted_serial) ||
         (profile_ready && seq < engine::clamped_int(engine::field(profile, "seq"), 0, INT64_MAX, 0)))) {
        return;
    }
    profile_epoch = epoch;
    accepted_serial = serial;
    const Variant& secret = engine::field(value, "v42_resume_secret");
    // Only text with content replaces the stored value, so a profile without one keeps what
    // earlier profiles brought.
    if (secret.is_string() && !secret.get<std::string>().empty()) {
        resume_secrets[resume_key()] = secret.get<std::string>();
        cache_resume();
    }
    if (network != nullptr) {
        network->last_server_contact = tree->clock().ticks_msec();
    }

    // This and the next lines describe the situation before this profile, so they must be read
    // before profile and profile_ready are overwritten below.
    const bool joining = !profile_ready;
    const std::string previous_drop = engine::text_field(engine::field(profile, "v61_last_drop"), "event");
    auto* battle = engine::find<V49Battle>(tree);
    // Either sign is enough: battle state in the previous profile, or a battle view still open on
    // the client.
    const bool battle_was_active = V49Battle::has_state(profile) || (battle != nullptr && battle->view_active);
    // A copy is needed because reconcile_profile changes its argument and the received value is
    // const.
    Variant received = value;
    V68Arena::reconcile_profile(received);
    profile = received;
    profile_ready = true;
    // From here on the steps read the profile as reconciled.
    const Variant& confirmed = received;

    auto* game = engine::find<Game>(tree);
    if (game != nullptr) {
        const Variant& name = engine::field(confirmed, "display_name");
        if (name.is_string() && Game::clean_player_name(name.get<std::string>()) != game->player_name) {
            game->set_player_name(name.get<std::string>());
        }
        const Variant& drop = engine::field(confirmed, "v61_last_drop");
        const std::string event = engine::text_field(drop, "event");
        // The drop stays in the profile after it was announced, so only a changed event id is
        // reported. The first profile of a session announces nothing, since its drop may be an old
        // one.
        if (!joining && !event.empty() && event != previous_drop) {
            const std::string item = engine::text_field(drop, "id");
            // The id prefix decides which name table is used: an id beginning with
            // v61_astral_blade_ is looked up as a weapon, any other as gear.
            const std::string kind = item.starts_with("v61_astral_blade_") ? "weapon" : "gear";
            game->say("EVENT REWARD • " + QNV38Items::name_of(kind, item));
        }
    }
    if (auto* loading = engine::find<V46Loading>(tree); loading != nullptr && !loading->loading_era) {
        loading->finish();
    }
    confirm_pending(seq);
    // Reacts to the change, not the state: the battle was active before and the confirmed profile
    // no longer has one. The same condition is passed to copy_into_state below.
    if (battle != nullptr && battle_was_active && !V49Battle::has_state(confirmed)) {
        battle->client_detached(false);
    }
    if (game != nullptr) {
        copy_into_state(*game, confirmed, joining, battle_was_active && !V49Battle::has_state(confirmed));
        const auto* arena = engine::find<V10Arena>(tree);
        // Checked again here because copy_into_state returns nothing about what it did. During an
        // active arena match the confirmed profile is not remembered.
        if (auto* online = dynamic_cast<QNOnline*>(game->online.get());
            online != nullptr && online->in_session && (arena == nullptr || !arena->local_active)) {
            QNV53Profile::remember_confirmed(*online, confirmed);
        }
    }
    // Emitted after the copy, so listeners find both the profile and the game state up to date.
    profile_received.emit();
    // A solo run on a personal host that the server let out goes back to the campaign once this frame is over.
    const int64_t exit_serial = engine::clamped_int(engine::field(confirmed, "v24_exit_serial"), 0, INT64_MAX, 0);
    // Only a serial above the last one seen counts. With 2 seen, a 3 triggers the return and is
    // noted first, so further profiles still carrying 3 do nothing.
    if (game != nullptr && engine::to_bool(game->get_meta("v24_solo")) &&
        exit_serial > engine::clamped_int(game->get_meta("v24_exit_seen"), 0, INT64_MAX, 0)) {
        game->set_meta("v24_exit_seen", exit_serial);
        if (auto* online = dynamic_cast<QNOnline*>(game->online.get())) {
            // The call runs later, when the online node may already be gone. The NodeRef is
            // therefore asked again at that time instead of capturing the raw pointer.
            online->call_deferred([session = engine::NodeRef<QNOnline>(online)] {
                if (QNOnline* node = session.get()) {
                    node->v24_return_campaign();
                }
            });
        }
    }
}
