// The network add-on on the engine's transport. The calls it registers, their channels, caps and arguments
// are listed in docs/protocol.md; every value a client sends is checked here before anything uses it.
#include "addons/network/v7_network.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"

using engine::Variant;
using engine::net::Authority;
using engine::net::CallConfig;
using engine::net::Delivery;

namespace {

// Both ends must use the same name: register_calls files each call under it, and every outgoing
// call is addressed to it.
const std::string SINGLETON = "V7Network";

// Channels: the session and the requests in order, the poses as they come, the looks in order of their own.
constexpr int SESSION_CHANNEL = 0;
// The pose calls are registered with unreliable ordered delivery. A lost pose is made good by the
// next one, and the serial kept in each player row drops any that come late.
constexpr int POSE_CHANNEL = 1;
constexpr int LOOK_CHANNEL = 2;

// The largest exact integer a double holds: stamps and serials stay below it.
constexpr int64_t MAX_EXACT = int64_t{1} << 53;
// The largest encoded pose a client takes from the server, alone or as one entry of a batch.
constexpr size_t POSE_BYTES = 128;
// A thrown charge faster than this, in m/s, is no throw.
constexpr double MAX_THROW_SPEED = 200.0;

CallConfig call_config(Authority authority, int channel, size_t max_bytes, Delivery delivery) {
    CallConfig config;
    config.authority = authority;
    config.channel = channel;
    config.delivery = delivery;
    config.max_bytes = max_bytes;
    return config;
}

// Any peer may send these calls, so the authority alone proves nothing about the sender. The
// server_side wrapper checks that this end is hosting, and the handlers or the methods they call
// check that the sender has a row.
CallConfig from_client(int channel, size_t max_bytes, Delivery delivery = Delivery::reliable) {
    return call_config(Authority::any_peer, channel, max_bytes, delivery);
}

CallConfig from_server(int channel, size_t max_bytes, Delivery delivery = Delivery::reliable) {
    return call_config(Authority::server, channel, max_bytes, delivery);
}

// Gives a shared null value when args is not an array or is too short, so the readers below answer
// "nothing" without a length check at each use. For args [7], index 1 yields null and read_int
// then yields nullopt. A found value is a reference into args, so args must outlive it.
const Variant& arg(const Variant& args, size_t index) {
    static const Variant none;
    return args.is_array() && index < args.size() ? args[index] : none;
}

// A whole number within lo..hi (an integer, or a float holding one exactly), else nothing.
std::optional<int64_t> read_int(const Variant& v, int64_t lo, int64_t hi) {
    if (v.is_number_integer()) {
        // The unsigned value is compared with hi before any cast. With hi = 255,
        // 18446744073709551615 is refused here, whereas casting it first would turn it into -1 and
        // could let it pass a range that starts at -1.
        if (v.is_number_unsigned()) {
            const uint64_t u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(hi)) {
                return std::nullopt;
            }
            return static_cast<int64_t>(u) < lo ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(u));
        }
        const int64_t i = v.get<int64_t>();
        return i < lo || i > hi ? std::nullopt : std::optional<int64_t>(i);
    }
    // A float counts only when it holds a whole number: 3.0 gives 3, 3.5 gives nothing. The finite
    // and range tests must come before the cast, because converting NaN, an infinity or a value
    // too large for int64_t is undefined behaviour.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
            return std::nullopt;
        }
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// The bound is symmetric and inclusive: with 200, both -200 and 200 pass and 200.5 does not. The
// finite test is needed on its own, since NaN compares false with everything and would slip past
// the bound.
std::optional<double> read_float(const Variant& v, double bound) {
    if (!v.is_number() || v.is_boolean()) {
        return std::nullopt;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > bound) {
        return std::nullopt;
    }
    return d;
}

std::optional<glm::dvec3> read_vec(const Variant& v, double bound) {
    return engine::finite_vec3(v, bound);
}

// The limit counts bytes, not letters: in UTF-8 "ș" takes two. Text that is too long is refused
// whole, never cut, and its size is looked at before the copy is made.
std::optional<std::string> read_text(const Variant& v, size_t max_bytes) {
    if (!v.is_string() || v.get_ref<const std::string&>().size() > max_bytes) {
        return std::nullopt;
    }
    return v.get<std::string>();
}

// Positions travel and are kept in the rows as an array of three numbers in the order x, y, z.
Variant vec(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

glm::dvec3 row_vec(const Variant& row, std::string_view key) {
    return glm::dvec3(engine::to_vec3(engine::field(row, key)));
}

// Builds the key of one sender and one receiver for _pose_sent: route(3, 12) is "3:12".
// drop_routes takes the key apart by its prefix and suffix, so the two must change together.
std::string route(int from, int to) {
    return std::to_string(from) + ":" + std::to_string(to);
}

// A colon is enough to tell, because the endpoint that join_game checks already holds the port
// apart from the host.
bool host_is_ipv6(const std::string& host) {
    return host.find(':') != std::string::npos;
}

// The era, map and instance of an era change (`_show_era`: peer, era, map, instance) into a player row.
void take_era(Variant& row, const Variant& args) {
    // Each of the three fields is overwritten even when its argument is missing or out of range:
    // the era falls back to 0, the map to "world" and the instance to an empty text. Nothing of
    // the previous era stays behind in the row.
    row["era"] = read_int(arg(args, 1), 0, 1000).value_or(0);
    row["map"] = read_text(arg(args, 2), 256).value_or("world");
    const Variant& instance = arg(args, 3);
    row["instance"] = instance.is_string() || instance.is_number() ? instance : Variant("");
}

// Moves a row to a pose: the pose fields, then the velocity since the previous pose and the moving hold.
void take_pose(Variant& row, const glm::dvec3& position, double yaw, int action, int64_t stamp, int64_t serial,
               int64_t now) {
    // The old position and time must be read before the row is overwritten below. The time may
    // come from a warp and not from a pose, since warps and recoveries set last_pose_ms too, and
    // the velocity is then measured from the place of the warp.
    const bool had_pose = engine::has_field(row, "last_pose_ms");
    const glm::dvec3 previous = row_vec(row, "position");
    const int64_t previous_ms = engine::int_field(row, "last_pose_ms");
    // Moving from x = 0 at 1000 ms to x = 1 at 1100 ms gives 1 / 0.1 = 10 units a second. Two
    // poses within the same millisecond would divide by zero, so the second keeps the velocity
    // already there, or zero if there is none.
    if (had_pose && now > previous_ms) {
        const glm::dvec3 velocity = (position - previous) / (static_cast<double>(now - previous_ms) / 1000.0);
        row["v67_velocity"] = vec(velocity);
    } else if (!engine::has_field(row, "v67_velocity")) {
        row["v67_velocity"] = vec(glm::dvec3(0.0));
    }
    // This is a deadline, not a flag: every step longer than 0.01 pushes it forward, and standing
    // still simply lets it run out. Nothing here resets it.
    if (had_pose && glm::length(position - previous) > 0.01) {
        row["v67_moving_until"] = now + V7Network::MOVING_HOLD_MS;
    }
    row["position"] = vec(position);
    row["yaw"] = yaw;
    row["action"] = action;
    row["pose_stamp"] = stamp;
    // Here both serials agree, but on the server received_serial can run ahead of pose_serial:
    // accept_pose raises it even for a pose the rules then refuse.
    row["pose_serial"] = serial;
    row["received_serial"] = serial;
    row["last_pose_ms"] = now;
}

// The client effects a server may run on every client through _broadcast.
const std::set<std::string>& broadcast_methods() {
    // _broadcast refuses every name outside this set. Calls that have their own way out, such as
    // `_show_tnt`, `_show_poses` and `_register_player`, are therefore not to be sent through it.
    static const std::set<std::string> methods = {
        "_warp_player", "_show_era",         "_show_mount",      "_show_weapon",
        "_mana",        "_show_player_name", "_remove_player",   "_show_cast",
        "_show_lesson", "_show_respawn",     "_show_appearance", "_recover_pose"};
    return methods;
}

} // namespace

