// V64Sessions — session slots, scene routes and the scene reports of both sides.
#include "game/online/v64_sessions.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/record_text.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/server_ops/v45_production.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Ties each peer to one account and follows that account from loading a scene to confirmed
// arrival. The server derives a route from the account, and a changed route key starts a new
// generation in LOADING_SCENE; complete ends it on a matching report, while fail_scene sends the
// account through safe_return. On the client a received profile sets local_session, and
// ready_if_loaded reports once the local world matches it. second repeats due reports, expires
// late loads and drops empty rooms. bind must come first, since synchronize, complete and release
// do nothing for a peer without a slot.
constexpr int64_t ERA_MAX = INT32_MAX;
constexpr int64_t NEXUS_SLOTS_MAX = 5;

// The mode records that give an account an instance of its own, in order of precedence.
constexpr const char* INSTANCE_RECORDS[] = {"v83_colosseum", "v83_siege",  "v55_escape",
                                            "v52_flood",     "v49_battle", "v43_mission"};
// The records emptied by a safe return, and the course runs it marks as left.
constexpr const char* EMPTIED_RECORDS[] = {"v83_siege",  "v55_escape",  "v52_flood",
                                           "v49_battle", "v43_mission", "v24_return"};
constexpr const char* COURSE_RUNS[] = {"v23_run", "v25_sky_run", "v30_escape_run", "v31_school_run"};

// Pairs a map name or a ticket id with the account field that holds the course run.
struct CourseRun {
    const char* key;
    const char* run;
};
// The course run of a map, for the instance of an account on a course map.
constexpr CourseRun RUN_OF_MAP[] = {
    {"lava", "v23_run"}, {"sky", "v25_sky_run"}, {"escape", "v30_escape_run"}, {"school", "v31_school_run"}};
// The course run of a return ticket's id, for the restore check.
constexpr CourseRun RUN_OF_TICKET[] = {
    {"obby", "v23_run"}, {"sky_zeus", "v25_sky_run"}, {"escape", "v30_escape_run"}, {"school", "v31_school_run"}};

// An unlisted key gives null, which callers must test before using the result as a field name.
const char* run_for(const CourseRun (&table)[4], const std::string& key) {
    for (const CourseRun& entry : table) {
        if (key == entry.key) {
            return entry.run;
        }
    }
    return nullptr;
}

// Has static lifetime, so route_for can hold a reference even when no course run applies.
const Variant NONE;

// A missing record and an emptied one count the same, which is why assigning an empty object is
// enough to leave a mode.
bool filled(const Variant& v) {
    return v.is_object() && !v.empty();
}

const Variant& record(const Variant& account, const char* key) {
    return engine::field(account, key);
}

std::string text_of(const Variant& v, std::string_view key) {
    return record_text::of(engine::field(v, key));
}

// A missing round counts as 0, so a run and a raid row that both lack one compare as equal.
int64_t round_of(const Variant& v) {
    return engine::clamped_int(engine::field(v, "round"), 0, INT32_MAX, 0);
}

bool serving(const V7Network& network) {
    return network.active() && network.multiplayer.is_server();
}

Variant route_record(const std::string& map, int64_t era, const std::string& instance, const std::string& match,
                     const std::string& room_code) {
    // Map, era and instance make up the key, for example "lava:2:obby_3". The match and the room
    // code are not in it, so a change in those alone is no new route for synchronize.
    const std::string key = map + ":" + std::to_string(era) + ":" + instance;
    // Without a room code the id is cut from the hash of the key, so accounts on the same route
    // arrive at the same room id.
    const std::string room_id =
        !room_code.empty() ? room_code : engine::sha256_hex(key).substr(0, V64Sessions::ROOM_ID_CHARS);
    return Variant{{"key", key},        {"map", map},        {"era", era}, {"instance_id", instance},
                   {"match_id", match}, {"room_id", room_id}};
}

} // namespace

// ------------------------------------------------------------------------------------------------ routes

