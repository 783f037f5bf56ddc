// V45Production — start-up with the configuration and the storage health check, the frame and control steps,
// the peers' times and probes, the orderly stop, the run marker, and the event log with its error sink.
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v45_workers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/http/http_client.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/online/online.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/raids/v18_raid_standin.h"
#include "game/scenery/v39_nexus.h"
#include "game/server_ops/v43_release.h"
#include "game/server_ops/v45_config.h"
#include "game/server_ops/v45_events.h"

namespace {

// One bound for both steps in read_config: 1 << 20 = 1,048,576 bytes limit the file read and the
// JSON parse alike.
constexpr size_t MAX_CONFIG_BYTES = size_t{1} << 20;

// An unset variable and an empty one give the same empty string, so callers need only test
// empty(). The null check matters because building a std::string from a null pointer is undefined.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The object in the file named by VMN_CONFIG; false when unset, unreadable or anything but a JSON object.
bool read_config(engine::Variant& out) {
    const std::string path = env_text("VMN_CONFIG");
    std::string text;
    if (path.empty() || !engine::read_file(path, text, MAX_CONFIG_BYTES)) {
        return false;
    }
    // Parsed into a local first, so `out` keeps its old value on every path that returns false.
    engine::Variant parsed;
    if (!engine::parse_json(text, parsed, {.max_bytes = MAX_CONFIG_BYTES}) || !parsed.is_object()) {
        return false;
    }
    out = std::move(parsed);
    return true;
}

// A non-empty text of the configuration, else the fallback; other types count as absent.
std::string config_text(const engine::Variant& config, const char* key, const std::string& fallback = "") {
    const engine::Variant& value = engine::field(config, key);
    return value.is_string() && !value.get<std::string>().empty() ? value.get<std::string>() : fallback;
}

// The ceiling is 365 days, 31,536,000 seconds, so the callers' conversion to milliseconds stays
// far inside int64_t.
int64_t config_seconds(const engine::Variant& config, const char* key, int64_t fallback) {
    return engine::clamped_int(engine::field(config, key), 0, 86400 * 365, fallback);
}

// The one piece of state shared with a signal handler: request_stop_from_signal sets it and
// frame_step reads it on the main loop. Nothing here resets it.
std::atomic<bool> stop_signalled{false};
// A signal handler may touch only atomics that are lock-free, so a platform where this does not
// hold must fail to build.
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr const char* UNCLEAN_EXIT_TEXT =
    "Previous session ended without a clean shutdown; Android may have killed it.";
constexpr const char* PROBE = "_probe";
constexpr const char* PROBE_REPLY = "_probe_reply";
constexpr const char* SINGLETON = "V45Production";

} // namespace

V45Production::V45Production() : Node(std::string(CLASS_NAME)), error_sink_(std::make_shared<v45_events::ErrorSink>()) {
    // The log and the peers' times are kept while the game is paused.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
}

// The sink is taken off the engine log first, then the save thread and each request thread are
// waited for, because the objects that hold those threads are destroyed along with the members.
V45Production::~V45Production() {
    v45_events::remove(error_sink_);
    if (worker_ != nullptr) {
        worker_->thread.join();
    }
    for (auto& [key, job] : async_requests_) {
        job->thread.join();
    }
}

// Start-up has two paths. Without --production it installs the sink, writes the run marker and
// leaves the configuration empty. With it, the log path, the configuration and the storage check
// follow in that order, and a failure of either of the last two asks the tree to quit with
// EXIT_STORAGE_NOT_READY.
void V45Production::_enter_tree() {
    engine::SceneTree* tree = get_tree();
    start_ms = now_ms();
    production = tree->has_user_arg("--production");
    // A window close request ends the program through the orderly stop, while the ledger can still be saved.
    tree->set_auto_accept_quit(false);
    set_process_input(true);
    // The network add-on is created after this service: its signals are joined when it enters the tree.
    network_watch_ = tree->node_added.connect(life(), [this](engine::Node* node) { watch_network(node); });
    // Covers a network node that is already in the tree; a null result is ignored by
    // watch_network. This comes after the connection above because watch_network disconnects
    // network_watch_, which must hold its value by then.
    watch_network(tree->find<V7Network>());
    if (!production) {
        v45_events::install(error_sink_);
        write_run_marker();
        return;
    }
    // Set before the storage check so that a "database_unavailable" line already lands in the data
    // directory.
    if (const std::string data_dir = env_text("VMN_DATA_DIR"); !data_dir.empty()) {
        log_path = std::filesystem::path(data_dir) / "events.jsonl";
    }
    if (!read_config(config)) {
        std::fputs("Production configuration is invalid\n", stderr);
        std::fflush(stderr);
        tree->quit(EXIT_STORAGE_NOT_READY);
        return;
    }
    apply_config();
    if (!connect_storage()) {
        std::fprintf(stderr, "quarnel: the storage service on 127.0.0.1:%d did not answer its health check\n",
                     v45_config::port_or(engine::field(config, "storage_port"), DEFAULT_STORAGE_PORT));
        std::fflush(stderr);
        // Passing true counts the event in `errors` and picks the failure category as its
        // destination.
        log_event("database_unavailable", engine::Variant::object(), true);
        tree->quit(EXIT_STORAGE_NOT_READY);
        return;
    }
    v45_events::install(error_sink_);
}