V7Network::V7Network() : Node(std::string(CLASS_NAME)) {
    // The transport is read only from _process and read_arrivals, so a node that stopped
    // processing would also stop hearing from its peers.
    set_process_mode(engine::ProcessMode::Always);
    register_calls();
    multiplayer.peer_connected.connect([this](int peer) { on_peer_connected(peer); });
    multiplayer.peer_disconnected.connect([this](int peer) { on_peer_disconnected(peer); });
    multiplayer.connected_to_server.connect([this] {
        last_server_contact = now_ms();
        set_status("Conectat", "Se verifică versiunea jocului…");
        // The hello goes straight to the transport, because send_to_server drops everything while
        // active_ is false, and active_ turns true on a client only once `_welcome` arrives. The
        // names of these fields are the ones on_hello reads.
        Variant hello{{"protocol", rules->protocol_version()},
                      {"game_version", rules->game_version()},
                      {"build", rules->client_build()},
                      {"name", local_name}};
        if (local_appearance_.is_object() && !local_appearance_.empty()) {
            hello["appearance"] = local_appearance_;
        }
        multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_hello", Variant::array({hello}));
    });
    multiplayer.connection_failed.connect([this](const std::string& reason) {
        set_status("Conectare eșuată", reason);
        // Only a note is left here. _process looks at end_pending_ right after polling and ends
        // the session there, so the transport is not closed from inside its own signal.
        end_reason_ = "Nu s-a putut realiza conexiunea cu serverul.";
        end_pending_ = true;
    });
    multiplayer.server_disconnected.connect([this](const std::string& reason) { on_server_disconnected(reason); });
}

// Quietly: the game's rules may already be gone with the rest of the tree.
V7Network::~V7Network() {
    if (active_ && !hosting_) {
        multiplayer.disconnect_peer(multiplayer.get_unique_id(), LEFT_REASON);
    }
    multiplayer.close();
}

// A null argument puts the plain V7ServerRules in place, so the code that uses rules without a
// check still has an object. The lists are read again at once because they come from the rules
// just replaced.
void V7Network::set_rules(std::unique_ptr<V7ServerRules> game_rules) {
    rules = game_rules ? std::move(game_rules) : std::make_unique<V7ServerRules>();
    refill_lists();
}

// The sizes of WEAPONS and SPELLS are the upper limits for the indices taken from the network, on
// both sides. They are copies, renewed when rules are set and when a session is hosted or joined,
// so a list that changes within a session is not followed.
void V7Network::refill_lists() {
    const auto weapons = rules->weapons();
    WEAPONS.assign(weapons.begin(), weapons.end());
    const auto spells = rules->spells();
    SPELLS.assign(spells.begin(), spells.end());
    PROTOCOL = rules->protocol_version();
}

// All timeouts and pose times here are differences of this clock. Outside a scene tree there is no
// clock and the time is 0.
int64_t V7Network::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

// Having a row is what makes a peer welcomed. On the server the row is made only after the hello
// passes. Code that is about to use players[peer] asks this first, since the map's operator would
// otherwise create an empty row for an unknown peer.
bool V7Network::welcomed(int peer) const {
    return players.count(peer) != 0;
}

void V7Network::set_status(const std::string& status, const std::string& detail) {
    connection_status = status;
    status_detail = detail;
}

// An unset or empty variable means the default port. Otherwise the whole text must be a number in
// 1..65535: "8080x", " 8080", "0" and "70000" all give -1, which host_game turns into an error
// instead of quietly using the default.
int V7Network::configured_port() {
    const char* text = std::getenv("VMN_SERVER_PORT");
    if (text == nullptr || *text == '\0') {
        return DEFAULT_PORT;
    }
    int port = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, port);
    if (ec != std::errc() || ptr != end || port < 1 || port > 65535) {
        return -1;
    }
    return port;
}

// ---------------------------------------------------------------------------------------------- session

int V7Network::host_game(bool dedicated_host) {
    // A session that is still connecting counts as taken too, since hosting and joining share the
    // one transport.
    if (active_ || connecting) {
        return ERR_ALREADY_HOSTING;
    }
    const int port = configured_port();
    if (port < 0) {
        return ERR_INVALID_PARAMETER;
    }
    refill_lists();
    const int error = multiplayer.host(static_cast<uint16_t>(port), MAX_PEERS);
    if (error != OK) {
        set_status("Găzduire eșuată", "Portul " + std::to_string(port) + " nu poate fi folosit.");
        return error;
    }
    listen_port = multiplayer.local_port();
    dedicated = dedicated_host;
    // The flags are set before the rules and the listeners are told, so whatever they call back
    // into finds a session that is already running.
    active_ = true;
    hosting_ = true;
    set_process(true);
    rules->hosting_started();
    set_status("Găzduiești", std::to_string(listen_port));
    session_started.emit(true);
    // active_ is asked again because a listener of session_started may have left the game already.
    // A personal host sends no hello, so its own row and look are entered here directly. A
    // dedicated host gets no row.
    if (!dedicated && active_) {
        register_row(engine::net::SERVER_ID, local_name, rules->client_build());
        if (local_appearance_.is_object() && !local_appearance_.empty()) {
            accept_appearance(engine::net::SERVER_ID, local_appearance_);
        }
    }
    return OK;
}