Variant V64Sessions::route_for(const Variant& account, const Variant& raids) {
    const std::string map = QNV26Maps::for_account(account);
    const int64_t era = engine::clamped_int(engine::field(account, "era"), 0, ERA_MAX, 0);
    std::string instance;
    std::string match;
    bool found = false;
    // The first filled record wins and ends the search. Without a "match" field its instance
    // serves as the match id too.
    for (const char* key : INSTANCE_RECORDS) {
        if (const Variant& r = record(account, key); filled(r)) {
            instance = text_of(r, "instance");
            match = engine::has_field(r, "match") ? text_of(r, "match") : instance;
            found = true;
            break;
        }
    }
    // The nexus and the world get no instance here, so accounts there without a mode record share
    // one key per era, such as "nexus:0:".
    if (!found && map != "nexus" && map != "world") {
        std::string id = text_of(record(account, "v24_return"), "id");
        if (id.empty()) {
            id = map;
        }
        const char* run_key = run_for(RUN_OF_MAP, map);
        const Variant& run = run_key != nullptr ? record(account, run_key) : NONE;
        const Variant& row = engine::field(raids, id);
        // The account's own run is preferred over the raid row, and with neither the round is 0.
        // On map "lava" with ticket "obby" and v23_run at round 3, the instance becomes "obby_3";
        // without a ticket it would be "lava_3".
        const int64_t round = engine::has_field(run, "round")   ? round_of(run)
                              : engine::has_field(row, "round") ? round_of(row)
                                                                : 0;
        instance = id + "_" + std::to_string(round);
        match = instance;
    }
    return route_record(map, era, instance, match, engine::text_field(account, "v44_room_code"));
}

std::string V64Sessions::route_key(const Variant& account, const Variant& raids) {
    return engine::text_field(route_for(account, raids), "key");
}

// ------------------------------------------------------------------------------------------------ server

bool V64Sessions::bind(int peer, const std::string& account_id, Variant& account) {
    // A bound peer keeps its slot. Binding it again succeeds only for the same account, and gives
    // neither a new session id nor a new route.
    if (const auto slot = slots.find(peer); slot != slots.end()) {
        return slot->second.account_id == account_id;
    }
    if (const auto other = account_peers.find(account_id); other != account_peers.end() && other->second != peer) {
        return false;
    }
    // A session id nobody can guess; without a secure source there is no session.
    const std::string bytes = engine::secure_random_bytes(SESSION_ID_BYTES);
    if (bytes.size() != SESSION_ID_BYTES) {
        return false;
    }
    // Nothing is written before this point, so a refused bind leaves no half-made slot behind.
    account_peers[account_id] = peer;
    Slot& slot = slots[peer];
    slot.account_id = account_id;
    slot.player_id = engine::text_field(account, "player_id");
    slot.peer_id = peer;
    slot.session_id = engine::to_hex(bytes);
    // The route of the new slot is still empty, so this starts its first load and enters it in a
    // scene room.
    synchronize(peer, account);
    return true;
}

// Starts a new load when the account's route key differs from the slot's, and otherwise changes
// nothing. It has to follow a change that moves the account, because complete works out the key
// anew and refuses a report while the slot still holds the old one.
void V64Sessions::synchronize(int peer, Variant& account) {
    const auto found = slots.find(peer);
    if (found == slots.end()) {
        return;
    }
    Slot& slot = found->second;
    const Variant route = route_for(account, raids());
    const std::string key = engine::text_field(route, "key");
    const std::string old_key = engine::text_field(slot.route, "key");
    if (!slot.route.empty() && key == old_key) {
        return;
    }
    // The old room is left first; otherwise the account would be a member of two rooms, and the
    // old one would never count as empty.
    if (!slot.route.empty()) {
        leave_scene_room(old_key, slot.account_id);
    }
    // Raising the generation makes reports still under way for the previous scene fail the checks
    // in complete and fail_scene.
    slot.generation = engine::saturating_add(slot.generation, 1);
    slot.route = route;
    slot.phase = LOADING_SCENE;
    slot.started_ms = now_ms();
    // An existing room keeps its ids; only the account that opens the room fills them from its
    // route.
    auto [room, made] = rooms.try_emplace(key);
    if (made) {
        room->second.instance_id = engine::text_field(route, "instance_id");
        room->second.match_id = engine::text_field(route, "match_id");
        room->second.room_id = engine::text_field(route, "room_id");
        room->second.last = now_unix();
    }
    auto& members = room->second.members;
    // Members are listed once by account id, the same id leave_scene_room removes.
    if (std::find(members.begin(), members.end(), slot.account_id) == members.end()) {
        members.push_back(slot.account_id);
        room->second.last = now_unix();
    }
    set_join_phase(peer, LOADING_SCENE);
}