// Calling stop here covers a node that leaves the tree without a quit request; after an earlier
// stop the call returns at once. The tree is still reachable at this point, which the final save
// needs.
void V45Production::_exit_tree() {
    stop();
    get_tree()->set_auto_accept_quit(true);
    v45_events::remove(error_sink_);
}

// Passes settings on through environment variables, where the last setenv argument of 1 replaces a
// value already present. Port and server id are always written, with defaults if need be; the
// three address keys are written only when the configuration has a non-empty text, so otherwise an
// inherited variable stays.
void V45Production::apply_config() {
    const engine::Variant& initial = engine::field(config, "maintenance");
    maintenance = initial.is_boolean() && initial.get<bool>();
    ::setenv("VMN_SERVER_PORT",
             std::to_string(v45_config::port_or(engine::field(config, "port"), V7Network::DEFAULT_PORT)).c_str(), 1);
    ::setenv("VMN_SERVER_ID", config_text(config, "server_id", "EU-01").c_str(), 1);
    for (const char* key : {"public_host", "directory_url", "update_url"}) {
        if (const std::string value = config_text(config, key); !value.empty()) {
            std::string name = "VMN_" + std::string(key);
            // "public_host" becomes "VMN_PUBLIC_HOST". The lambda takes unsigned char because
            // toupper is undefined for negative values other than EOF.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
}

int64_t V45Production::capacity() const {
    return engine::clamped_int(engine::field(config, "capacity"), 1, 100, 100);
}

// The fallback depends on the mode, but the range does not: a configured 200 becomes 500 in
// production too.
int64_t V45Production::max_profiles() const {
    return engine::clamped_int(engine::field(config, "max_profiles"), 500, 100000, production ? 10000 : 500);
}

void V45Production::_process(double delta) {
    frame_step(delta);
}

bool V45Production::session_server() const {
    const auto* network = engine::find<V7Network>(get_tree());
    return network != nullptr && network->active() && network->multiplayer.is_server();
}

// An empty path means there is no data directory; callers must test for it before touching the
// disk.
std::filesystem::path V45Production::data_dir_file(const char* name) const {
    const std::string data_dir = env_text("VMN_DATA_DIR");
    return data_dir.empty() ? std::filesystem::path() : std::filesystem::path(data_dir) / name;
}

// The order matters: a finished save is collected first, so worker_ can be free for a combat save
// due in this same frame, and queued engine errors are logged before a stop can end the step
// early.
void V45Production::frame_step(double delta) {
    finish_background_save(false);
    collect_async();
    drain_error_sink();
    engine::SceneTree* tree = get_tree();
    // Tested before the production check below, so a signal also stops a process that runs without
    // --production.
    if (stop_requested_by_signal() && !stopping) {
        stop_and_quit();
        return;
    }
    if (!production || !session_server()) {
        return;
    }
    // Zero means no combat save is pending. While another save is in flight the due time stays
    // set, so the test is repeated each frame until the worker is free.
    if (combat_save_at != 0 && now_ms() >= combat_save_at && worker_ == nullptr) {
        combat_save_at = 0;
        const auto* world = tree->find<V9World>();
        const auto* durable = tree->find<V71Durable>();
        if (world != nullptr) {
            // The watermark is read together with the ledger, so that the save confirms no more
            // durable tickets than its copy covers.
            persist_background(world->ledger(), durable != nullptr ? durable->watermark() : 0);
        }
    }
    // An operator can ask for the orderly stop by creating this file in the data directory; it is
    // looked for on each frame of a production server with an active session.
    if (const std::filesystem::path request = data_dir_file("shutdown.request");
        !request.empty() && engine::file_exists(request)) {
        stop_and_quit();
        return;
    }
    status_clock += delta;
    control_clock += delta;
    moderation_clock += delta;
    if (control_clock >= static_cast<double>(CONTROL_SECONDS)) {
        // Reset to zero, not reduced by the interval, so a frame that lasted 5 seconds runs one
        // control step and not two.
        control_clock = 0.0;
        control_step();
    }
}

void V45Production::control_step() {
    // The answer arrives in a later frame through collect_async. A poll still in flight keeps its
    // key busy, so a slow storage service does not gather a backlog of polls.
    read_async("/maintenance", engine::Variant::object(),
               [this](const engine::Variant& answer) { apply_maintenance(answer); });
    const auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return;
    }
    for (const int peer : network->multiplayer.get_peers()) {
        time_out_or_probe(peer);
    }
}

// The peer maps may lack an entry, and then the fallback `now` makes the elapsed time 0, so an
// unknown peer is not past its limit.
bool V45Production::past_limit(int peer) const {
    const auto* world = engine::find<V9World>(get_tree());
    const int64_t now = now_ms();
    const auto at = [](const std::map<int, int64_t>& times, int key, int64_t fallback) {
        const auto it = times.find(key);
        return it != times.end() ? it->second : fallback;
    };
    // A signed-in peer is measured from its last sign of life; any other from its connection, whatever it sends.
    if (world != nullptr && world->peer_accounts.contains(peer)) {
        // The configured time can only lengthen the minimum: the default of 30 seconds gives
        // 30,000 ms and is raised to 60,000, while 90 seconds gives 90,000.
        const int64_t limit = std::max(MIN_IDLE_MS, config_seconds(config, "idle_timeout_seconds", 30) * 1000);
        return now - at(activity, peer, at(connected, peer, now)) > limit;
    }
    // Same rule as above: 15 seconds is raised to 45,000 ms, 60 seconds gives 60,000. Activity is
    // left out on purpose of the limit, so traffic alone does not keep a peer that never signs in.
    const int64_t limit =
        std::max(MIN_AUTHENTICATION_MS, config_seconds(config, "authentication_timeout_seconds", 15) * 1000);
    return now - at(connected, peer, now) > limit;
}

void V45Production::time_out_or_probe(int peer) {
    engine::SceneTree* tree = get_tree();
    auto* network = tree->find<V7Network>();
    if (!past_limit(peer)) {
        probes[peer] = now_ms();
        network->multiplayer.call(peer, SINGLETON, PROBE, engine::Variant::array({now_ms()}));
        return;
    }
    const auto* world = tree->find<V9World>();
    std::string player_id;
    // Without a world the iterator is only a placeholder; the null test comes first in the
    // condition, so it is never compared with a map's end.
    if (const auto bound =
            world != nullptr ? world->peer_accounts.find(peer) : std::map<int, std::string>::const_iterator();
        world != nullptr && bound != world->peer_accounts.end()) {
        player_id = engine::text_field(engine::field(world->accounts, bound->second), "player_id");
    }
    log_event("network_timeout", engine::Variant{{"peer", peer}, {"player_id", player_id}});
    network->multiplayer.disconnect_peer(peer, V7Network::SILENT_REASON);
}

// Takes a reply as a sign of life only if a probe was sent to this peer. A late reply to an
// earlier probe still counts: with probes at 10,000 and 12,000, stamp 10,000 arriving at 12,100
// gives a ping of 2,100 ms.
void V45Production::on_probe_reply(int peer, const engine::Variant& stamp_value) {
    const auto sent = probes.find(peer);
    if (!production || sent == probes.end() || !engine::is_number(stamp_value)) {
        return;
    }
    const int64_t now = now_ms();
    // The stamp comes from the peer and may be any number; halving the int64_t range keeps `now -
    // stamp` from overflowing.
    const int64_t stamp = engine::clamped_int(stamp_value, INT64_MIN / 2, INT64_MAX / 2, 0);
    if (stamp > sent->second || now - stamp > PROBE_MAX_AGE_MS) {
        return;
    }
    touch(peer);
    // The ping has a lower cap than the accepted age: a reply 12,000 ms old still refreshes the
    // activity but is stored as 10,000.
    pings[peer] = std::clamp<int64_t>(now - stamp, 0, PING_MAX_MS);
}

// Both calls are registered in every process, since the role is known only once a session runs;
// each handler therefore checks the role itself. Delivery is unreliable because a lost probe is
// simply followed by the next control round's.
void V45Production::register_probes(V7Network& network) {
    engine::net::CallConfig to_client;
    to_client.authority = engine::net::Authority::server;
    to_client.channel = 3;
    to_client.delivery = engine::net::Delivery::unreliable;
    to_client.max_bytes = 64;
    network.multiplayer.register_call(SINGLETON, PROBE, to_client, [this](int, const engine::Variant& args) {
        auto* net = engine::find<V7Network>(get_tree());
        if (net == nullptr || !net->active() || net->multiplayer.is_server() || !args.is_array() || args.size() != 1) {
            return;
        }
        net->last_server_contact = now_ms();
        // The arguments go back unchanged: the server measures with its own clock, so the two
        // clocks need not agree.
        net->multiplayer.call(engine::net::SERVER_ID, SINGLETON, PROBE_REPLY, args);
    });
    // Copies channel, delivery and size limit; only the authority differs, as replies come from
    // clients.
    engine::net::CallConfig to_server = to_client;
    to_server.authority = engine::net::Authority::any_peer;
    network.multiplayer.register_call(SINGLETON, PROBE_REPLY, to_server,
                                      [this](int sender, const engine::Variant& args) {
                                          if (session_server() && args.is_array() && args.size() == 1) {
                                              on_probe_reply(sender, args[0]);
                                          }
                                      });
}

void V45Production::apply_maintenance(const engine::Variant& control) {
    const engine::Variant& value = engine::field(control, "maintenance");
    // An answer without a boolean, such as the empty object of a failed request, leaves the switch
    // as it is.
    if (!value.is_boolean() || value.get<bool>() == maintenance) {
        return;
    }
    maintenance = value.get<bool>();
    log_event("maintenance_changed", engine::Variant{{"enabled", maintenance}});
    if (!maintenance) {
        return;
    }
    // The world is saved before the peers are told, so their progress is stored by the time they
    // react. Switching maintenance off needs neither step.
    if (auto* world = get_tree()->find<V9World>()) {
        world->persist();
    }
    if (auto* network = get_tree()->find<V7Network>()) {
        for (const int peer : network->multiplayer.get_peers()) {
            network->_maintenance_notice(peer);
        }
    }
}

void V45Production::auth(int peer, bool is_new) {
    const auto* world = engine::find<V9World>(get_tree());
    const auto bound =
        world != nullptr ? world->peer_accounts.find(peer) : std::map<int, std::string>::const_iterator();
    if (world == nullptr || bound == world->peer_accounts.end()) {
        return;
    }
    const std::string id = bound->second;
    const engine::Variant& account = engine::field(world->accounts, id);
    // Two ways to count as returning: the account left during this run, or it is an existing one
    // with a stored room code. The second also works when `disconnected` has no entry for it.
    const bool returning =
        disconnected.contains(id) || (!is_new && !engine::text_field(account, "v44_room_code").empty());
    if (returning) {
        reconnects = engine::saturating_add(reconnects, 1);
    }
    // Must follow the test above, which reads this entry.
    disconnected.erase(id);
    authenticated[peer] = id;
    touch(peer);
    log_event(returning ? "reconnect" : "player_authenticated",
              engine::Variant{{"peer", peer}, {"player_id", engine::text_field(account, "player_id")}});
}

void V45Production::stop() {
    if (stopping) {
        return;
    }
    // Set before the work below, so a nested or repeated call returns at once.
    stopping = true;
    engine::SceneTree* tree = get_tree();
    if (production && tree != nullptr) {
        if (auto* world = tree->find<V9World>()) {
            world->persist();
        }
        db("/status", engine::Variant{{"server", "SERVER OFFLINE"}, {"server_version", QNV43Release::GAME_VERSION}});
        log_event("server_stop");
    }
    v45_events::remove(error_sink_);
    // Removing the marker is what makes the next start count this exit as clean. The error code
    // overload does not throw for a file system error.
    std::error_code ignored;
    std::filesystem::remove(engine::user_path(RUN_MARKER), ignored);
}

void V45Production::stop_and_quit() {
    stop();
    // A quit already requested keeps its exit code.
    if (engine::SceneTree* tree = get_tree(); tree != nullptr && !tree->quit_requested()) {
        tree->quit(0);
    }
}

void V45Production::_input(const engine::InputEvent& event) {
    if (event.kind == engine::InputKind::Quit) {
        stop_and_quit();
    }
}

void V45Production::request_stop_from_signal() {
    stop_signalled.store(true);
}

bool V45Production::stop_requested_by_signal() {
    return stop_signalled.load();
}

void V45Production::write_run_marker() {
    const std::filesystem::path marker = engine::user_path(RUN_MARKER);
    // Looked for before the new marker is written, since afterwards it would exist in any case.
    if (engine::file_exists(marker)) {
        log_event("unclean_exit", engine::Variant(UNCLEAN_EXIT_TEXT));
    }
    const engine::SceneTree* tree = get_tree();
    const engine::Variant record{
        {"version", QNV43Release::GAME_VERSION},
        {"at", v45_events::utc_stamp(tree != nullptr ? tree->clock().unix_time_ms() : 0)},
    };
    engine::write_atomic(marker, engine::to_json(record));
}

void V45Production::on_application_paused() {
    if (production) {
        return;
    }
    background = true;
    engine::SceneTree* tree = get_tree();
    auto* world = tree->find<V9World>();
    const auto* network = tree->find<V7Network>();
    // In an active session the world's checkpoint and resume data are kept; otherwise a started
    // game is saved locally.
    if (network != nullptr && network->active() && world != nullptr) {
        world->request_checkpoint();
        world->cache_resume();
    } else if (Game* game = tree->find<Game>(); game != nullptr && game->started) {
        game->save_game(false);
    }
    log_event("application_paused");
}

// Acts only after a recorded pause, so a stray resume event does not drop a live session.
void V45Production::on_application_resumed() {
    if (production || !background) {
        return;
    }
    background = false;
    log_event("application_resumed");
    if (auto* network = get_tree()->find<V7Network>(); network != nullptr && network->active()) {
        network->leave_game(false);
        // Not a final reason: the session reconnects by itself.
        const auto* game = get_tree()->find<Game>();
        if (auto* online = game != nullptr ? dynamic_cast<QNOnline*>(game->online.get()) : nullptr) {
            online->_session_ended(QNOnline::RESUMED);
        }
    }
}

int64_t V45Production::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

// Called for each node added until the network appears. The flag keeps the signals from being
// connected twice, which would double each log line.
void V45Production::watch_network(engine::Node* node) {
    auto* network = dynamic_cast<V7Network*>(node);
    if (network == nullptr || network_watched_) {
        return;
    }
    network_watched_ = true;
    if (get_tree() != nullptr) {
        get_tree()->node_added.disconnect(network_watch_);
    }
    register_probes(*network);
    network->multiplayer.peer_connected.connect(life(), [this](int peer) {
        const int64_t now = now_ms();
        connected[peer] = now;
        activity[peer] = now;
        if (production) {
            log_event("player_connect", engine::Variant{{"peer", peer}});
        }
    });
    network->multiplayer.peer_disconnected.connect(life(), [this](int peer) { on_disconnect(peer); });
    // A departure can be reported by this signal and the one above; the second run finds no
    // authenticated entry, so it logs nothing and its erasures have no effect.
    network->player_left.connect(life(), [this](int peer) { on_disconnect(peer); });
    network->session_started.connect(life(), [this](bool host) { on_session_started(host); });
    // Leaving or losing the session drops every connection at once, without a signal per peer.
    network->session_ended.connect(life(), [this](const std::string&) {
        connected.clear();
        activity.clear();
        pings.clear();
        probes.clear();
        authenticated.clear();
        room_sent.clear();
    });
}

void V45Production::on_session_started(bool host) {
    if (!host) {
        return;
    }
    const auto* network = get_tree()->find<V7Network>();
    log_event("server_start",
              engine::Variant{{"server_version", QNV43Release::GAME_VERSION},
                              {"min_game_version", QNV43Release::minimum()},
                              {"min_client_build", engine::clamped_int(engine::field(config, "min_client_build"), 0,
                                                                       INT32_MAX, QNV43Release::MIN_CLIENT_BUILD)},
                              {"protocol_version", network != nullptr ? network->PROTOCOL : 0},
                              {"capacity", capacity()}});
}

void V45Production::touch(int peer) {
    activity[peer] = now_ms();
}

// Must tolerate unknown and repeated peers: all removals here are by key.
void V45Production::on_disconnect(int peer) {
    engine::SceneTree* tree = get_tree();
    const auto* world = engine::find<V9World>(tree);
    if (const auto bound = authenticated.find(peer); bound != authenticated.end() && world != nullptr) {
        const std::string& id = bound->second;
        // The account may already be bound to a new connection: if peer 7 drops after the same
        // account signed in as peer 9, the player has not left and no disconnect is recorded.
        const bool elsewhere = std::any_of(world->peer_accounts.begin(), world->peer_accounts.end(),
                                           [&](const auto& row) { return row.first != peer && row.second == id; });
        if (!elsewhere) {
            disconnected[id] = tree->clock().unix_time();
            log_event(
                "player_disconnect",
                engine::Variant{{"peer", peer},
                                {"player_id", engine::text_field(engine::field(world->accounts, id), "player_id")}});
        }
    }
    // Erased only after the block above, whose `id` refers into this entry.
    authenticated.erase(peer);
    connected.erase(peer);
    activity.erase(peer);
    pings.erase(peer);
    probes.erase(peer);
    room_sent.erase(peer);
    if (auto* raid = engine::find<V18Raid>(tree)) {
        raid->combat.erase(peer);
    }
    QNV39Nexus::corrections.erase(peer);
    if (auto* network = engine::find<V7Network>(tree)) {
        const std::string me = std::to_string(peer);
        for (auto it = network->_pose_sent.begin(); it != network->_pose_sent.end();) {
            const size_t colon = it->find(':');
            // Keys join two ids with a colon, and whole parts are compared: for peer 7, "7:12" and
            // "12:7" go while "17:3" stays.
            const bool mine = colon != std::string::npos && (it->substr(0, colon) == me || it->substr(colon + 1) == me);
            it = mine ? network->_pose_sent.erase(it) : std::next(it);
        }
    }
}

bool V45Production::server_side() const {
    const engine::SceneTree* tree = get_tree();
    return production || (tree != nullptr && tree->has_user_arg("--server"));
}

// With a log_path of "/data/events.jsonl", a server's "arena_start" goes to "/data/arena.log" and
// any failure to "/data/error.log"; a client uses the journal itself.
std::filesystem::path V45Production::log_destination(const std::string& event, bool failure) const {
    const std::filesystem::path journal = log_path.empty() ? engine::user_path("v45_events.jsonl") : log_path;
    if (!server_side()) {
        return journal;
    }
    return journal.parent_path() / (v45_events::category(event, failure) + ".log");
}

void V45Production::log_event(const std::string& event, const engine::Variant& context, bool failure) {
    if (failure) {
        errors = engine::saturating_add(errors, 1);
    }
    const engine::SceneTree* tree = get_tree();
    // Outside the tree there is no clock, so the time falls back to 0, which is the start of 1970.
    const double wall = tree != nullptr ? tree->clock().unix_time() : 0.0;
    if (production && v45_events::is_public_kind(event)) {
        // The public entry leaves the context out, so peer numbers and player ids stay in the log
        // files.
        public_activity.push_back(
            engine::Variant{{"id", engine::to_hex(engine::secure_random_bytes(16))}, {"event", event}, {"time", wall}});
        while (public_activity.size() > PUBLIC_KEPT) {
            public_activity.pop_front();
        }
    }
    const V73Platform* platform = engine::find<V73Platform>(tree);
    const engine::Variant line{
        {"at", v45_events::utc_stamp(tree != nullptr ? tree->clock().unix_time_ms() : 0)},
        {"event", event},
        {"version", QNV43Release::GAME_VERSION},
        {"platform", platform != nullptr ? platform->id() : std::string("unknown")},
        {"side", server_side() ? "server" : "client"},
        {"scene", client_scene},
        {"context", v45_events::safe_log_context(context)},
    };
    v45_events::append_line(log_destination(event, failure), engine::canonical_json(line));
}

void V45Production::drain_error_sink() {
    for (const engine::Variant& report : error_sink_->take()) {
        // Warnings are logged without the failure flag, so they do not raise `errors`.
        log_event("engine_error", report, engine::int_field(report, "type") != v45_events::ErrorSink::WARNING);
    }
}