// Starts an attempt to join. Each refusal leaves the state as it was, apart from the status text,
// and the address is checked in full before the transport is touched.
int V7Network::join_game(const std::string& text) {
    if (active_ || connecting) {
        return ERR_ALREADY_IN_USE;
    }
    const V7ServerRules::Endpoint endpoint = rules->endpoint(text);
    if (!endpoint.error.empty()) {
        set_status("Adresă invalidă", endpoint.error);
        return ERR_INVALID_PARAMETER;
    }
    if (endpoint.host.empty() || endpoint.port < 1 || endpoint.port > 65535) {
        set_status("Adresă invalidă", "Adresa serverului nu are gazdă sau port valid.");
        return ERR_INVALID_PARAMETER;
    }
    if (host_is_ipv6(endpoint.host)) {
        set_status("Adresă invalidă", "Adresele IPv6 nu sunt acceptate încă; folosește o adresă IPv4.");
        return ERR_UNAVAILABLE;
    }
    refill_lists();
    const int error = multiplayer.connect(endpoint.host, static_cast<uint16_t>(endpoint.port));
    if (error != OK) {
        set_status("Conectare eșuată", "Nu se poate porni conexiunea.");
        return error;
    }
    // OK means only that the attempt has begun. connecting stays true until on_welcome, and
    // joined_ms_ starts the wait that _process cuts off after WELCOME_TIMEOUT_MS.
    connecting = true;
    joined_ms_ = now_ms();
    connected_address = endpoint.host;
    connected_port = endpoint.port;
    end_pending_ = false;
    set_process(true);
    set_status("Se conectează…", endpoint.host + ":" + std::to_string(endpoint.port));
    return OK;
}

// Also gives up an attempt that is still connecting. The other side is told the reason first,
// because end_session closes the transport. With announce false the session ends without the
// session_ended signal.
void V7Network::leave_game(bool announce) {
    if (!active_ && !connecting) {
        return;
    }
    if (!hosting_) {
        multiplayer.disconnect_peer(multiplayer.get_unique_id(), LEFT_REASON);
    } else {
        for (const int peer : multiplayer.get_peers()) {
            multiplayer.disconnect_peer(peer, "Serverul a închis sesiunea.");
        }
    }
    end_session(LEFT_REASON, announce);
}

void V7Network::end_session(const std::string& reason, bool announce) {
    // Read before the flags are cleared below, as it decides whether the rules hold state for
    // clients that must be dropped.
    const bool was_server = hosting_;
    end_pending_ = false;
    if (was_server) {
        for (const auto& [peer, row] : players) {
            if (peer != engine::net::SERVER_ID) {
                rules->clear_client_state(peer);
            }
        }
        // Peers that never finished their hello have no row, so they need a pass of their own;
        // otherwise the rules would not be told to forget them.
        for (const auto& [peer, since] : awaiting_hello_) {
            rules->clear_client_state(peer);
        }
    }
    // The rules hear of the end while the rows and flags still stand. Everything is emptied only
    // after this call.
    rules->session_ending();
    multiplayer.close();
    players.clear();
    _pose_sent.clear();
    frame_poses_.clear();
    awaiting_hello_.clear();
    active_ = false;
    hosting_ = false;
    connecting = false;
    listen_port = 0;
    connected_address.clear();
    connected_port = 0;
    set_process(false);
    set_status("Deconectat", reason);
    // Comes last, when all state is reset, so a listener can host or join again at once without
    // being told that a session is running.
    if (announce) {
        session_ended.emit(reason);
    }
}

void V7Network::_process(double) {
    // On a server the reading of calls is enclosed by hold_calls and frame_calls_read, so the
    // rules know when all the calls of this frame have been read. A client has no such step.
    if (hosting_) {
        rules->hold_calls();
        multiplayer.poll();
        rules->frame_calls_read();
    } else {
        multiplayer.poll();
    }
    // Must follow the poll directly: the signals that set this flag have closed or lost the
    // connection, and nothing below should run for that session.
    if (end_pending_) {
        end_session(end_reason_, true);
        return;
    }
    const int64_t now = now_ms();
    // The wait covers both a connection that never forms and a server that connects but sends no
    // `_welcome`, since connecting is true through both.
    if (connecting && now - joined_ms_ > WELCOME_TIMEOUT_MS) {
        multiplayer.disconnect_peer(multiplayer.get_unique_id(), SILENT_REASON);
        end_session(SILENT_REASON, true);
        return;
    }
    if (!hosting_) {
        return;
    }
    send_pose_batches();
    // The late peers are gathered first because _session_rejected erases them from
    // awaiting_hello_, which would break the loop that is walking that map.
    std::vector<int> late;
    for (const auto& [peer, since] : awaiting_hello_) {
        if (now - since > HELLO_TIMEOUT_MS) {
            late.push_back(peer);
        }
    }
    for (const int peer : late) {
        _session_rejected(peer, "Serverul nu a primit salutul clientului la timp.");
    }
}

// Waits up to usec for traffic and reads it between frames. Poses taken here stay in frame_poses_
// until the next _process sends them.
bool V7Network::read_arrivals(int64_t usec) {
    if (!multiplayer.wait(usec)) {
        return false;
    }
    // The hold is opened but not closed here: the next _process polls again and then calls
    // frame_calls_read, so these calls are counted with that frame.
    if (hosting_) {
        rules->hold_calls();
    }
    multiplayer.poll();
    return true;
}

// Anything sent before the welcome or after the end is dropped, not queued. State that must
// survive this is kept by the caller, as choose_weapon and choose_appearance do.
void V7Network::send_to_server(const std::string& name, Variant args) {
    if (!active_) {
        return;
    }
    multiplayer.call(engine::net::SERVER_ID, SINGLETON, name, args);
}

// ---------------------------------------------------------------------------------------------- client calls

void V7Network::choose_weapon(int index) {
    // Kept even when there is no session: on_welcome sends the remembered choice once the server
    // has taken this client in.
    chosen_weapon = index;
    send_to_server("_weapon", Variant::array({index}));
}

void V7Network::choose_appearance(const Variant& record) {
    // Kept for the next hello, which carries it to the server if it is a non-empty object.
    local_appearance_ = record;
    send_to_server("_appearance", Variant::array({record}));
}

void V7Network::push_local_pose(const glm::dvec3& position, double yaw, int action) {
    // Remembered even without a session, as request_safe_recovery without an argument asks for
    // recovery at this place.
    last_pushed_ = position;
    if (!active_) {
        return;
    }
    // The server drops a pose whose serial is not above the last one it took from this peer, so
    // the serial has to rise before every send. on_pose expects exactly these five values in this
    // order.
    ++pose_serial_;
    send_to_server("_pose", Variant::array({vec(position), yaw, action, now_ms(), pose_serial_}));
}

void V7Network::rename_local_player(const std::string& name) {
    local_name = name;
    send_to_server("_rename", Variant::array({name}));
}

void V7Network::cancel_elevator(const std::string& id) {
    send_to_server("_cancel_elevator", Variant::array({id}));
}

void V7Network::request_respawn() {
    send_to_server("_respawn", Variant::array());
}

void V7Network::request_safe_recovery() {
    request_safe_recovery(last_pushed_);
}