// Joins the slot's route with its session fields. The result carries the session id and generation
// that fail_scene checks, so expire_loads can pass it on in place of a report from the peer. A
// peer without a slot gets an empty object.
Variant V64Sessions::own_state(int peer) const {
    const auto found = slots.find(peer);
    if (found == slots.end()) {
        return Variant::object();
    }
    const Slot& slot = found->second;
    Variant state = slot.route.is_object() ? slot.route : Variant::object();
    state["player_id"] = slot.player_id;
    state["peer_id"] = slot.peer_id;
    state["session_id"] = slot.session_id;
    state["scene_generation"] = slot.generation;
    state["phase"] = slot.phase;
    return state;
}

// An account without a slot counts as playable; where there is a slot, it must have reached
// JOIN_COMPLETE.
bool V64Sessions::playable(int peer) {
    if (account_of(peer) == nullptr) {
        return false;
    }
    const auto found = slots.find(peer);
    return found == slots.end() || found->second.phase == JOIN_COMPLETE;
}

// Not the opposite of playable: a peer with neither account nor slot is neither playable nor
// loading.
bool V64Sessions::loading(int peer) const {
    const auto found = slots.find(peer);
    return found != slots.end() && found->second.phase == LOADING_SCENE;
}

// Ends a load once the report is shown to belong to it. The key is compared with the report and
// also with the route the account has now, so a report for a scene the account has since left is
// refused.
bool V64Sessions::complete(int peer, const Variant& data) {
    const auto found = slots.find(peer);
    Variant* account = account_of(peer);
    if (found == slots.end() || account == nullptr) {
        return false;
    }
    Slot& slot = found->second;
    const std::string key = engine::text_field(slot.route, "key");
    // The generation is read over the whole int64 range, so that no stray number is clamped onto
    // the current one; a missing one reads as -1.
    if (engine::text_field(data, "session_id") != slot.session_id ||
        engine::clamped_int(engine::field(data, "scene_generation"), INT64_MIN, INT64_MAX, -1) != slot.generation ||
        engine::text_field(data, "key") != key || route_key(*account, raids()) != key) {
        return false;
    }
    // The client may send its report more than once. A repeat is accepted here without a second
    // profile or log entry.
    if (slot.phase == JOIN_COMPLETE) {
        return true;
    }
    if (slot.phase != LOADING_SCENE) {
        return false;
    }
    slot.phase = JOIN_COMPLETE;
    // An arrival clears the count, so validate_restore sees only loads abandoned since the last
    // success.
    account->erase("v64_loading_failures");
    set_join_phase(peer, JOIN_COMPLETE);
    engine::SceneTree* tree = get_tree();
    auto* production = engine::find<V45Production>(tree);
    if (production != nullptr) {
        production->touch(peer);
    }
    const Variant logged{{"peer", peer},
                         {"player_id", slot.player_id},
                         {"map", engine::text_field(slot.route, "map")},
                         {"generation", slot.generation}};
    if (auto* world = engine::find<V9World>(tree)) {
        world->_send_profile(peer);
    }
    if (production != nullptr) {
        production->log_event("session_join_complete", logged);
    }
    return true;
}