void V7Network::request_safe_recovery(const glm::dvec3& position) {
    send_to_server("_safe_recovery", Variant::array({vec(position)}));
}

void V7Network::request_center_recovery() {
    send_to_server("_center_recovery", Variant::array());
}

void V7Network::learn_next_spell() {
    send_to_server("_learn_spell", Variant::array());
}

void V7Network::request_spell_cast(int index, const glm::dvec3& target) {
    // Nothing is shown at this point. spell_approved fires from apply, when the cast comes back as
    // `_show_cast`.
    send_to_server("_cast", Variant::array({index, vec(target)}));
}

void V7Network::throw_tnt(const glm::dvec3& start, const glm::dvec3& velocity) {
    // The throw is only a request. The server asks the rules first, and tnt_thrown follows from
    // its answer.
    send_to_server("_tnt", Variant::array({vec(start), vec(velocity)}));
}

// ---------------------------------------------------------------------------------------------- server calls

bool V7Network::_broadcast(const std::string& method, Variant args) {
    // Every request is recorded, even one refused just below, and the oldest is dropped once
    // BROADCASTS_KEPT are held. An entry in broadcasts therefore does not show that the call was
    // sent.
    if (broadcasts.size() >= BROADCASTS_KEPT) {
        broadcasts.erase(broadcasts.begin());
    }
    broadcasts.push_back({method, args});
    if (broadcast_methods().count(method) == 0) {
        return false;
    }
    if (!is_server()) {
        return false;
    }
    // The server moves its own row as well, so later checks start from the new place. Setting
    // last_pose_ms makes the next velocity count from the warp and not from the last pose before
    // it.
    if (method == "_warp_player") {
        const auto peer = read_int(arg(args, 0), 1, INT32_MAX);
        const auto position = read_vec(arg(args, 1), POSE_BOUND);
        if (peer && position && welcomed(static_cast<int>(*peer))) {
            Variant& row = players[static_cast<int>(*peer)];
            row["position"] = vec(*position);
            row["last_pose_ms"] = now_ms();
        }
    }
    // The server's own rows follow an era change too: its checks of where a player stands read them.
    if (method == "_show_era" && dedicated) {
        const auto peer = read_int(arg(args, 0), 1, INT32_MAX);
        if (peer && welcomed(static_cast<int>(*peer))) {
            take_era(players[static_cast<int>(*peer)], args);
        }
    }
    // Target 0 addresses all clients at once, where a peer's id addresses that one alone.
    multiplayer.call(0, SINGLETON, method, args);
    // A personal host is a client of itself; its rows are the server's, which keep every connected peer.
    if (!dedicated && method != "_remove_player") {
        apply(method, args);
    }
    return true;
}

void V7Network::_deny(int peer, const std::string& text) {
    if (!is_server()) {
        return;
    }
    multiplayer.call(peer, SINGLETON, "_deny", Variant::array({text}));
}

// Cleans up at once and does not wait for the transport's own signal. If that signal comes later,
// on_peer_disconnected finds neither a hello nor a row and does nothing. The server cannot reject
// itself.
void V7Network::_session_rejected(int peer, const std::string& text) {
    if (!is_server() || peer == multiplayer.get_unique_id()) {
        return;
    }
    multiplayer.disconnect_peer(peer, text);
    on_peer_disconnected(peer);
}

void V7Network::_maintenance_notice(int peer) {
    _session_rejected(peer, MAINTENANCE_REASON);
}

void V7Network::_accept_weapon(int peer, int index) {
    // This repeats the range check of on_weapon because the method can also be called without it.
    // -1 is allowed: it is the value a new row starts with.
    if (!is_server() || !welcomed(peer) || index < -1 || index >= static_cast<int>(WEAPONS.size())) {
        return;
    }
    players[peer]["weapon"] = index;
    multiplayer.call(0, SINGLETON, "_show_weapon", Variant::array({peer, index}));
    weapon_changed.emit(peer, index);
}

void V7Network::publish_owned_appearance(int peer) {
    if (!is_server() || !welcomed(peer)) {
        return;
    }
    const Variant record = rules->owned_appearance(peer);
    // An empty record leaves the look the player has now; it does not clear it.
    if (record.is_object() && !record.empty()) {
        accept_appearance(peer, record);
    }
}

glm::vec3 V7Network::spawn_point(int slot, int peer) {
    return rules->spawn_point(slot, peer);
}

void V7Network::_v44_health_batch(int peer, const Variant& batch) {
    if (!is_server()) {
        return;
    }
    multiplayer.call(peer, SINGLETON, "_v44_health_batch", Variant::array({batch}));
}

void V7Network::_broadcast_v49_data(int peer, const Variant& value) {
    if (!is_server()) {
        return;
    }
    multiplayer.call(0, SINGLETON, "_v49_data", Variant::array({peer, value}));
    // The call above is for the clients, so a personal host raises the same signal for itself
    // here.
    if (!dedicated) {
        player_data.emit(peer, value);
    }
}

void V7Network::_profile(int peer, const Variant& value) {
    if (!is_server()) {
        return;
    }
    // The server's own profile goes to the rules directly, the same place where a client's
    // `_profile` ends up. Another peer gets it only once it has a row.
    if (peer == multiplayer.get_unique_id()) {
        rules->profile(value);
    } else if (welcomed(peer)) {
        multiplayer.call(peer, SINGLETON, "_profile", Variant::array({value}));
    }
}

// Only the peer concerned is told, unlike a `_recover_pose` sent through _broadcast. For a
// personal host apply does all of it: it moves the row and emits player_warped.
void V7Network::_recover_pose(int peer, const glm::vec3& position) {
    if (!is_server() || !welcomed(peer)) {
        return;
    }
    const Variant args = Variant::array({peer, vec(glm::dvec3(position))});
    if (peer == multiplayer.get_unique_id()) {
        apply("_recover_pose", args);
        return;
    }
    Variant& row = players[peer];
    row["position"] = vec(glm::dvec3(position));
    row["last_pose_ms"] = now_ms();
    multiplayer.call(peer, SINGLETON, "_recover_pose", args);
}

void V7Network::_show_cast(int peer, int index, const glm::vec3& target, double mana) {
    // The order peer, index, target, mana is what apply relies on; it looks for the mana of a cast
    // at index 3.
    _broadcast("_show_cast", Variant::array({peer, index, vec(glm::dvec3(target)), mana}));
}

// ---------------------------------------------------------------------------------------------- server side

void V7Network::on_peer_connected(int peer) {
    // Starts the wait for the peer's hello, which _process limits to HELLO_TIMEOUT_MS. The peer
    // gets no row yet.
    if (hosting_) {
        awaiting_hello_[peer] = now_ms();
    }
}

void V7Network::on_peer_disconnected(int peer) {
    // Both erasures must run, so they stand apart from the test. When neither finds anything the
    // peer was cleaned up earlier, and a second call does no harm.
    const bool waiting = awaiting_hello_.erase(peer) != 0;
    const bool had_row = players.erase(peer) != 0;
    if (!waiting && !had_row) {
        return;
    }
    drop_routes(peer);
    frame_poses_.erase(peer);
    rules->clear_client_state(peer);
    // Only a peer with a row was ever announced to the others, so one lost before its hello passed
    // leaves without a word.
    if (had_row) {
        multiplayer.call(0, SINGLETON, "_remove_player", Variant::array({peer}));
        player_left.emit(peer);
    }
}

void V7Network::drop_routes(int peer) {
    // The colon belongs to both patterns so that ids are matched whole. For peer 3, "3:" and ":3"
    // match "3:12" and "12:3" but neither "13:5" nor "5:13".
    const std::string from = std::to_string(peer) + ":";
    const std::string to = ":" + std::to_string(peer);
    for (auto it = _pose_sent.begin(); it != _pose_sent.end();) {
        const bool starts = it->compare(0, from.size(), from) == 0;
        // Without the length test the subtraction would wrap around for a key shorter than the
        // pattern, and compare would throw.
        const bool ends = it->size() >= to.size() && it->compare(it->size() - to.size(), to.size(), to) == 0;
        it = starts || ends ? _pose_sent.erase(it) : std::next(it);
    }
}

void V7Network::on_hello(int peer, const Variant& args) {
    if (awaiting_hello_.count(peer) == 0) {
        return; // a second hello, or one from a peer already gone
    }
    const Variant& hello = arg(args, 0);
    if (!hello.is_object()) {
        _session_rejected(peer, PROTOCOL_REASON);
        return;
    }
    const auto protocol = read_int(engine::field(hello, "protocol"), 0, INT32_MAX);
    // The protocol has to be equal, while the game version below only has to reach the minimum.
    // The protocol comes first, so a client that fails both is given the protocol reason.
    if (!protocol || *protocol != rules->protocol_version()) {
        _session_rejected(peer, PROTOCOL_REASON);
        return;
    }
    const auto version = read_int(engine::field(hello, "game_version"), 0, INT32_MAX);
    if (!version || *version < rules->minimum_game_version()) {
        _session_rejected(peer, UPDATE_REASON);
        return;
    }
    // A bad build or name does not cost the client its session: the build becomes 0 and the name
    // empty, and register_row still passes the name through clean_name.
    const int build = static_cast<int>(read_int(engine::field(hello, "build"), 0, INT32_MAX).value_or(0));
    const std::string name = read_text(engine::field(hello, "name"), NAME_BYTES).value_or("");
    // From here the hello counts as taken: a second one is ignored, and the timeout in _process no
    // longer applies.
    awaiting_hello_.erase(peer);
    const Variant welcome{{"server_version", rules->game_version()},
                          {"server_id", rules->server_id()},
                          {"challenge", rules->challenge(peer)},
                          {"auth_url", rules->central_address()}};
    // Sent before register_row on the same ordered channel, so the client is in its session by the
    // time the player rows reach it.
    multiplayer.call(peer, SINGLETON, "_welcome", Variant::array({welcome}));
    register_row(peer, name, build);
    const Variant& look = engine::field(hello, "appearance");
    // A look that is missing, empty or too large is left out and the player joins without it. The
    // size is that of its canonical JSON, the same measure on_appearance uses.
    if (look.is_object() && !look.empty() && engine::canonical_json(look).size() <= APPEARANCE_BYTES) {
        accept_appearance(peer, look);
    }
}

void V7Network::register_row(int peer, const std::string& name, int build) {
    // Counted before the new row exists, so the first player gets slot 0 and the third, with two
    // rows present, slot 2. Using players[peer] earlier would shift it by one.
    const int slot = static_cast<int>(players.size());
    const glm::dvec3 position(rules->spawn_point(slot, peer));
    const std::string display_name = rules->clean_name(name);
    // received_serial starts at -1 so that a first pose with serial 0 is accepted.
    players[peer] = Variant{{"position", vec(position)},
                            {"yaw", 0.0},
                            {"action", 0},
                            {"mana", 100.0},
                            {"weapon", -1},
                            {"display_name", display_name},
                            {"appearance", Variant::object()},
                            {"received_serial", -1},
                            {"v83_build", build}};
    // The seven values and their order are what the `_register_player` branch of apply reads by
    // index. The look is not among them and is sent on its own.
    const auto registration = [](int id, const Variant& row) {
        return Variant::array({id, engine::field(row, "position"), engine::float_field(row, "yaw"),
                               engine::int_field(row, "action"), engine::float_field(row, "mana", 100.0),
                               engine::int_field(row, "weapon", -1), engine::text_field(row, "display_name")});
    };
    multiplayer.call(0, SINGLETON, "_register_player", registration(peer, players[peer]));
    // The newcomer got its own row with the call above, and now gets everyone else's. A look
    // follows its row on the way out, as a client drops effects for a player it does not know.
    if (peer != multiplayer.get_unique_id()) {
        for (const auto& [other, row] : players) {
            if (other == peer) {
                continue;
            }
            multiplayer.call(peer, SINGLETON, "_register_player", registration(other, row));
            const Variant& look = engine::field(row, "appearance");
            if (look.is_object() && !look.empty()) {
                multiplayer.call(peer, SINGLETON, "_show_appearance", Variant::array({other, look}));
            }
        }
    }
    player_joined.emit(peer);
}

void V7Network::on_pose(int peer, const Variant& args) {
    // The count must be exactly five, and one bad value drops the whole pose; no part of it is
    // used with a default.
    if (!welcomed(peer) || !args.is_array() || args.size() != 5) {
        return;
    }
    const auto position = read_vec(args[0], POSE_BOUND);
    const auto yaw = read_float(args[1], 1.0e6);
    const auto action = read_int(args[2], 0, 255);
    const auto stamp = read_int(args[3], 0, MAX_EXACT);
    const auto serial = read_int(args[4], 0, MAX_EXACT);
    if (!position || !yaw || !action || !stamp || !serial) {
        return;
    }
    accept_pose(peer, *position, *yaw, static_cast<int>(*action), *stamp, *serial);
}