// Takes a player out of a scene that did not load. The move is saved and then announced, or else
// the account, rooms and matches are put back as they were. Session and generation must match the
// slot; unlike in complete, the route key is not compared.
bool V64Sessions::fail_scene(int peer, const Variant& data) {
    const auto found = slots.find(peer);
    Variant* account = account_of(peer);
    if (found == slots.end() || account == nullptr) {
        return false;
    }
    if (engine::text_field(data, "session_id") != found->second.session_id ||
        engine::clamped_int(engine::field(data, "scene_generation"), INT64_MIN, INT64_MAX, -1) !=
            found->second.generation) {
        return false;
    }
    engine::SceneTree* tree = get_tree();
    auto* world = engine::find<V9World>(tree);
    auto* room_service = engine::find<V44Rooms>(tree);
    auto* battle = engine::find<V49Battle>(tree);
    // These are copies, not references, and must be taken before safe_return, which edits the
    // account and calls into the room and battle services.
    const Variant account_before = *account;
    const Variant rooms_before = room_service != nullptr ? room_service->rooms : Variant();
    const Variant matches_before = battle != nullptr ? battle->matches : Variant();

    safe_return(*account, peer);
    // The move has to be stored before other players hear of it. When that fails the slot is left
    // as it was, so a load that timed out is tried again on the next pass of expire_loads.
    if (world == nullptr || !world->persist()) {
        *account = account_before;
        if (room_service != nullptr) {
            room_service->rooms = rooms_before;
            room_service->rebind();
        }
        if (battle != nullptr) {
            battle->matches = matches_before;
        }
        return false;
    }
    // Kept to tell whether synchronize started a load, which it does only for a changed key.
    const int64_t generation = found->second.generation;
    synchronize(peer, *account);
    if (found->second.generation == generation) {
        // Already routed to the Nexus: still a new load, or the time-out would fail it again every second.
        found->second.generation = engine::saturating_add(generation, 1);
        found->second.phase = LOADING_SCENE;
        found->second.started_ms = now_ms();
        set_join_phase(peer, LOADING_SCENE);
    }
    // The profile and the broadcasts go out only after the account is stored and the slot has its
    // new generation.
    world->_send_profile(peer);
    if (auto* network = engine::find<V7Network>(tree)) {
        const Variant& placed = *account;
        network->_broadcast("_show_era",
                            Variant::array({peer, engine::int_field(placed, "era"), QNV26Maps::for_account(placed),
                                            QNV26Maps::record_instance(placed)}));
        network->_broadcast("_warp_player", Variant::array({peer, engine::field(placed, "position")}));
    }
    return true;
}

void V64Sessions::release(int peer) {
    const auto found = slots.find(peer);
    if (found == slots.end()) {
        return;
    }
    // The key and account id are read through this reference, so the slot is erased last.
    const Slot& slot = found->second;
    const std::string key = engine::text_field(slot.route, "key");
    // Leaving in the middle of a load counts as a failed one. The count belongs to one route key:
    // two departures on "lava:2:obby_3" give 2, and a departure on another key starts again at 1.
    if (slot.phase == LOADING_SCENE) {
        if (Variant* account = account_of(peer)) {
            const Variant& before = engine::field(*account, "v64_loading_failures");
            const int64_t count = engine::text_field(before, "key") == key
                                      ? engine::clamped_int(engine::field(before, "count"), 0, INT32_MAX, 0)
                                      : 0;
            (*account)["v64_loading_failures"] = Variant{{"key", key}, {"count", engine::saturating_add(count, 1)}};
        }
    }
    if (!slot.route.empty()) {
        leave_scene_room(key, slot.account_id);
    }
    // The binding is removed only while it still names this peer.
    if (const auto bound = account_peers.find(slot.account_id); bound != account_peers.end() && bound->second == peer) {
        account_peers.erase(bound);
    }
    slots.erase(found);
}

// Drops the server's slots and rooms as well as the client's session and report markers. The
// listening flags stay set, because the signal connections stay too and listen would otherwise
// connect them twice.
void V64Sessions::reset() {
    slots.clear();
    account_peers.clear();
    rooms.clear();
    local_session = Variant::object();
    loaded_route.clear();
    ready_sent_ms.reset();
    failure_sent.clear();
}