void V7Network::accept_pose(int peer, const glm::dvec3& position, double yaw, int action, int64_t stamp,
                            int64_t serial) {
    Variant& row = players[peer];
    // With serial 7 taken, another 7 or a 6 is dropped and 9 is accepted, so gaps left by lost
    // poses do not matter.
    if (serial <= engine::int_field(row, "received_serial", -1)) {
        return; // older than one already taken
    }
    // Raised before the rules are asked, so a pose they refuse uses up its serial and cannot be
    // tried again. The row then keeps the last accepted position.
    row["received_serial"] = serial;
    if (!rules->accept_pose(peer, position)) {
        return;
    }
    // Read before take_pose overwrites the action, or the comparison below would never see a
    // change.
    const int previous_action = static_cast<int>(engine::int_field(row, "action"));
    take_pose(row, position, yaw, action, stamp, serial, now_ms());
    player_pose.emit(peer, glm::vec3(position), yaw);
    rules->accept_action(peer, action);
    if (action != previous_action) {
        player_action.emit(peer, action);
    }
    rules->record_pose(peer, position);
    // One entry per peer: a later pose in the same frame replaces the earlier one, so only the
    // newest goes out to the others.
    frame_poses_[peer] = Variant::array({peer, vec(position), yaw, action, stamp, serial});
}

// One call per receiving client per frame carries the frame's poses it may see (more only past a batch's bound).
void V7Network::send_pose_batches() {
    if (frame_poses_.empty()) {
        return;
    }
    // The swap leaves frame_poses_ empty for the next frame, so no pose is sent twice.
    std::map<int, Variant> poses;
    poses.swap(frame_poses_);
    const int self = multiplayer.get_unique_id();
    // Each place once: the rules read it from the peer's account.
    std::map<int, std::string> places;
    const auto place_of = [&](int peer) -> const std::string& {
        auto found = places.find(peer);
        if (found == places.end()) {
            found = places.emplace(peer, rules->place(peer)).first;
        }
        return found->second;
    };
    for (const auto& [other, row] : players) {
        if (other == self) {
            continue;
        }
        Variant batch = Variant::array();
        for (const auto& [peer, pose] : poses) {
            if (peer == other) {
                continue;
            }
            const std::string key = route(peer, other);
            // Two players see each other's poses only while their places are equal. _pose_sent
            // follows this per direction: the key is entered when a pose goes out and removed when
            // the places differ.
            if (place_of(peer) != place_of(other)) {
                _pose_sent.erase(key);
                continue;
            }
            _pose_sent.insert(key);
            batch.push_back(pose);
            // Sent as soon as it is full, because the receiving side refuses a batch of more than
            // POSES_PER_BATCH altogether.
            if (batch.size() == POSES_PER_BATCH) {
                multiplayer.call(other, SINGLETON, "_show_poses", batch);
                batch = Variant::array();
            }
        }
        if (!batch.empty()) {
            multiplayer.call(other, SINGLETON, "_show_poses", batch);
        }
    }
}

void V7Network::on_weapon(int peer, const Variant& args) {
    const auto index = read_int(arg(args, 0), -1, static_cast<int64_t>(WEAPONS.size()) - 1);
    // Whether the sender has a row is checked in _accept_weapon.
    if (index && args.size() == 1) {
        _accept_weapon(peer, static_cast<int>(*index));
    }
}

void V7Network::on_appearance(int peer, const Variant& args) {
    const Variant& record = arg(args, 0);
    if (!welcomed(peer) || args.size() != 1 || !record.is_object() ||
        engine::canonical_json(record).size() > APPEARANCE_BYTES) {
        return;
    }
    accept_appearance(peer, record);
}

// The row must already exist; every caller sees to that first. The owner gets no echo of its own
// look, and the server hears of it through the signal.
void V7Network::accept_appearance(int peer, const Variant& record) {
    players[peer]["appearance"] = record;
    const int self = multiplayer.get_unique_id();
    for (const auto& [other, row] : players) {
        if (other != peer && other != self) {
            multiplayer.call(other, SINGLETON, "_show_appearance", Variant::array({peer, record}));
        }
    }
    appearance_changed.emit(peer, record);
}

void V7Network::on_rename(int peer, const Variant& args) {
    const auto name = read_text(arg(args, 0), NAME_BYTES);
    if (!welcomed(peer) || !name || args.size() != 1) {
        return;
    }
    // The cleaned name is what is stored and sent to all, the sender included, so everyone shows
    // the same text. A name with nothing left after cleaning changes nothing.
    const std::string cleaned = rules->clean_name(*name);
    if (cleaned.empty()) {
        return;
    }
    players[peer]["display_name"] = cleaned;
    multiplayer.call(0, SINGLETON, "_show_player_name", Variant::array({peer, cleaned}));
    player_renamed.emit(peer, cleaned);
}

// ---------------------------------------------------------------------------------------------- client side

void V7Network::on_welcome(const Variant& args) {
    // Only the first welcome of an attempt counts. It clears connecting, so another one would not
    // start the session again.
    if (!connecting) {
        return;
    }
    const Variant& welcome = arg(args, 0);
    const int64_t version = read_int(engine::field(welcome, "server_version"), 0, INT32_MAX).value_or(0);
    set_meta("v77_server_version", version);
    rules->welcomed(engine::text_field(welcome, "challenge"), engine::text_field(welcome, "server_id"),
                    engine::text_field(welcome, "auth_url"));
    connecting = false;
    active_ = true;
    set_status("Conectat", connected_address + ":" + std::to_string(connected_port));
    session_started.emit(false);
    // active_ is asked again because a listener of session_started may have left. A weapon chosen
    // before the welcome was dropped by send_to_server, so it is sent now.
    if (active_ && chosen_weapon != -1) {
        send_to_server("_weapon", Variant::array({chosen_weapon}));
    }
}