// Takes the account out of its modes and places it in the Nexus. It neither saves nor starts a new
// load; fail_scene does both afterwards.
void V64Sessions::safe_return(Variant& account, int peer) {
    if (!account.is_object()) {
        return;
    }
    engine::SceneTree* tree = get_tree();
    auto* battle = engine::find<V49Battle>(tree);
    const Variant& checkpoint = engine::field(account, "v39_checkpoint");
    // A checkpoint that is no number, or a negative one, gives way to the account's own era. A
    // checkpoint of 7 is taken as 7 here and held to 5 at the nexus call below.
    const int64_t era = engine::is_number(checkpoint) && engine::clamped_int(checkpoint, -1, ERA_MAX, -1) >= 0
                            ? engine::clamped_int(checkpoint, 0, ERA_MAX, 0)
                            : engine::clamped_int(engine::field(account, "era"), 0, ERA_MAX, 0);
    // The services are handed the account while its records and room code are still filled, so
    // these calls must stay ahead of the loops and assignments that empty them.
    if (battle != nullptr && battle->finished(account)) {
        battle->detach_account(account, peer);
    }
    if (!engine::text_field(account, "v44_room_code").empty()) {
        if (auto* room_service = engine::find<V44Rooms>(tree)) {
            room_service->leave(account, account_id_of(account, peer));
        }
    }
    // EMPTIED_RECORDS does not list this record, so it is emptied here when there is no service to
    // do it.
    if (filled(record(account, "v83_colosseum"))) {
        if (auto* colosseum = engine::find<V83Colosseum>(tree)) {
            colosseum->clear_route(account);
        } else {
            account["v83_colosseum"] = Variant::object();
        }
    }
    for (const char* key : EMPTIED_RECORDS) {
        account[key] = Variant::object();
    }
    // Runs are marked instead of emptied, so their other fields stay; validate_restore turns down
    // a ticket whose run has this status.
    for (const char* key : COURSE_RUNS) {
        if (filled(record(account, key))) {
            account[key]["status"] = "left";
        }
    }
    account.erase("v64_loading_failures");
    account["v44_room_code"] = "";
    account["v44_ready"] = false;
    QNV32Profile::nexus(account, std::clamp<int64_t>(era, 0, NEXUS_SLOTS_MAX));
    // Health is raised to 100 but not lowered: 40 becomes 100, while 250 stays. Mana is set to 100
    // whatever it was.
    account["hp"] = std::max(100.0, engine::float_field(account, "hp", 100.0));
    account["mana"] = 100.0;
    if (peer > 0 && battle != nullptr) {
        battle->detach_members(peer);
    }
}

// Tells whether the mode recorded in the account can be resumed. False means that a route was
// cleared or the account went through safe_return, so the caller holds a changed account.
// Colosseum and siege give up only their own route, while the later checks use the full
// safe_return. Each failure returns at once, since the records read so far may have been replaced.
bool V64Sessions::validate_restore(Variant& account, int peer) {
    engine::SceneTree* tree = get_tree();
    if (filled(record(account, "v83_colosseum"))) {
        auto* colosseum = engine::find<V83Colosseum>(tree);
        if (colosseum == nullptr || !colosseum->valid_resume(account, peer)) {
            if (colosseum != nullptr) {
                colosseum->clear_route(account);
            } else {
                account["v83_colosseum"] = Variant::object();
            }
            return false;
        }
    }
    if (filled(record(account, "v83_siege"))) {
        auto* siege = engine::find<V83Siege>(tree);
        if (siege == nullptr || !siege->valid_resume(account, peer)) {
            if (siege != nullptr) {
                siege->clear_route(account);
            } else {
                account["v83_siege"] = Variant::object();
            }
            return false;
        }
    }
    const Variant& failures = engine::field(account, "v64_loading_failures");
    // Two abandoned loads of the very route the account would go back to send it to the Nexus,
    // which breaks a loop of failing loads. A count for another route has no effect.
    if (engine::clamped_int(engine::field(failures, "count"), 0, INT32_MAX, 0) >= 2 &&
        engine::text_field(failures, "key") == route_key(account, raids())) {
        safe_return(account, peer);
        return false;
    }
    const Variant& raid_rows = raids();
    for (const char* key : {"v52_flood", "v55_escape"}) {
        const Variant& run = record(account, key);
        if (!filled(run)) {
            continue;
        }
        // Raid rows of these two modes are keyed by record name and instance, as in
        // "v52_flood:a1".
        const std::string row_key = std::string(key) + ":" + text_of(run, "instance");
        const Variant& row = engine::field(raid_rows, row_key);
        const Variant& boss = engine::field(engine::field(row, "bosses"), "14");
        // There is nothing to resume when the row is gone, the run is complete or the boss has no
        // health left. A boss without an "hp" field does not count as beaten.
        if (!row.is_object() || engine::text_field(run, "phase") == "complete" ||
            (engine::has_field(boss, "hp") && engine::float_field(boss, "hp") <= 0.0)) {
            safe_return(account, peer);
            return false;
        }
    }
    if (const Variant& fight = record(account, "v49_battle"); filled(fight)) {
        auto* battle = engine::find<V49Battle>(tree);
        const bool finished = battle != nullptr && battle->finished(account);
        // Only the "fight" phase needs an existing match; in another phase a missing match does
        // not stop the restore.
        const bool lost =
            engine::text_field(fight, "phase") == "fight" && (battle == nullptr || !battle->match_exists(account));
        if (finished || lost) {
            safe_return(account, peer);
            return false;
        }
    }
    const std::string ticket = text_of(record(account, "v24_return"), "id");
    // The ticket id picks the run here, not the map name: "sky_zeus" leads to v25_sky_run, which
    // route_for finds under "sky".
    if (const char* run_key = run_for(RUN_OF_TICKET, ticket); run_key != nullptr) {
        const Variant& run = record(account, run_key);
        const std::string status = engine::text_field(run, "status");
        const Variant& row = engine::field(raid_rows, ticket);
        // The rounds must agree: a run at round 3 against a row at round 4 belongs to a course
        // that has moved on.
        if (status == "complete" || status == "left" || !row.is_object() || round_of(run) != round_of(row)) {
            safe_return(account, peer);
            return false;
        }
    }
    if (const std::string code = engine::text_field(account, "v44_room_code"); !code.empty()) {
        const auto* room_service = engine::find<V44Rooms>(tree);
        const Variant& room = room_service != nullptr ? engine::field(room_service->rooms, code) : Variant::object();
        const std::string phase = engine::text_field(engine::field(room, "mission"), "phase");
        if (!room.is_object() || phase == "complete" || phase == "FINISHED") {
            safe_return(account, peer);
            return false;
        }
    }
    return true;
}

// A host who also plays is server and client at once, so both parts run for it. A dedicated server
// skips the client part, and a plain client the server part.
void V64Sessions::second() {
    engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    if (network == nullptr || !network->active()) {
        return;
    }
    if (!serving(*network) || !network->dedicated) {
        ready_if_loaded();
    }
    if (serving(*network)) {
        expire_loads();
        drop_empty_rooms();
    }
}

// Late peers are gathered first, because fail_scene changes slots and calls other services, which
// should not happen during the walk over the map.
void V64Sessions::expire_loads() {
    std::vector<int> late;
    const int64_t now = now_ms();
    for (const auto& [peer, slot] : slots) {
        if (slot.phase == LOADING_SCENE && now - slot.started_ms > LOAD_TIMEOUT_MS) {
            late.push_back(peer);
        }
    }
    for (const int peer : late) {
        fail_scene(peer, own_state(peer));
    }
}

// The age counts from the last join or departure, so a room outlives its last member for a while
// and an account that returns in time finds it with the same ids.
void V64Sessions::drop_empty_rooms() {
    const int64_t now = now_unix();
    std::erase_if(rooms, [now](const auto& entry) {
        return entry.second.members.empty() && now - entry.second.last > EMPTY_ROOM_SECONDS;
    });
}

// ------------------------------------------------------------------------------------------------ client