// A client effect, run on a client from the server's call, or on a personal host from _broadcast.
void V7Network::apply(const std::string& method, const Variant& args) {
    // Every effect carries the player's id as its first argument, and without a valid one nothing
    // is done.
    const auto peer_arg = read_int(arg(args, 0), 1, INT32_MAX);
    if (!peer_arg) {
        return;
    }
    const int peer = static_cast<int>(*peer_arg);
    if (method == "_register_player") {
        const glm::dvec3 position = read_vec(arg(args, 1), POSE_BOUND).value_or(glm::dvec3(0.0));
        // A registration for a known player replaces the whole row, with received_serial back at
        // -1, but player_joined is emitted only for a new one.
        const bool fresh = players.count(peer) == 0;
        players[peer] = Variant{{"position", vec(position)},
                                {"yaw", read_float(arg(args, 2), 1.0e6).value_or(0.0)},
                                {"action", read_int(arg(args, 3), 0, 255).value_or(0)},
                                {"mana", read_float(arg(args, 4), 1.0e9).value_or(100.0)},
                                {"weapon", read_int(arg(args, 5), -1, INT32_MAX).value_or(-1)},
                                {"display_name", read_text(arg(args, 6), 1024).value_or("")},
                                {"appearance", Variant::object()},
                                {"received_serial", -1}};
        if (fresh) {
            player_joined.emit(peer);
        }
        return;
    }
    // All other effects need an existing row. The lookup uses find, so an effect for an unknown
    // player is dropped and does not create a row.
    const auto found = players.find(peer);
    if (found == players.end()) {
        return;
    }
    Variant& row = found->second;
    if (method == "_remove_player") {
        // row refers to the erased entry and must not be used after this. The signal comes
        // afterwards, so listeners no longer find the player in the list.
        players.erase(found);
        player_left.emit(peer);
    } else if (method == "_show_pose") {
        const auto position = read_vec(arg(args, 1), POSE_BOUND);
        const auto yaw = read_float(arg(args, 2), 1.0e6);
        const auto action = read_int(arg(args, 3), 0, 255);
        const auto stamp = read_int(arg(args, 4), 0, MAX_EXACT);
        const auto serial = read_int(arg(args, 5), 0, MAX_EXACT);
        // The same serial rule as in accept_pose on the server, applied once more because an old
        // pose can also arrive late on its way here.
        if (!position || !yaw || !action || !stamp || !serial ||
            *serial <= engine::int_field(row, "received_serial", -1)) {
            return;
        }
        const int previous_action = static_cast<int>(engine::int_field(row, "action"));
        take_pose(row, *position, *yaw, static_cast<int>(*action), *stamp, *serial, now_ms());
        player_pose.emit(peer, glm::vec3(*position), *yaw);
        if (*action != previous_action) {
            player_action.emit(peer, static_cast<int>(*action));
        }
    } else if (method == "_warp_player" || method == "_recover_pose" || method == "_show_respawn") {
        const auto position = read_vec(arg(args, 1), POSE_BOUND);
        if (!position) {
            return;
        }
        // Only the place and its time change; the serials stay, so poses older than the last one
        // taken are still dropped after the move.
        row["position"] = vec(*position);
        row["last_pose_ms"] = now_ms();
        if (method == "_show_respawn") {
            player_respawned.emit(peer, glm::vec3(*position));
        } else {
            player_warped.emit(peer, glm::vec3(*position));
        }
    } else if (method == "_show_era") {
        take_era(row, args);
    } else if (method == "_show_mount") {
        row["mount"] = read_text(arg(args, 1), 256).value_or("");
    } else if (method == "_show_weapon") {
        const auto index = read_int(arg(args, 1), -1, static_cast<int64_t>(WEAPONS.size()) - 1);
        if (index) {
            row["weapon"] = *index;
            weapon_changed.emit(peer, static_cast<int>(*index));
        }
    } else if (method == "_mana" || method == "_show_cast") {
        // `_mana` carries [peer, mana] and `_show_cast` [peer, index, target, mana], hence index 1
        // or 3.
        const size_t at = method == "_mana" ? 1 : 3;
        const auto mana = read_float(arg(args, at), 1.0e9);
        if (method == "_show_cast") {
            const auto index = read_int(arg(args, 1), 0, static_cast<int64_t>(SPELLS.size()) - 1);
            const auto target = read_vec(arg(args, 2), POSE_BOUND);
            // A cast with a bad index or target is dropped before its mana is stored. The other
            // way round, a bad mana value does not stop the cast from being shown.
            if (!index || !target) {
                return;
            }
            spell_approved.emit(peer, static_cast<int>(*index), glm::vec3(*target));
        }
        if (mana) {
            row["mana"] = *mana;
            mana_changed.emit(peer, *mana);
        }
    } else if (method == "_show_player_name") {
        const auto name = read_text(arg(args, 1), 1024);
        if (name) {
            row["display_name"] = *name;
            player_renamed.emit(peer, *name);
        }
    } else if (method == "_show_appearance") {
        const Variant& record = arg(args, 1);
        if (record.is_object()) {
            row["appearance"] = record;
            appearance_changed.emit(peer, record);
        }
    } else if (method == "_show_lesson") {
        const auto count = read_int(arg(args, 1), 0, 1000);
        if (count) {
            row["spell_count"] = *count;
            lesson_learned.emit(peer, static_cast<int>(*count));
        }
    } else if (method == "_show_tnt") {
        const auto start = read_vec(arg(args, 1), POSE_BOUND);
        const auto velocity = read_vec(arg(args, 2), MAX_THROW_SPEED);
        if (start && velocity) {
            tnt_thrown.emit(peer, glm::vec3(*start), glm::vec3(*velocity));
        }
    }
}

void V7Network::on_server_disconnected(const std::string& reason) {
    // An empty reason is replaced, so session_ended carries a text for the player. The session
    // itself is ended in _process.
    end_reason_ = reason.empty() ? LOST_REASON : reason;
    end_pending_ = true;
}

// ---------------------------------------------------------------------------------------------- calls