bool V64Sessions::accepts_profile(const Variant& profile) const {
    const auto* network = engine::find<V7Network>(get_tree());
    // Without a network the own peer is 0, while a missing peer_id reads as -1, so the two
    // defaults cannot match each other.
    const int own_peer = network != nullptr ? network->multiplayer.get_unique_id() : 0;
    const Variant& session = engine::field(profile, "v64_session");
    if (engine::clamped_int(engine::field(session, "peer_id"), INT32_MIN, INT32_MAX, -1) != own_peer ||
        engine::text_field(session, "player_id") != engine::text_field(profile, "player_id")) {
        return false;
    }
    // While no session id is held locally, the session of the profile is accepted; after that only
    // the same session passes.
    const std::string loading_id = engine::text_field(local_session, "session_id");
    return loading_id.empty() || engine::text_field(session, "session_id") == loading_id;
}

void V64Sessions::receive_profile() {
    if (on_dedicated_server()) {
        return;
    }
    const auto* world = engine::find<V9World>(get_tree());
    if (world == nullptr) {
        return;
    }
    const Variant& session = engine::field(world->profile, "v64_session");
    // A profile without a session empties the local one, and with no phase in it ready_if_loaded
    // stays quiet.
    local_session = session.is_object() ? session : Variant::object();
    // Deferred, so the check runs after the current profile handling and not inside it.
    call_deferred([this] { ready_if_loaded(); });
}

bool V64Sessions::scene_matches() const {
    engine::SceneTree* tree = get_tree();
    const auto* game = engine::find<Game>(tree);
    const auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    // A world that is queued for deletion or has no player yet is not a scene the player has
    // arrived in.
    if (world == nullptr || world->is_queued_for_deletion() || world->player.get() == nullptr) {
        return false;
    }
    if (const auto* rifts = engine::find<V47Rifts>(tree); rifts != nullptr && rifts->transition_in_progress) {
        return false;
    }
    const std::string map = engine::text_field(local_session, "map");
    const std::string key = engine::text_field(local_session, "key");
    // A session without an era reads as -2, so it is not mistaken for era 0.
    if (world->map_key != map || eras::current(game->state) != engine::int_field(local_session, "era", -2)) {
        return false;
    }
    // An empty loaded_route, as before the first finished transition, is enough only for the world
    // and the nexus. On other maps a matching map and era would not show that the right instance
    // was loaded.
    return loaded_route == key || (loaded_route.empty() && (map == "world" || map == "nexus"));
}

// Called after profiles, after transitions and once a second, so a report that got lost or was
// refused is repeated until a profile brings another phase.
void V64Sessions::ready_if_loaded() {
    if (engine::text_field(local_session, "phase") != LOADING_SCENE || !scene_matches()) {
        return;
    }
    const int64_t now = now_ms();
    // ready_sent_ms is empty before the first report, which therefore goes out at once; later ones
    // keep their distance.
    if (ready_sent_ms && now - *ready_sent_ms < REPORT_SPACING_MS) {
        return;
    }
    ready_sent_ms = now;
    send_report(READY_KIND);
}

void V64Sessions::scene_completed(bool accepted, const std::string& /*reason*/) {
    if (on_dedicated_server()) {
        return;
    }
    if (accepted) {
        // The route must be marked first, because scene_matches compares it with the session's
        // key.
        mark_loaded();
        ready_if_loaded();
        return;
    }
    // Session and generation together name one load, so its failure is reported once however often
    // the transition fails, and a new generation can report again.
    const std::string marker = engine::text_field(local_session, "session_id") + ":" +
                               std::to_string(engine::int_field(local_session, "scene_generation"));
    if (local_session.empty() || marker == failure_sent) {
        return;
    }
    failure_sent = marker;
    send_report(FAILED_KIND);
}

// Remembers which route the finished transition was for, using the profile held at that moment. If
// a later session names another key, scene_matches stays false until a further transition is
// completed.
void V64Sessions::mark_loaded() {
    engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    const auto* world = engine::find<V9World>(tree);
    if (network == nullptr || !network->active() || world == nullptr || !world->profile_ready) {
        return;
    }
    loaded_route = engine::text_field(engine::field(world->profile, "v64_session"), "key");
}

void V64Sessions::send_report(const std::string& kind) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    auto* world = engine::find<V9World>(tree);
    if (network == nullptr || !network->active()) {
        return;
    }
    // A copy, since on a host the report is handled within this call and may bring a new profile
    // that replaces local_session.
    const Variant data = local_session;
    // A host is its own server and runs the operation directly; other clients send the same kind
    // and data over the network.
    if (serving(*network)) {
        if (world != nullptr) {
            world->_operate(engine::net::SERVER_ID, 0, kind, data);
        }
        return;
    }
    network->multiplayer.call(engine::net::SERVER_ID, "V9World", "_operation", Variant::array({0, kind, data}));
}

// ------------------------------------------------------------------------------------------------ helpers

void V64Sessions::_enter_tree() {
    // Tried here and again each second, because the nodes to listen to may join the tree later.
    listen();
}

void V64Sessions::_ready() {
    // The load time-outs and the reports go on while the game is paused.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
}

void V64Sessions::_process(double delta) {
    // A negative delta adds nothing. The clock restarts at zero without carrying the excess, so a
    // frame of three seconds gives one pass, not three.
    second_clock += std::max(delta, 0.0);
    if (second_clock < 1.0) {
        return;
    }
    second_clock = 0.0;
    listen();
    second();
}

// Each flag is set together with its connection, so repeated calls connect a signal only once.
void V64Sessions::listen() {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return;
    }
    if (auto* rifts = tree->find<V47Rifts>(); rifts != nullptr && !listening_rifts) {
        listening_rifts = true;
        rifts->completed.connect(
            life(), [this](bool accepted, const std::string& reason) { scene_completed(accepted, reason); });
    }
    if (auto* world = tree->find<V9World>(); world != nullptr && !listening_world) {
        listening_world = true;
        world->profile_received.connect(life(), [this] { receive_profile(); });
    }
}

// Load times and report spacing use this tick clock, room ages the unix clock of now_unix, so
// values from the two must not be mixed.
int64_t V64Sessions::now_ms() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().ticks_msec() : 0;
}

int64_t V64Sessions::now_unix() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().unix_time_ms() / 1000 : 0;
}

// May return null, so callers have to test it before use.
Variant* V64Sessions::account_of(int peer) const {
    auto* social = engine::find<V33Social>(get_tree());
    return social != nullptr ? social->account(peer) : nullptr;
}

// Without a slot, the account is looked up by address and not by content, so a copy of a stored
// account yields an empty id.
std::string V64Sessions::account_id_of(const Variant& account, int peer) const {
    if (const auto slot = slots.find(peer); peer > 0 && slot != slots.end()) {
        return slot->second.account_id;
    }
    const auto* world = engine::find<V9World>(get_tree());
    if (world == nullptr || !world->accounts.is_object()) {
        return "";
    }
    for (const auto& [id, stored] : world->accounts.items()) {
        if (&stored == &account) {
            return id;
        }
    }
    return "";
}

const Variant& V64Sessions::raids() const {
    // Static, so callers can hold the reference when there is no world; routes then simply find no
    // raid row.
    static const Variant none = Variant::object();
    const auto* world = engine::find<V9World>(get_tree());
    return world != nullptr ? world->raids : none;
}

// An emptied room stays in the map with a fresh time, and drop_empty_rooms removes it later.
void V64Sessions::leave_scene_room(const std::string& key, const std::string& account_id) {
    const auto room = rooms.find(key);
    if (room == rooms.end()) {
        return;
    }
    std::erase(room->second.members, account_id);
    room->second.last = now_unix();
}

// Mirrors the phase into the network's player row where one exists; playable and complete decide
// by the slot, not by this copy.
void V64Sessions::set_join_phase(int peer, const std::string& phase) {
    if (auto* network = engine::find<V7Network>(get_tree())) {
        if (const auto row = network->players.find(peer); row != network->players.end()) {
            row->second["join_phase"] = phase;
        }
    }
}

// A host who plays is serving but not dedicated, so it still handles profiles and scene results as
// a client does.
bool V64Sessions::on_dedicated_server() const {
    const auto* network = engine::find<V7Network>(get_tree());
    return network != nullptr && serving(*network) && network->dedicated;
}