void V7Network::register_calls() {
    // Both ends register the same calls, so a client also knows the ones meant for a server; the
    // hosting_ test makes it ignore them. fn is copied into the handler because it outlives this
    // method.
    const auto server_side = [this](const std::string& name, const CallConfig& config,
                                    std::function<void(int, const Variant&)> fn) {
        multiplayer.register_call(SINGLETON, name, config, [this, fn](int sender, const Variant& args) {
            if (hosting_) {
                fn(sender, args);
            }
        });
    };
    const auto client_side = [this](const std::string& name, const CallConfig& config,
                                    std::function<void(const Variant&)> fn) {
        multiplayer.register_call(SINGLETON, name, config, [this, fn](int sender, const Variant& args) {
            // Effects are taken from the server alone, so one client cannot change what another
            // one shows.
            if (sender != engine::net::SERVER_ID) {
                return;
            }
            if (!hosting_) {
                last_server_contact = now_ms();
            }
            fn(args);
        });
    };

    // Client to server.
    server_side("_hello", from_client(SESSION_CHANNEL, 3072),
                [this](int peer, const Variant& a) { on_hello(peer, a); });
    server_side("_pose", from_client(POSE_CHANNEL, 96, Delivery::unreliable_ordered),
                [this](int peer, const Variant& a) { on_pose(peer, a); });
    server_side("_weapon", from_client(LOOK_CHANNEL, 16), [this](int peer, const Variant& a) { on_weapon(peer, a); });
    server_side("_appearance", from_client(LOOK_CHANNEL, 3072),
                [this](int peer, const Variant& a) { on_appearance(peer, a); });
    server_side("_rename", from_client(SESSION_CHANNEL, NAME_BYTES + 16),
                [this](int peer, const Variant& a) { on_rename(peer, a); });
    server_side("_respawn", from_client(SESSION_CHANNEL, 8), [this](int peer, const Variant& a) {
        // These requests carry no arguments, and one that brings some is ignored.
        if (welcomed(peer) && a.empty()) {
            rules->respawn(peer);
        }
    });
    server_side("_center_recovery", from_client(SESSION_CHANNEL, 8), [this](int peer, const Variant& a) {
        if (welcomed(peer) && a.empty()) {
            rules->center_recovery(peer);
        }
    });
    server_side("_learn_spell", from_client(SESSION_CHANNEL, 8), [this](int peer, const Variant& a) {
        if (welcomed(peer) && a.empty()) {
            rules->learn_next_spell(peer);
        }
    });
    server_side("_safe_recovery", from_client(SESSION_CHANNEL, 64), [this](int peer, const Variant& a) {
        const auto position = read_vec(arg(a, 0), POSE_BOUND);
        if (welcomed(peer) && position && a.size() == 1) {
            rules->safe_recovery(peer, *position);
        }
    });
    server_side("_cast", from_client(SESSION_CHANNEL, 64), [this](int peer, const Variant& a) {
        const auto index = read_int(arg(a, 0), 0, static_cast<int64_t>(SPELLS.size()) - 1);
        const auto target = read_vec(arg(a, 1), POSE_BOUND);
        if (welcomed(peer) && index && target && a.size() == 2) {
            rules->spell_cast(peer, static_cast<int>(*index), *target);
        }
    });
    server_side("_tnt", from_client(SESSION_CHANNEL, 96), [this](int peer, const Variant& a) {
        const auto start = read_vec(arg(a, 0), POSE_BOUND);
        const auto velocity = read_vec(arg(a, 1), MAX_THROW_SPEED);
        // The rules are asked last: the checks before them stop the chain, so throw_tnt runs only
        // for a valid throw by a welcomed peer. It is called once per throw.
        if (!welcomed(peer) || !start || !velocity || a.size() != 2 || !rules->throw_tnt(peer, *start, *velocity)) {
            return;
        }
        const Variant shown = Variant::array({peer, vec(*start), vec(*velocity)});
        const int self = multiplayer.get_unique_id();
        const std::string place = rules->place(peer);
        for (const auto& [other, row] : players) {
            // The thrower always gets its own throw back, while the others get it only when their
            // place is the same.
            if (other != self && (other == peer || rules->place(other) == place)) {
                multiplayer.call(other, SINGLETON, "_show_tnt", shown);
            }
        }
        // The loop above skips the server itself, so a personal host sees the throw through this
        // signal, under the same rule of place.
        if (!dedicated && (peer == self || rules->place(self) == place)) {
            tnt_thrown.emit(peer, glm::vec3(*start), glm::vec3(*velocity));
        }
    });
    server_side("_cancel_elevator", from_client(SESSION_CHANNEL, LIFT_ID_BYTES + 16),
                [this](int peer, const Variant& a) {
                    const auto id = read_text(arg(a, 0), LIFT_ID_BYTES);
                    if (welcomed(peer) && id && a.size() == 1) {
                        rules->cancel_elevator(peer, *id);
                    }
                });

    // Server to clients.
    client_side("_welcome", from_server(SESSION_CHANNEL, 4096), [this](const Variant& a) { on_welcome(a); });
    client_side("_deny", from_server(SESSION_CHANNEL, 2048), [this](const Variant& a) {
        if (const auto text = read_text(arg(a, 0), 2000)) {
            rejected.emit(*text);
        }
    });
    client_side("_v44_health_batch", from_server(SESSION_CHANNEL, 16384), [this](const Variant& a) {
        const Variant& batch = arg(a, 0);
        if (!batch.is_array()) {
            return;
        }
        for (const Variant& entry : batch) {
            // An entry is [peer, hp, mana]. One with an unknown player or no valid hp is skipped
            // and the rest still count; a missing mana becomes 100.
            const auto peer = read_int(arg(entry, 0), 1, INT32_MAX);
            const auto hp = read_float(arg(entry, 1), 1.0e9);
            const auto mana = read_float(arg(entry, 2), 1.0e9);
            const auto found = peer ? players.find(static_cast<int>(*peer)) : players.end();
            if (found == players.end() || !hp) {
                continue;
            }
            found->second["hp"] = *hp;
            found->second["mana"] = mana.value_or(100.0);
        }
        // The rows are up to date when listeners run, but they get the batch as it came, skipped
        // entries included, and must check the entries they use.
        health_batch.emit(batch);
    });
    // Each pose of a batch is taken as a pose of its own; a personal host's rows are the server's already.
    client_side("_show_poses",
                from_server(POSE_CHANNEL, POSES_PER_BATCH * POSE_BYTES + 16, Delivery::unreliable_ordered),
                [this](const Variant& a) {
                    if (hosting_ || !a.is_array() || a.size() > POSES_PER_BATCH) {
                        return;
                    }
                    // Each entry is an array as `_show_pose` takes it, so the value and serial
                    // checks in apply hold for each pose separately, and one bad pose does not
                    // spoil the others.
                    for (const Variant& pose : a) {
                        apply("_show_pose", pose);
                    }
                });
    client_side("_profile", from_server(SESSION_CHANNEL, PROFILE_BYTES), [this](const Variant& a) {
        if (a.size() == 1 && arg(a, 0).is_object()) {
            rules->profile(arg(a, 0));
        }
    });
    client_side("_v49_data", from_server(SESSION_CHANNEL, 32768), [this](const Variant& a) {
        const auto peer = read_int(arg(a, 0), 1, INT32_MAX);
        // No row is needed here: the data is passed on even for a player this client has not
        // registered.
        if (peer && arg(a, 1).is_object()) {
            player_data.emit(static_cast<int>(*peer), arg(a, 1));
        }
    });
    // Each name here needs a branch of the same name in apply; a name without one would arrive and
    // have no effect. The byte limits apply to single calls.
    const std::vector<std::pair<std::string, CallConfig>> effects = {
        {"_register_player", from_server(SESSION_CHANNEL, 1024)},
        {"_remove_player", from_server(SESSION_CHANNEL, 16)},
        {"_show_pose", from_server(POSE_CHANNEL, POSE_BYTES, Delivery::unreliable_ordered)},
        {"_warp_player", from_server(SESSION_CHANNEL, 128)},
        {"_recover_pose", from_server(SESSION_CHANNEL, 128)},
        {"_show_respawn", from_server(SESSION_CHANNEL, 128)},
        {"_show_era", from_server(SESSION_CHANNEL, 512)},
        {"_show_mount", from_server(SESSION_CHANNEL, 320)},
        {"_show_weapon", from_server(LOOK_CHANNEL, 32)},
        {"_show_appearance", from_server(LOOK_CHANNEL, 4096)},
        {"_mana", from_server(SESSION_CHANNEL, 32)},
        {"_show_cast", from_server(SESSION_CHANNEL, 128)},
        {"_show_lesson", from_server(SESSION_CHANNEL, 32)},
        {"_show_player_name", from_server(SESSION_CHANNEL, 1100)},
        {"_show_tnt", from_server(SESSION_CHANNEL, 160)},
    };
    for (const auto& [name, config] : effects) {
        // The name is copied into the handler, because the table it comes from is gone once this
        // method returns.
        client_side(name, config, [this, method = name](const Variant& a) {
            // A personal host applies effects to itself through _broadcast, never twice.
            if (!hosting_) {
                apply(method, a);
            }
        });
    }
}
